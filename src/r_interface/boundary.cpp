#include "boundary.h"

#include <Rinternals.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "routines.h"

namespace norvelio {

namespace {
// One saved failure at a time: a routine saves it only after its body has
// ended, and ends with it before anything else can run.
char savedError[8192];
Failure savedKind = Failure::kFormat;
int64_t savedLine = 0;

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
    case Failure::kInternal: return "internal";
    case Failure::kFormat: break;
  }
  return "format";
}

void formatInto(char *text, size_t size, const char *format, va_list args) {
  vsnprintf(text, size, format, args);
}
}  // namespace

RoutineError::RoutineError(Failure kind, const char *text, int64_t line) : kind_(kind), line_(line) {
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

void failAtLine(int64_t line, const char *text) { throw RoutineError(Failure::kFormat, text, line); }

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

void saveFailure(Failure kind, const char *text, int64_t line) noexcept {
  savedKind = kind;
  savedLine = line;
  std::strncpy(savedError, text, sizeof savedError - 1);
  savedError[sizeof savedError - 1] = '\0';
}

void saveInternalFailure(const char *what) noexcept {
  savedKind = Failure::kInternal;
  savedLine = 0;
  snprintf(savedError, sizeof savedError, "internal error of norvelIO: %s",
           what != nullptr ? what : "an exception of unknown type");
}

void warnAfter(const std::string &text) {
  heldWarnings.push_back({text, 1});
}

size_t heldWarningsMark() noexcept { return heldWarnings.size(); }

void dropHeldWarnings(size_t mark) noexcept {
  if (heldWarnings.size() > mark) heldWarnings.resize(mark);
}

SEXP finishRoutine(SEXP result, bool failed, size_t mark) {
  size_t n = heldWarnings.size() > mark ? heldWarnings.size() - mark : 0;
  if (result != R_NilValue) Rf_protect(result);
  // Copied into R first: a warning may end the call (options(warn = 2), a
  // handler that exits), and nothing of C++ may be left to free then.
  SEXP texts = Rf_protect(Rf_allocVector(STRSXP, static_cast<R_xlen_t>(n)));
  for (size_t i = 0; i < n; i++) {
    const HeldWarning &w = heldWarnings[mark + i];
    char text[kHeldTextSize];
    if (w.count > 1)
      snprintf(text, sizeof text, "%s (%lld times)", w.text.c_str(), w.count);
    else
      snprintf(text, sizeof text, "%s", w.text.c_str());
    SET_STRING_ELT(texts, static_cast<R_xlen_t>(i), Rf_mkChar(text));
  }
  dropHeldWarnings(mark);
  if (!quietConsole) {
    for (R_xlen_t i = 0; i < XLENGTH(texts); i++)
      Rf_warningcall(R_NilValue, "%s", R_CHAR(STRING_ELT(texts, i)));
    if (failed) Rf_error("%s", savedError);
    Rf_unprotect(result != R_NilValue ? 2 : 1);
    return result;
  }
  SEXP failure = R_NilValue;
  if (failed) {
    failure = Rf_protect(Rf_allocVector(VECSXP, 3));
    SET_VECTOR_ELT(failure, 0, Rf_mkString(kindName(savedKind)));
    SET_VECTOR_ELT(failure, 1, Rf_mkString(savedError));
    // A line beyond an R integer's range (a file of billions of lines)
    // stays a whole number as a double.
    if (savedLine > 0)
      SET_VECTOR_ELT(failure, 2, savedLine <= INT_MAX ? Rf_ScalarInteger(static_cast<int>(savedLine))
                                                      : Rf_ScalarReal(static_cast<double>(savedLine)));
    SEXP names = Rf_allocVector(STRSXP, 3);
    Rf_setAttrib(failure, R_NamesSymbol, names);
    SET_STRING_ELT(names, 0, Rf_mkChar("kind"));
    SET_STRING_ELT(names, 1, Rf_mkChar("message"));
    SET_STRING_ELT(names, 2, Rf_mkChar("line"));
  }
  SEXP outcome = Rf_protect(Rf_allocVector(VECSXP, 3));
  SET_VECTOR_ELT(outcome, 0, result);
  SET_VECTOR_ELT(outcome, 1, texts);
  SET_VECTOR_ELT(outcome, 2, failure);
  SEXP names = Rf_allocVector(STRSXP, 3);
  Rf_setAttrib(outcome, R_NamesSymbol, names);
  SET_STRING_ELT(names, 0, Rf_mkChar("value"));
  SET_STRING_ELT(names, 1, Rf_mkChar("warnings"));
  SET_STRING_ELT(names, 2, Rf_mkChar("failure"));
  Rf_unprotect((result != R_NilValue ? 1 : 0) + 2 + (failed ? 1 : 0));
  return outcome;
}

// die called from native code outside any routine: an ordinary R error.
void abandonOutsideRoutine(const char *text) { Rf_error("%s", text); }

}  // namespace norvelio

// c_console_quiet: quiet mode on (TRUE) or off (FALSE) for the calls of the
// package's R functions, in which the routines print nothing and return
// their outcome (finishRoutine()); the mode it replaces.
extern "C" SEXP c_console_quiet(SEXP on) {
  int old = norvelio::quietConsole;
  norvelio::quietConsole = Rf_asLogical(on) == TRUE;
  return Rf_ScalarLogical(old != 0);
}
