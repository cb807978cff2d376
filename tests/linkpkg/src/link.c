/* Native code of another package that calls the norvelIO kernel through
 * norvelIO/norvelIO_api.h: no norvelIO library on the link line, every
 * kernel function found with R_GetCCallable. */
#include <R.h>
#include <Rinternals.h>
#include <R_ext/Rdynload.h>

#include "norvelIO/norvelIO_api.h"

/* The words of text split at the bytes of separators, through a TextArray
 * the kernel allocates and this code releases. */
SEXP link_split_words(SEXP text, SEXP separators) {
  Array *words = norvelIO_textStrtokP(CHAR(STRING_ELT(text, 0)),
                                      CHAR(STRING_ELT(separators, 0)));
  SEXP out = PROTECT(allocVector(STRSXP, words->count));
  for (int i = 0; i < words->count; i++)
    SET_STRING_ELT(out, i, mkChar(*(char **)norvelIO_uArrCheck(words, i)));
  norvelIO_textDestroyFunc(words);
  UNPROTECT(1);
  return out;
}

/* qlx_allocCnt (through its address) and the number of live Arrays. */
SEXP link_kernel_counters(void) {
  SEXP out = PROTECT(allocVector(INTSXP, 2));
  INTEGER(out)[0] = *norvelIO_qlx_allocCnt();
  INTEGER(out)[1] = norvelIO_arrayNumber();
  UNPROTECT(1);
  return out;
}

/* Ends the call through die: an R error with the message. */
SEXP link_kernel_die(SEXP message) {
  norvelIO_die("linked package: %s", CHAR(STRING_ELT(message, 0)));
}

/* A variadic kernel function called with this package's own arguments. */
SEXP link_format_text(SEXP number, SEXP text) {
  Array *s = norvelIO_stringCreate(0);
  norvelIO_stringPrintf(s, "%d:%s", asInteger(number), CHAR(STRING_ELT(text, 0)));
  norvelIO_stringAppendf(s, "/%s", norvelIO_s0f(NULL));
  SEXP out = PROTECT(mkString(s->data));
  norvelIO_uArrayDestroy(s);
  UNPROTECT(1);
  return out;
}

/* Looks every name up with R_GetCCallable, which raises an R error for a
 * name norvelIO did not register; the number of names found. */
SEXP link_resolve_all(SEXP names) {
  int found = 0;
  for (R_xlen_t i = 0; i < XLENGTH(names); i++)
    if (R_GetCCallable("norvelIO", CHAR(STRING_ELT(names, i))) != NULL) found++;
  return ScalarInteger(found);
}

/* log_debugLevel through its address: read, and set when value is given. */
SEXP link_debug_level(SEXP value) {
  int *level = norvelIO_log_debugLevel();
  int old = *level;
  if (!isNull(value)) *level = asInteger(value);
  return ScalarInteger(old);
}

static const R_CallMethodDef callMethods[] = {
    {"link_split_words", (DL_FUNC)&link_split_words, 2},
    {"link_kernel_counters", (DL_FUNC)&link_kernel_counters, 0},
    {"link_kernel_die", (DL_FUNC)&link_kernel_die, 1},
    {"link_format_text", (DL_FUNC)&link_format_text, 2},
    {"link_resolve_all", (DL_FUNC)&link_resolve_all, 1},
    {"link_debug_level", (DL_FUNC)&link_debug_level, 1},
    {NULL, NULL, 0},
};

void R_init_norvelIOlink(DllInfo *dll) {
  R_registerRoutines(dll, NULL, callMethods, NULL, NULL);
  R_useDynamicSymbols(dll, FALSE);
}
