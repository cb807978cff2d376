// Number conversion for the readers: exactly what the C runtime's atof and
// atoi give, only faster on the plain decimals that fill real files.
//
// Internal to the module (not exported, not in the public headers).
//
// parseDouble(s) == atof(s) and parseInt(s) == atoi(s), bit for bit, for
// every input: leading white space, signs, hexadecimal forms, inf and nan
// spellings, overflow, underflow, subnormals, mantissas of any length and
// trailing bytes that do not continue the number ("12abc" gives 12, "1e+"
// gives 1, text without a leading number gives 0).  A plain decimal
// ([-]digits[.digits][e[+-]digits]) is converted here, correctly rounded;
// anything else goes to the runtime itself.  The decimal point is '.', as in
// the C locale that R keeps for LC_NUMERIC.
//
// The bounded forms read the field [begin, end), which need not be
// NUL-terminated and is never read past end; they give what atof and atoi
// give on a NUL-terminated copy of the field (so an embedded NUL ends the
// number).  When such a field must go to the runtime, a field longer than a
// small stack buffer is copied to the heap with qlx_mallocs (counted, freed
// before return); exhausted memory then goes to die.
#ifndef NORVELIO_KERNEL_TEXT_NUMCONV_H
#define NORVELIO_KERNEL_TEXT_NUMCONV_H

namespace norvelio {

double parseDouble(const char *s);
double parseDouble(const char *begin, const char *end);

int parseInt(const char *s);
int parseInt(const char *begin, const char *end);

}  // namespace norvelio

#endif
