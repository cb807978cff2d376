// How die leaves a call into the module.
//
// While a routine boundary (or a test fixture) stands, die throws Abandoned;
// the boundary catches it after every holder has released its object and
// ends the call with the failure.  With no boundary (die called from other native code)
// die hands the text to abandonOutsideRoutine, which the R interface defines
// as an ordinary R error.
#ifndef NORVELIO_KERNEL_ABANDON_H
#define NORVELIO_KERNEL_ABANDON_H

#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "norvelIO/log.h"

namespace norvelio {

// What ended the call: memory the allocation helpers could not get, or
// anything else (a file that cannot be opened, read or decoded).
enum class AbandonCause { kOther, kMemory };

class Abandoned : public std::exception {
 public:
  explicit Abandoned(const char *text, AbandonCause cause = AbandonCause::kOther) : cause_(cause) {
    size_t n = strnlen(text, sizeof text_ - 1);
    std::memcpy(text_, text, n);
    text_[n] = '\0';
  }
  const char *what() const noexcept override { return text_; }
  AbandonCause cause() const noexcept { return cause_; }

 private:
  AbandonCause cause_;
  char text_[4096];
};

// die for memory the allocation helpers could not get: the same message
// and the same road, with the cause kept as data for the boundary.
[[noreturn]] void dieOutOfMemory(const char *format, ...) NORVELIO_PRINTF(1, 2);

// die again, on the thread that owns the call, for what a worker met:
// the same text and cause.
[[noreturn]] void dieAgain(const Abandoned &e);

// Number of boundaries standing on the stack.
extern int abandonDepth;

class AbandonScope {
 public:
  AbandonScope() { ++abandonDepth; }
  ~AbandonScope() { --abandonDepth; }
  AbandonScope(const AbandonScope &) = delete;
  AbandonScope &operator=(const AbandonScope &) = delete;
};

// True on a worker thread of the module (one that reads ahead of a
// reader).  There die neither prints nor calls R: it only throws
// Abandoned, and the worker hands the text to the thread that owns the
// call, which reports it through die as if it had met it itself.
extern thread_local bool onWorkerThread;

class WorkerThreadScope {
 public:
  WorkerThreadScope() { onWorkerThread = true; }
  ~WorkerThreadScope() { onWorkerThread = false; }
  WorkerThreadScope(const WorkerThreadScope &) = delete;
  WorkerThreadScope &operator=(const WorkerThreadScope &) = delete;
};

// On a worker thread that collects them (see DeferredWarnings), warn
// neither prints nor calls a hook: it adds its text here, for the thread
// that owns the call to give in its place.  Null elsewhere.
extern thread_local std::vector<std::string> *deferredWarnings;

class DeferredWarnings {
 public:
  explicit DeferredWarnings(std::vector<std::string> *texts) { deferredWarnings = texts; }
  ~DeferredWarnings() { deferredWarnings = nullptr; }
  DeferredWarnings(const DeferredWarnings &) = delete;
  DeferredWarnings &operator=(const DeferredWarnings &) = delete;
};

// How a worker hands what ended its task to the thread that owns the call.
// The worker runs the task through run(), which keeps whatever it throws;
// the owning thread, once it has taken everything the worker did before,
// calls raise(): a die of the worker is reported through die there, as if
// met on that thread, and any other exception is thrown again unchanged.
class WorkerFailure {
 public:
  template <typename Task>
  bool run(Task &&task) {
    try {
      task();
      return false;
    } catch (...) {
      thrown_ = std::current_exception();
      return true;
    }
  }
  explicit operator bool() const { return thrown_ != nullptr; }
  void clear() { thrown_ = nullptr; }
  [[noreturn]] void raise() const {
    try {
      std::rethrow_exception(thrown_);
    } catch (const Abandoned &e) {
      dieAgain(e);
    }
  }

 private:
  std::exception_ptr thrown_;
};

// Nonzero while the package's R functions call the module (quiet mode):
// die prints nothing, since its text travels in the R condition, and the
// default output of warn is held here instead of printed, each text once
// with the number of times it came, for the boundary to hand to R with the
// routine's own warnings.  Main thread only.
extern int quietConsole;

struct HeldWarning {
  std::string text;
  long long count;
};
extern std::vector<HeldWarning> heldWarnings;

// Defined by whoever embeds the kernel: the R interface raises an R error.
[[noreturn]] void abandonOutsideRoutine(const char *text);

}  // namespace norvelio

#endif
