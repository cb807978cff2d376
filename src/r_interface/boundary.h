// The boundary between R and the module.
//
// Every routine body runs inside routine(): kernel objects live in holders
// (holders.h) declared inside the body; die and the routines' own format
// errors arrive as C++ exceptions; R API calls that can raise an R error run
// inside rcall(), which turns R's longjmp into cpp11::unwind_exception.
// Only once the body's scope has closed, and every holder has released its
// object, does routine() raise the R error or continue R's unwind.
#ifndef NORVELIO_R_BOUNDARY_H
#define NORVELIO_R_BOUNDARY_H

// unwind_protect comes from cpp11/protect.hpp, which defines a static
// object (preserved) in every file that includes it; sexp.hpp, which brings
// protect.hpp in, also uses that object, so -Wall finds nothing unused.
#include <cpp11/sexp.hpp>

#include <cstdarg>
#include <exception>
#include <utility>

#include "../kernel/diagnostics/abandon.h"

namespace norvelio {

// A format or argument error found by a routine; the text is the R error
// message, copied so that it survives the release of every buffer.
class RoutineError : public std::exception {
 public:
  explicit RoutineError(const char *text);
  const char *what() const noexcept override { return text_; }

 private:
  char text_[8192];
};

// Formats the message (never from user data as the format) and throws.
[[noreturn]] void fail(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Runs R API code that may raise an R error.  Only plain data code belongs
// inside: no kernel call (die would throw through R's frames) and no object
// with a destructor.
template <typename F>
auto rcall(F &&code) -> decltype(code()) {
  return cpp11::unwind_protect(std::forward<F>(code));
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

// Raises the R error with the saved text; never returns.
[[noreturn]] void raiseSavedError();
void saveError(const char *text) noexcept;

template <typename Body>
SEXP routine(Body &&body) {
  SEXP result = R_NilValue;
  SEXP unwindToken = nullptr;
  bool failed = false;
  {
    AbandonScope scope;
    try {
      result = body();
    } catch (const cpp11::unwind_exception &e) {
      unwindToken = e.token;
    } catch (const std::exception &e) {
      saveError(e.what());
      failed = true;
    } catch (...) {
      saveError("norvelIO: unexpected failure in native code");
      failed = true;
    }
  }
  if (unwindToken != nullptr) R_ContinueUnwind(unwindToken);
  if (failed) raiseSavedError();
  return result;
}

}  // namespace norvelio

#endif
