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

#include <cstdint>

namespace norvelio {

double parseDouble(const char *s);
double parseDouble(const char *begin, const char *end);

int parseInt(const char *s);
int parseInt(const char *begin, const char *end);

// The readers' inner loop: when s begins with a plain decimal
// ([-]digits[.digits][e[+-]digits], at most 19 digits, an exact mantissa
// and a power of ten a double holds exactly) stores its correctly rounded
// value, sets *end to the byte after it (where strtod would stop) and
// returns true; otherwise returns false and the caller converts the field
// with parseDouble.  So when *end is the field's end, *value is what atof
// gives for the field.  s is read up to the first byte that cannot continue
// the number (a NUL, a TAB) and never further.
inline bool parseDecimalPrefix(const char *s, double *value, const char **end) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char *p = s;
  bool negative = *p == '-';
  if (negative) p++;
  // "0x" would be read as hexadecimal by strtod.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return false;
  uint64_t mantissa = 0;
  const char *first = p;
  while (static_cast<unsigned char>(*p - '0') < 10) mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
  long digits = p - first;
  long fractionDigits = 0;
  if (*p == '.') {
    const char *fraction = ++p;
    while (static_cast<unsigned char>(*p - '0') < 10) mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    fractionDigits = p - fraction;
    digits += fractionDigits;
  }
  if (digits == 0 || digits > 19) return false;
  long exponent = 0;
  if (*p == 'e' || *p == 'E') {
    const char *q = p + 1;
    bool negativeExponent = *q == '-';
    if (*q == '+' || *q == '-') q++;
    if (static_cast<unsigned char>(*q - '0') < 10) {
      while (static_cast<unsigned char>(*q - '0') < 10) {
        if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
        q++;
      }
      if (negativeExponent) exponent = -exponent;
      p = q;
    }
  }
  *end = p;
  if (mantissa == 0) {
    *value = negative ? -0.0 : 0.0;
    return true;
  }
  long power = exponent - fractionDigits;
  if (mantissa > (uint64_t(1) << 53) || power < -22 || power > 22) return false;
  // Both operands are exact: the one rounding is the correct rounding.
  double v = static_cast<double>(mantissa);
  v = power < 0 ? v / kPow10[-power] : v * kPow10[power];
  *value = negative ? -v : v;
  return true;
}

}  // namespace norvelio

#endif
