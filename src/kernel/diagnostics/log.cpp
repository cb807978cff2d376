// Messages and the log: die, usage, warn, romsg, hooks, the log file.

#include "norvelIO/log.h"

#include <R_ext/Print.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

#include "abandon.h"

int log_debugLevel = 9;

namespace norvelio {
int abandonDepth = 0;
thread_local bool onWorkerThread = false;
thread_local std::vector<std::string> *deferredWarnings = nullptr;
int quietConsole = 0;
std::vector<HeldWarning> heldWarnings;
}

namespace {

constexpr int kMaxHooks = 5;
// Distinct texts held in quiet mode; the rest are counted in the last one.
constexpr size_t kMaxHeldWarnings = 100;
constexpr int kMessageBufferSize = 4096;

struct HookList {
  LogHook hooks[kMaxHooks];
  int count;
};

HookList dieHooks, warnHooks, usageHooks, romsgHooks;
LogExitFunc exitFunction = nullptr;
int suppressDefault = 0;
// 1 exactly while the hooks of a warn or romsg call run.  die clears it, so
// a hook that abandons the call does not leave it set.
int reentry = 0;

int logRegisterHook(HookList *list, LogHook hook) {
  if (list->count >= kMaxHooks) die("logRegisterHook(): too many hooks (max: %d)", kMaxHooks);
  list->hooks[list->count++] = hook;
  return list->count;
}

void logDeregisterHook(HookList *list, LogHook hook) {
  int i = 0;
  while (i < list->count && list->hooks[i] != hook) i++;
  if (i >= list->count) die("logDeregisterHook(): cannot deregister unknown hook");
  list->count--;
  for (; i < list->count; i++) list->hooks[i] = list->hooks[i + 1];
}

// Quiet mode: the warning's text joins the held ones; a text that is
// already held is counted, so that a warning met once per line of a large
// file costs one entry.
void holdWarning(const char *format, va_list args) {
  char text[kMessageBufferSize];
  vsnprintf(text, sizeof text, format, args);
  std::vector<norvelio::HeldWarning> &held = norvelio::heldWarnings;
  for (norvelio::HeldWarning &w : held) {
    if (w.text == text) {
      w.count++;
      return;
    }
  }
  try {
    if (held.size() < kMaxHeldWarnings)
      held.push_back({text, 1});
    else
      held.back().count++;
  } catch (const std::bad_alloc &) {
    // A warning that cannot be held is not worth failing the read.
  }
}

void dispatch(HookList *list, int isWarning, const char *format, va_list args) {
  if (reentry) {
    fflush(nullptr);
    REprintf("PROBLEM: fatal reentry of log module: ");
    va_list copy;
    va_copy(copy, args);
    REvprintf(format, copy);
    va_end(copy);
    REprintf("\n");
    if (exitFunction) exitFunction();
    return;
  }
  reentry = 1;
  for (int i = 0; i < list->count; i++) {
    va_list copy;
    va_copy(copy, args);
    list->hooks[i](format, copy);
    va_end(copy);
  }
  reentry = 0;
  if (suppressDefault) return;
  if (isWarning && norvelio::quietConsole) {
    va_list copy;
    va_copy(copy, args);
    holdWarning(format, copy);
    va_end(copy);
    return;
  }
  fflush(nullptr);
  if (isWarning) REprintf("WARNING: ");
  va_list copy;
  va_copy(copy, args);
  REvprintf(format, copy);
  va_end(copy);
  REprintf("\n");
}

}  // namespace

void print_msg(const char *format, const char *prefix, va_list args) {
  char buffer[kMessageBufferSize];
  fflush(nullptr);
  REprintf("%s", prefix);
  vsnprintf(buffer, sizeof buffer, format, args);
  REprintf("%s", buffer);
  REprintf("\n");
}

namespace {

// The text of a die, formatted, and printed unless it travels elsewhere
// (a worker's to its owning thread, quiet mode's in the R condition).
void dieText(char *text, const char *format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  vsnprintf(text, kMessageBufferSize, format, copy);
  va_end(copy);
  if (!norvelio::onWorkerThread && !norvelio::quietConsole) print_msg(format, "PROBLEM: ", args);
}

[[noreturn]] void abandon(norvelio::AbandonCause cause, const char *text) {
  if (norvelio::onWorkerThread) throw norvelio::Abandoned(text, cause);
  reentry = 0;
  if (norvelio::abandonDepth > 0) throw norvelio::Abandoned(text, cause);
  norvelio::abandonOutsideRoutine(text);
}

}  // namespace

void die(const char *format, ...) {
  char text[kMessageBufferSize];
  va_list args;
  va_start(args, format);
  dieText(text, format, args);
  va_end(args);
  abandon(norvelio::AbandonCause::kOther, text);
}

namespace norvelio {

void dieOutOfMemory(const char *format, ...) {
  char text[kMessageBufferSize];
  va_list args;
  va_start(args, format);
  dieText(text, format, args);
  va_end(args);
  abandon(AbandonCause::kMemory, text);
}

void dieAgain(const Abandoned &e) {
  if (!onWorkerThread && !quietConsole) {
    fflush(nullptr);
    REprintf("PROBLEM: %s\n", e.what());
  }
  abandon(e.cause(), e.what());
}

}  // namespace norvelio

void usage(const char *format, ...) {
  va_list args;
  va_start(args, format);
  print_msg(format, "Usage: ", args);
  va_end(args);
}

void warn(const char *format, ...) {
  va_list args;
  va_start(args, format);
  if (norvelio::onWorkerThread && norvelio::deferredWarnings != nullptr) {
    char text[kMessageBufferSize];
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    norvelio::deferredWarnings->push_back(text);
    return;
  }
  dispatch(&warnHooks, 1, format, args);
  va_end(args);
}

void romsg(const char *format, ...) {
  va_list args;
  va_start(args, format);
  dispatch(&romsgHooks, 0, format, args);
  va_end(args);
}

int log_registerDie(LogHook hook) { return logRegisterHook(&dieHooks, hook); }
int log_registerWarn(LogHook hook) { return logRegisterHook(&warnHooks, hook); }
int log_registerUsage(LogHook hook) { return logRegisterHook(&usageHooks, hook); }
int log_registerRomsg(LogHook hook) { return logRegisterHook(&romsgHooks, hook); }
void log_deregisterDie(LogHook hook) { logDeregisterHook(&dieHooks, hook); }
void log_deregisterWarn(LogHook hook) { logDeregisterHook(&warnHooks, hook); }
void log_deregisterUsage(LogHook hook) { logDeregisterHook(&usageHooks, hook); }
void log_deregisterRomsg(LogHook hook) { logDeregisterHook(&romsgHooks, hook); }

void log_registerExit(LogExitFunc exitFunc) { exitFunction = exitFunc; }

void log_suppressDefaultMessages(int flag) { suppressDefault = flag; }

void logOpen(const char *name) {
  if (name == nullptr) name = getenv("LOGFILE");
  if (name == nullptr || name[0] == '\0') return;
  if (close(2) != 0) perror("PROBLEM: log: close(2)");
  // The log becomes the standard error, which the commands the process
  // starts share: the one descriptor of the kernel left open across exec.
  int fd = open(name, O_WRONLY | O_APPEND | O_CREAT, 0664);
  if (fd < 0) {
    Rprintf("PROBLEM: could not open log file %s\n", name);
    perror("PROBLEM: log: open");
  }
  if (fd != 2) Rprintf("PROBLEM: could not redirect stderr (fd %d)\n", fd);
}

int logOpened(void) { return 0; }

void logClose(void) {}

void logWrite(const char *format, ...) {
  va_list args;
  va_start(args, format);
  REvprintf(format, args);
  va_end(args);
}

void logPrintTime(FILE *fp) {
  char stamp[22];
  time_t now = time(nullptr);
  struct tm local;
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  strftime(stamp, sizeof stamp, "%Y-%m-%d_%H:%M:%S ", &local);
  if (fp)
    fputs(stamp, fp);
  else
    REprintf("%s", stamp);
}

void logWriteT(const char *format, ...) {
  logPrintTime(nullptr);
  va_list args;
  va_start(args, format);
  REvprintf(format, args);
  va_end(args);
}
