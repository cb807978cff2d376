/* The least any reader pays to hand these files' texts to R: one
 * Rf_mkCharLenCE for each distinct text of the result, made from bytes
 * already in memory.  Not a reader: the benchmark shows it beside the
 * readers to say how much of their time R's string creation alone takes.
 *
 *   field_spans(raw, fields, rest_from): where the kept fields of every line
 *     after the first lie in raw (0-based offsets and lengths), and their
 *     texts; fields are 1-based field numbers, rest_from > 0 keeps that field
 *     and every later one as well.  Lines end at a newline (a carriage return
 *     before it is dropped); fields are separated by tabs.
 *   make_strings(raw, offsets, lengths): a character vector of the spans,
 *     each made with Rf_mkCharLenCE.
 */
#include <R.h>
#include <Rinternals.h>
#include <string.h>

static int kept(int field, const int *fields, int nfields, int rest_from) {
  if (rest_from > 0 && field >= rest_from) return 1;
  for (int i = 0; i < nfields; i++)
    if (fields[i] == field) return 1;
  return 0;
}

SEXP field_spans(SEXP raw, SEXP fieldsS, SEXP restS) {
  const char *bytes = (const char *) RAW(raw);
  R_xlen_t size = XLENGTH(raw);
  const int *fields = INTEGER(fieldsS);
  int nfields = LENGTH(fieldsS), rest_from = asInteger(restS);
  /* Two passes: count, then fill. */
  R_xlen_t count = 0;
  SEXP off = R_NilValue, len = R_NilValue, txt = R_NilValue;
  for (int pass = 0; pass < 2; pass++) {
    if (pass == 1) {
      off = PROTECT(allocVector(INTSXP, count));
      len = PROTECT(allocVector(INTSXP, count));
      txt = PROTECT(allocVector(STRSXP, count));
    }
    R_xlen_t k = 0;
    const char *p = memchr(bytes, '\n', size);
    p = p ? p + 1 : bytes + size;
    const char *end = bytes + size;
    while (p < end) {
      const char *nl = memchr(p, '\n', end - p);
      const char *stop = nl ? nl : end;
      if (stop > p && stop[-1] == '\r' && nl) stop--;
      const char *q = p;
      for (int field = 1;; field++) {
        const char *tab = memchr(q, '\t', stop - q);
        const char *fend = tab ? tab : stop;
        if (kept(field, fields, nfields, rest_from)) {
          if (pass == 1) {
            INTEGER(off)[k] = (int) (q - bytes);
            INTEGER(len)[k] = (int) (fend - q);
            SET_STRING_ELT(txt, k, mkCharLenCE(q, (int) (fend - q), CE_NATIVE));
          }
          k++;
        }
        if (!tab) break;
        q = tab + 1;
      }
      p = nl ? nl + 1 : end;
    }
    count = k;
  }
  SEXP out = PROTECT(allocVector(VECSXP, 3));
  SET_VECTOR_ELT(out, 0, off);
  SET_VECTOR_ELT(out, 1, len);
  SET_VECTOR_ELT(out, 2, txt);
  UNPROTECT(4);
  return out;
}

SEXP make_strings(SEXP raw, SEXP offS, SEXP lenS) {
  const char *bytes = (const char *) RAW(raw);
  R_xlen_t n = XLENGTH(offS);
  const int *off = INTEGER(offS), *len = INTEGER(lenS);
  SEXP out = PROTECT(allocVector(STRSXP, n));
  for (R_xlen_t i = 0; i < n; i++)
    SET_STRING_ELT(out, i, mkCharLenCE(bytes + off[i], len[i], CE_NATIVE));
  UNPROTECT(1);
  return out;
}
