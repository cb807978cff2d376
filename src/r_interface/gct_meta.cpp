// c_meta_typed: one metadata field of GCT 1.3 or GCTX as the caller names
// its type (meta_types), by the format's rules (formats/gct.h): text with
// its missing spellings as NA, or numbers read as the cells read them.
//
// The field is text (a GCT field, a GCTX dataset of strings) or numbers (a
// GCTX dataset of integers, floats or booleans).  The result is a list:
// the typed vector, the number of values that are not of the type asked
// for (read as NA), and the position (from 1) of the first of them, for
// the caller's warning.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <R_ext/Utils.h>

#include "../formats/gct.h"
#include "boundary.h"
#include "routines.h"

namespace norvelio {
namespace {

enum class Want { kCharacter, kInteger, kDouble };

TextSpan spanOf(SEXP s) { return TextSpan{R_CHAR(s), LENGTH(s)}; }

// A number as text: the shortest of 15 or 17 significant digits that R
// reads back as the same number; the infinities and NaN as R writes them.
SEXP numberText(double v) {
  if (ISNA(v)) return NA_STRING;
  if (ISNAN(v)) return Rf_mkChar("NaN");
  if (v == R_PosInf) return Rf_mkChar("Inf");
  if (v == R_NegInf) return Rf_mkChar("-Inf");
  char text[40];
  snprintf(text, sizeof text, "%.15g", v);
  if (R_strtod(text, nullptr) != v) snprintf(text, sizeof text, "%.17g", v);
  return Rf_mkChar(text);
}

// Text: missing spellings become NA, every other value stays as written
// (and the vector keeps its attributes); numbers become their text.
SEXP asText(SEXP v) {
  R_xlen_t n = XLENGTH(v);
  if (TYPEOF(v) == STRSXP) {
    SEXP out = Rf_protect(Rf_shallow_duplicate(v));
    for (R_xlen_t i = 0; i < n; i++) {
      SEXP s = STRING_ELT(v, i);
      if (s != NA_STRING && isMissingMeta(spanOf(s))) SET_STRING_ELT(out, i, NA_STRING);
    }
    Rf_unprotect(1);
    return out;
  }
  SEXP out = Rf_protect(Rf_allocVector(STRSXP, n));
  for (R_xlen_t i = 0; i < n; i++) {
    if (TYPEOF(v) == REALSXP) {
      SET_STRING_ELT(out, i, numberText(REAL(v)[i]));
    } else {
      int x = TYPEOF(v) == INTSXP ? INTEGER(v)[i] : LOGICAL(v)[i];
      char text[16];
      snprintf(text, sizeof text, "%d", x);
      SET_STRING_ELT(out, i, x == NA_INTEGER ? NA_STRING : Rf_mkChar(text));
    }
  }
  Rf_unprotect(1);
  return out;
}

// Value i of a vector of numbers or booleans as a double, NA kept.
double numberAt(SEXP v, R_xlen_t i) {
  if (TYPEOF(v) == REALSXP) return REAL(v)[i];
  int x = TYPEOF(v) == INTSXP ? INTEGER(v)[i] : LOGICAL(v)[i];
  return x == NA_INTEGER ? NA_REAL : x;
}

// Numbers: each value read by the rule of its type; those that are not of
// it become NA and are counted, the first one's position kept.
SEXP asNumbers(SEXP v, Want want, double *bad, double *first) {
  R_xlen_t n = XLENGTH(v);
  SEXP out = Rf_protect(Rf_allocVector(want == Want::kInteger ? INTSXP : REALSXP, n));
  for (R_xlen_t i = 0; i < n; i++) {
    FieldValue kind = FieldValue::kMissing;
    double d = NA_REAL;
    int k = NA_INTEGER;
    if (TYPEOF(v) == STRSXP) {
      SEXP s = STRING_ELT(v, i);
      if (s != NA_STRING)
        kind = want == Want::kInteger ? metaInteger(spanOf(s), &k) : metaDouble(spanOf(s), &d);
    } else {
      d = numberAt(v, i);
      // NA stays NA; NaN is a number, but no whole number.
      if (!ISNA(d))
        kind = want == Want::kDouble || wholeInteger(d, &k) ? FieldValue::kNumber : FieldValue::kNotNumber;
    }
    if (kind == FieldValue::kNotNumber) {
      if ((*bad)++ == 0) *first = static_cast<double>(i + 1);
    }
    if (want == Want::kInteger)
      INTEGER(out)[i] = kind == FieldValue::kNumber ? k : NA_INTEGER;
    else
      REAL(out)[i] = kind == FieldValue::kNumber ? d : NA_REAL;
  }
  Rf_unprotect(1);
  return out;
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_meta_typed(SEXP v, SEXP type) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    int t = TYPEOF(v);
    if (t != STRSXP && t != REALSXP && t != INTSXP && t != LGLSXP)
      fail("a metadata field must be a character, numeric or logical vector");
    Want want;
    const char *name = TYPEOF(type) == STRSXP && XLENGTH(type) == 1 ? R_CHAR(STRING_ELT(type, 0)) : "";
    if (strcmp(name, "character") == 0)
      want = Want::kCharacter;
    else if (strcmp(name, "integer") == 0)
      want = Want::kInteger;
    else if (strcmp(name, "double") == 0)
      want = Want::kDouble;
    else
      fail("the type of a metadata field must be \"character\", \"integer\" or \"double\"");
    return rcall([&] {
      double bad = 0, first = NA_REAL;
      SEXP values = want == Want::kCharacter ? asText(v) : asNumbers(v, want, &bad, &first);
      Rf_protect(values);
      SEXP out = Rf_protect(Rf_allocVector(VECSXP, 3));
      SET_VECTOR_ELT(out, 0, values);
      SET_VECTOR_ELT(out, 1, Rf_ScalarReal(bad));
      SET_VECTOR_ELT(out, 2, Rf_ScalarReal(first));
      Rf_unprotect(2);
      return out;
    });
  });
}
