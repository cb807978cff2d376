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
// parseDecimalPrefix is the fast path of parseDouble, open to a reader that
// converts a field where it stands in a line: it says where the number
// ends, so the reader learns in the same pass where the field ends.
//
// readDoubleField and readIntField are the readers' rule for a value
// field, which is missing, a number, or no number at all: a field is a
// number only when the whole of it is one, so that no text is ever read as
// a number it does not spell (see there).  writeDoubleField and
// writeIntField are the writers' side of it: the text each value is
// written as, so that the readers give it back.
#ifndef NORVELIO_KERNEL_TEXT_NUMCONV_H
#define NORVELIO_KERNEL_TEXT_NUMCONV_H

#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace norvelio {

// A plain decimal at the start of a text, as strtod would read it.
struct Decimal {
  bool negative = false;
  uint64_t mantissa = 0;    // its first 19 digits; exact when digits <= 19
  long digits = 0;          // mantissa digits, leading zeros included
  long fractionDigits = 0;  // of them after the point
  long exponent = 0;        // the written exponent (clamped far out of range)
  const char *end = nullptr;  // where strtod would stop
};

inline bool isDecimalDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Scans [-]digits[.digits][e[+-]digits] at s, with at least one digit in
// the mantissa; an e counts only when a digit follows it and its sign.
// False for anything else ("+1", " 1", "inf", ".", "0x1"): those are the
// runtime's.  s is read up to the first byte that cannot continue the
// number (a NUL, a TAB) and never further.
inline bool scanDecimal(const char *s, Decimal *d) {
  const char *p = s;
  d->negative = *p == '-';
  if (d->negative) p++;
  // "0x" would be read as hexadecimal by strtod.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return false;
  uint64_t mantissa = 0;
  long digits = 0;
  for (; isDecimalDigit(*p); p++, digits++)
    if (digits < 19) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  long fractionDigits = 0;
  if (*p == '.') {
    for (p++; isDecimalDigit(*p); p++, fractionDigits++)
      if (digits + fractionDigits < 19) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    digits += fractionDigits;
  }
  if (digits == 0) return false;
  long exponent = 0;
  if (*p == 'e' || *p == 'E') {
    const char *q = p + 1;
    bool negativeExponent = *q == '-';
    if (*q == '+' || *q == '-') q++;
    if (isDecimalDigit(*q)) {
      for (; isDecimalDigit(*q); q++)
        if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
      if (negativeExponent) exponent = -exponent;
      p = q;
    }
  }
  d->mantissa = mantissa;
  d->digits = digits;
  d->fractionDigits = fractionDigits;
  d->exponent = exponent;
  d->end = p;
  return true;
}

// Powers of ten that a double holds exactly.
inline constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// When s begins with a plain decimal whose value is exact to compute here
// (at most 19 digits, a mantissa below 2^53 and a power of ten a double
// holds exactly, or zero), stores its correctly rounded value, sets *end to
// the byte after it (where strtod would stop) and returns true; otherwise
// returns false and parseDouble has the field.  So when *end is the field's
// end, *value is what atof gives for the field.
inline bool parseDecimalPrefix(const char *s, double *value, const char **end) {
  Decimal d;
  if (!scanDecimal(s, &d) || d.digits > 19) return false;
  *end = d.end;
  if (d.mantissa == 0) {
    *value = d.negative ? -0.0 : 0.0;
    return true;
  }
  long power = d.exponent - d.fractionDigits;
  if (d.mantissa > (uint64_t(1) << 53) || power < -22 || power > 22) return false;
  // Both operands are exact: the one rounding is the correct rounding.
  double v = static_cast<double>(d.mantissa);
  v = power < 0 ? v / kExactPow10[-power] : v * kExactPow10[power];
  *value = d.negative ? -v : v;
  return true;
}

// The rest of parseDouble, out of line.
double parseDoubleSlow(const char *s);

inline double parseDouble(const char *s) {
  double value;
  const char *end;
  return parseDecimalPrefix(s, &value, &end) ? value : parseDoubleSlow(s);
}

int parseInt(const char *s);

// --- Value fields -----------------------------------------------------------
//
// White space (the C locale's: space, \t, \n, \v, \f, \r) around a field
// does not count.  What is left is
//   - missing when it is empty or NA, na or Na;
//   - a number when it is an optional sign and then either a decimal
//     (digits with an optional point, or a point and digits, then
//     optionally e or E, an optional sign and digits) or inf, infinity or
//     nan in any mix of letter cases;
//   - no number otherwise: "N/A", "#N/A", "NULL", "-", "1.5abc", "1,5",
//     "0x1A", "\"1.5\"", "1e", "nan(1)".
// A number's value is what strtod gives for it, exactly.
//
// text[length] must be readable and must not continue a number: the NUL
// or TAB that ends a field in its line.

enum class FieldValue { kMissing, kNumber, kNotNumber };

inline bool isFieldSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// *value is set only for kNumber.
FieldValue readDoubleField(const char *text, size_t length, double *value);

// A count: the whole number the text means ("1e3" is 1000, "12.0" is 12,
// "-0" is 0).  A number that is not whole ("12.7", "1e-3", "inf", "nan")
// or lies outside -2147483647 ... 2147483647 (INT_MIN is left to the
// callers as their mark for a missing count) is kNotNumber.  *value is set
// only for kNumber.
FieldValue readIntField(const char *text, size_t length, int *value);

// --- Writing -----------------------------------------------------------------

// Room for a separator and any one number: the longest of the shortest
// texts of a double, "-2.2250738585072014e-308", has 24 bytes.
constexpr size_t kNumberRoom = 32;

// R's NA among doubles: a NaN whose low word is 1954 (R_IsNA's test,
// without R's headers).
inline bool isRNa(double v) {
  if (!std::isnan(v)) return false;
  uint64_t bits;
  memcpy(&bits, &v, sizeof bits);
  return static_cast<uint32_t>(bits) == 1954;
}

// A double as the readers read it back: R's NA as NA, any other NaN as
// NaN, the infinities as Inf and -Inf, every other value as the shortest
// decimal that converts back to its bits ("-0" for negative zero,
// subnormals exact).  at has kNumberRoom bytes; returns the end.
inline char *writeDoubleField(char *at, double v) {
  if (!std::isfinite(v)) {
    const char *text = std::isnan(v) ? (isRNa(v) ? "NA" : "NaN") : v > 0 ? "Inf" : "-Inf";
    size_t n = strlen(text);
    memcpy(at, text, n);
    return at + n;
  }
  return std::to_chars(at, at + kNumberRoom, v).ptr;
}

// An integer as its digits; INT_MIN, R's NA among integers, as NA.
inline char *writeIntField(char *at, int v) {
  if (v == INT_MIN) {
    memcpy(at, "NA", 2);
    return at + 2;
  }
  return std::to_chars(at, at + kNumberRoom, v).ptr;
}

}  // namespace norvelio

#endif
