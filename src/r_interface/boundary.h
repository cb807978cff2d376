// The boundary between R and the module.
//
// Every routine body runs inside routine(): kernel objects live in holders
// (holders.h) declared inside the body; die and the routines' own errors
// arrive as C++ exceptions; R API calls that can raise an R error run
// inside rcall(), which turns R's longjmp into RUnwind.  Only once the
// body's scope has closed, and every holder has released its object, does
// routine() end the call: it continues R's unwind, or ends as the caller
// asked (see finishRoutine()).
//
// Routines nest: R code that a routine runs (a callback) may call a
// routine again.  Each rcall() therefore protects with a continuation token
// of its own nesting depth, never one shared with a call that is still
// open, and keeps no flag that a nested call could leave set.
#ifndef NORVELIO_R_BOUNDARY_H
#define NORVELIO_R_BOUNDARY_H

#include <cpp11/R.hpp>

#include <csetjmp>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <type_traits>

#include "../kernel/diagnostics/abandon.h"

namespace norvelio {

// What a failure is, as the R functions classify it: the input cannot be
// read, the input breaks its format, an argument is wrong, the output
// cannot be written, memory ran out, or the module met an exception it
// does not expect (a fault of its own).
enum class Failure { kInput, kFormat, kArgument, kWrite, kMemory, kInternal };

// An error found by a routine; the text is the R error message, copied so
// that it survives the release of every buffer, and the line of the input
// it is on (from 1; 0 when none).
class RoutineError : public std::exception {
 public:
  RoutineError(Failure kind, const char *text, int64_t line = 0);
  const char *what() const noexcept override { return text_; }
  Failure kind() const noexcept { return kind_; }
  int64_t line() const noexcept { return line_; }

 private:
  Failure kind_;
  int64_t line_;
  char text_[8192];
};

// Formats the message (never from user data as the format) and throws: a
// format error, or a failure of the kind given.
[[noreturn]] void fail(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Throws a format error on a line of the input with the text as it is.
[[noreturn]] void failAtLine(int64_t line, const char *text);
[[noreturn]] void failAs(Failure kind, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// An R error, interrupt or other jump that left R code run by rcall(): its
// continuation token, for R_ContinueUnwind once every destructor has run.
class RUnwind : public std::exception {
 public:
  explicit RUnwind(SEXP token) : token(token) {}
  const char *what() const noexcept override { return "R unwind"; }
  SEXP token;
};

namespace detail {
// The continuation token of the next nesting depth (made once per depth and
// kept for the life of the process), and that depth entered; leaveRcall()
// leaves it.  A token is used again only once the rcall() that held it has
// ended and its unwind, if any, has been continued: no destructor calls R,
// so nothing runs rcall() between the throw of an RUnwind and the
// R_ContinueUnwind of its routine.
SEXP enterRcall();
void leaveRcall(bool jumped) noexcept;
}  // namespace detail

// Runs R API code that may raise an R error.  Only plain data code belongs
// inside: no kernel call (die would throw through R's frames), no C++
// exception, and no object with a destructor.
template <typename F>
auto rcall(F &&code) -> decltype(code()) {
  using Result = decltype(code());
  using Slot = typename std::conditional<std::is_void<Result>::value, char, Result>::type;
  struct Frame {
    typename std::remove_reference<F>::type *code;
    Slot result;
    std::jmp_buf jump;
  };
  Frame frame{&code, Slot(), {}};
  SEXP const token = detail::enterRcall();
  if (setjmp(frame.jump)) {
    detail::leaveRcall(true);
    throw RUnwind(token);
  }
  R_UnwindProtect(
      [](void *data) -> SEXP {
        Frame *f = static_cast<Frame *>(data);
        if constexpr (std::is_void<Result>::value)
          (*f->code)();
        else
          f->result = (*f->code)();
        return R_NilValue;
      },
      &frame,
      [](void *data, Rboolean jump) {
        // Back onto this function's frame before anything is thrown: an
        // exception must not pass through R's C frames.
        if (jump) std::longjmp(static_cast<Frame *>(data)->jump, 1);
      },
      &frame, token);
  detail::leaveRcall(false);
  if constexpr (!std::is_void<Result>::value) return frame.result;
}

// Keeps an R object from the garbage collector across rcall()s until the
// holder goes, on every road out of the routine.  set() runs inside
// rcall(); when it cannot keep the new object (R out of memory) the old one
// stays kept, so nothing is ever lost or left kept.  Inside one rcall(),
// plain Rf_protect and Rf_unprotect in the same block serve.
class Preserved {
 public:
  Preserved() = default;
  ~Preserved() {
    if (x_ != nullptr) R_ReleaseObject(x_);
  }
  Preserved(const Preserved &) = delete;
  Preserved &operator=(const Preserved &) = delete;

  void set(SEXP x) {
    R_PreserveObject(x);
    if (x_ != nullptr) R_ReleaseObject(x_);
    x_ = x;
  }
  SEXP get() const { return x_; }
  operator SEXP() const { return x_; }

 private:
  SEXP x_ = nullptr;
};

// A warning of the routine's own (a summary of what it read), given with
// the kernel's once the routine has ended (see finishRoutine()).
void warnAfter(const std::string &text);

// How a routine ends once its body's scope has closed and no unwind is
// under way.  The warnings it met since `mark` and its failure (if it
// failed, which saveFailure() kept as plain data) go to R one way, after
// the routine: while the package's R functions call (quiet mode) the
// routine returns them with its value, as list(value, warnings, failure),
// failure NULL or list(kind, message, line), line NULL when the failure is
// on no line, for the R function to raise as the conditions of their
// kinds; called directly, it gives them as plain R warnings and raises the
// failure as a plain R error with its message.
void saveFailure(Failure kind, const char *text, int64_t line = 0) noexcept;
SEXP finishRoutine(SEXP result, bool failed, size_t mark);

// The kernel warnings held since `mark`, dropped: an unwind is under way,
// and R code run before it is continued could take its token's depth.
size_t heldWarningsMark() noexcept;
void dropHeldWarnings(size_t mark) noexcept;

// The failure a die means: exhausted memory where the allocation helpers
// report, the input otherwise (a file that cannot be opened, read or
// decoded).
inline Failure abandonedFailure(const Abandoned &e) noexcept {
  return e.cause() == AbandonCause::kMemory ? Failure::kMemory : Failure::kInput;
}

// An exception the module does not expect: a fault of its own, said so.
void saveInternalFailure(const char *what) noexcept;

template <typename Body>
SEXP routine(Body &&body) {
  SEXP result = R_NilValue;
  SEXP unwindToken = nullptr;
  bool failed = true;
  const size_t warningsMark = heldWarningsMark();
  {
    AbandonScope scope;
    try {
      result = body();
      failed = false;
    } catch (const RUnwind &e) {
      unwindToken = e.token;
    } catch (const RoutineError &e) {
      saveFailure(e.kind(), e.what(), e.line());
    } catch (const Abandoned &e) {
      saveFailure(abandonedFailure(e), e.what());
    } catch (const std::bad_alloc &) {
      saveFailure(Failure::kMemory, "not enough memory");
    } catch (const std::exception &e) {
      saveInternalFailure(e.what());
    } catch (...) {
      saveInternalFailure(nullptr);
    }
  }
  if (unwindToken != nullptr) {
    dropHeldWarnings(warningsMark);
    R_ContinueUnwind(unwindToken);
  }
  return finishRoutine(result, failed, warningsMark);
}

}  // namespace norvelio

#endif
