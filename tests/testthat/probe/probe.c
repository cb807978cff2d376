/* Foreign native code that calls the norvelIO kernel, as another package
 * would.  The R tests use it to read the kernel's counters and to call the
 * kernel from outside the module's own routines.
 *
 * Where the module's library can be linked by name (Linux), the probe links
 * against it; elsewhere (PROBE_CCALLABLE) it reaches the same functions
 * through R's registration (norvelIO/norvelIO_api.h). */
#include <R.h>
#include <Rinternals.h>

#ifdef PROBE_CCALLABLE
#include "norvelIO/norvelIO_api.h"
#define KERNEL(name) norvelIO_##name
#define ALLOC_COUNT (*norvelIO_qlx_allocCnt())
#else
#include "norvelIO/norvelIO.h"
#define KERNEL(name) name
#define ALLOC_COUNT qlx_allocCnt
#endif

SEXP probe_counters(void) {
  SEXP counters = PROTECT(allocVector(INTSXP, 2));
  INTEGER(counters)[0] = ALLOC_COUNT;
  INTEGER(counters)[1] = KERNEL(arrayNumber)();
  UNPROTECT(1);
  return counters;
}

SEXP probe_die(SEXP message) {
  KERNEL(die)("%s", CHAR(STRING_ELT(message, 0)));
}

/* A misuse found by the kernel while foreign code holds nothing. */
SEXP probe_array_misuse(void) {
  static Array *a = NULL;
  if (a == NULL) a = KERNEL(uArrayCreate)(4, sizeof(int));
  KERNEL(uArrCheck)(a, 7);
  return R_NilValue;
}

static void dieFromHook(const char *format, va_list args) {
  (void)format;
  (void)args;
  KERNEL(die)("warn hook abandoned the call");
}

/* While set, every kernel warning ends the current call through die. */
SEXP probe_die_on_warn(SEXP on) {
  if (asLogical(on))
    KERNEL(log_registerWarn)(dieFromHook);
  else
    KERNEL(log_deregisterWarn)(dieFromHook);
  return R_NilValue;
}

/* Empties the kernel's process-wide warning buffer, so that a test sees
 * only the warnings of its own calls. */
SEXP probe_warn_reset(void) {
  KERNEL(warnReset)();
  return R_NilValue;
}

/* How many warnings the buffer holds. */
SEXP probe_warn_count(void) {
  return ScalarInteger(KERNEL(warnCount)(NULL, NULL));
}
