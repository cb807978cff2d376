// c_format_doubles: each double of a vector as the text the writers give
// it (writeDoubleField, text/numconv.h), for the writers made in R.

#include "boundary.h"
#include "routines.h"
#include "text/numconv.h"

extern "C" SEXP c_format_doubles(SEXP x) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    if (TYPEOF(x) != REALSXP) fail("'x' must be a double vector");
    return rcall([&] {
      R_xlen_t n = XLENGTH(x);
      SEXP out = Rf_protect(Rf_allocVector(STRSXP, n));
      char text[kNumberRoom];
      for (R_xlen_t i = 0; i < n; i++) {
        char *end = writeDoubleField(text, REAL(x)[i]);
        SET_STRING_ELT(out, i, Rf_mkCharLenCE(text, static_cast<int>(end - text), CE_NATIVE));
      }
      Rf_unprotect(1);
      return out;
    });
  });
}
