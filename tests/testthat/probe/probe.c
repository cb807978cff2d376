/* Foreign native code linked against the norvelIO kernel, as another
 * package would link it.  The R tests use it to read the kernel's counters
 * and to call the kernel from outside the module's own routines. */
#include <R.h>
#include <Rinternals.h>

#include "norvelIO/norvelIO.h"

SEXP probe_counters(void) {
  SEXP counters = PROTECT(allocVector(INTSXP, 2));
  INTEGER(counters)[0] = qlx_allocCnt;
  INTEGER(counters)[1] = arrayNumber();
  UNPROTECT(1);
  return counters;
}

SEXP probe_die(SEXP message) {
  die("%s", CHAR(STRING_ELT(message, 0)));
}

/* A misuse found by the kernel while foreign code holds nothing. */
SEXP probe_array_misuse(void) {
  static Array *a = NULL;
  if (a == NULL) a = uArrayCreate(4, sizeof(int));
  uArrCheck(a, 7);
  return R_NilValue;
}

static void dieFromHook(const char *format, va_list args) {
  (void)format;
  (void)args;
  die("warn hook abandoned the call");
}

/* While set, every kernel warning ends the current call through die. */
SEXP probe_die_on_warn(SEXP on) {
  if (asLogical(on))
    log_registerWarn(dieFromHook);
  else
    log_deregisterWarn(dieFromHook);
  return R_NilValue;
}

/* Empties the warning buffer, for a test that checks what one failure
 * leaves there. */
SEXP probe_warn_reset(void) {
  warnReset();
  return R_NilValue;
}
