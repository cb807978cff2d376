#include "boundary.h"

#include <Rinternals.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "routines.h"

namespace norvelio {

namespace {
// One saved failure at a time: a routine saves it only after its body has
// ended, and raises it before anything else can run.
char savedError[8192];
Failure savedKind = Failure::kFormat;

// The continuation tokens, one per nesting depth of rcall(), each kept from
// the collector for the life of the process.
std::vector<SEXP> tokens;
// A held text (at most 4095 bytes) with its count.
constexpr size_t kHeldTextSize = 4200;
size_t rcallDepth = 0;

const char *kindName(Failure kind) {
  switch (kind) {
    case Failure::kInput: return "input";
    case Failure::kArgument: return "argument";
    case Failure::kWrite: return "write";
    case Failure::kMemory: return "memory";
    case Failure::kFormat: break;
  }
  return "format";
}

void formatInto(char *text, size_t size, const char *format, va_list args) {
  vsnprintf(text, size, format, args);
}
}  // namespace

RoutineError::RoutineError(Failure kind, const char *text) : kind_(kind) {
  std::strncpy(text_, text, sizeof text_ - 1);
  text_[sizeof text_ - 1] = '\0';
}

void fail(const char *format, ...) {
  char text[8192];
  va_list args;
  va_start(args, format);
  formatInto(text, sizeof text, format, args);
  va_end(args);
  throw RoutineError(Failure::kFormat, text);
}

void failAs(Failure kind, const char *format, ...) {
  char text[8192];
  va_list args;
  va_start(args, format);
  formatInto(text, sizeof text, format, args);
  va_end(args);
  throw RoutineError(kind, text);
}

namespace detail {

SEXP enterRcall() {
  if (rcallDepth == tokens.size()) {
    // A new depth: its token is made where an R error (memory) cannot
    // jump over this call's frames.
    SEXP token = nullptr;
    Rboolean made = R_ToplevelExec(
        [](void *out) {
          SEXP t = R_MakeUnwindCont();
          R_PreserveObject(t);
          *static_cast<SEXP *>(out) = t;
        },
        &token);
    if (!made || token == nullptr) throw std::bad_alloc();
    tokens.push_back(token);
  }
  return tokens[rcallDepth++];
}

void leaveRcall(bool jumped) noexcept {
  rcallDepth--;
  // After a normal end the token holds the code's result until it is used
  // again: let it go.  After a jump it holds what the jump carries (the
  // condition and its handler) for R_ContinueUnwind.
  if (!jumped) SETCAR(tokens[rcallDepth], R_NilValue);
}

}  // namespace detail

void saveError(Failure kind, const char *text) noexcept {
  savedKind = kind;
  std::strncpy(savedError, text, sizeof savedError - 1);
  savedError[sizeof savedError - 1] = '\0';
}

void raiseSavedError() {
  if (quietConsole) {
    // The package's R functions take the failure as the condition of its
    // kind, which they complete with the file's name.
    SEXP ns = Rf_protect(R_FindNamespace(Rf_mkString("norvelIO")));
    SEXP kind = Rf_protect(Rf_mkString(kindName(savedKind)));
    SEXP text = Rf_protect(Rf_mkString(savedError));
    SEXP call = Rf_protect(Rf_lang3(Rf_install("routine_failed"), kind, text));
    Rf_eval(call, ns);
    Rf_unprotect(4);
  }
  Rf_error("%s", savedError);
}

Failure abandonedFailure(const char *text) noexcept {
  return std::strncmp(text, "qlx_", 4) == 0 && std::strstr(text, "qlx_strcpys") == nullptr
             ? Failure::kMemory
             : Failure::kInput;
}

size_t heldWarningsMark() noexcept { return heldWarnings.size(); }

void dropHeldWarnings(size_t mark) noexcept {
  if (heldWarnings.size() > mark) heldWarnings.resize(mark);
}

void giveHeldWarnings(size_t mark) {
  size_t n = heldWarnings.size();
  if (n <= mark) return;
  // Copied into R first: a warning may end the call (options(warn = 2), a
  // handler that exits), and nothing of C++ may be left to free then.
  SEXP texts = Rf_protect(Rf_allocVector(STRSXP, static_cast<R_xlen_t>(n - mark)));
  for (size_t i = mark; i < n; i++) {
    const HeldWarning &w = heldWarnings[i];
    char text[kHeldTextSize];
    if (w.count > 1)
      snprintf(text, sizeof text, "%s (%lld times)", w.text.c_str(), w.count);
    else
      snprintf(text, sizeof text, "%s", w.text.c_str());
    SET_STRING_ELT(texts, static_cast<R_xlen_t>(i - mark), Rf_mkChar(text));
  }
  heldWarnings.resize(mark);
  for (R_xlen_t i = 0; i < XLENGTH(texts); i++)
    Rf_warningcall(R_NilValue, "%s", R_CHAR(STRING_ELT(texts, i)));
  Rf_unprotect(1);
}

// die called from native code outside any routine: an ordinary R error.
void abandonOutsideRoutine(const char *text) { Rf_error("%s", text); }

}  // namespace norvelio

// c_console_quiet: quiet mode on (TRUE) or off (FALSE) for the calls of the
// package's R functions; the mode it replaces.
extern "C" SEXP c_console_quiet(SEXP on) {
  int old = norvelio::quietConsole;
  norvelio::quietConsole = Rf_asLogical(on) == TRUE;
  return Rf_ScalarLogical(old != 0);
}
