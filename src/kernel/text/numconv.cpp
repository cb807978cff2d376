// Exact number conversion: what the fast path of numconv.h leaves, and
// integers.

#include "numconv.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace norvelio {

// Long mantissas and large exponents: from_chars rounds exactly as strtod
// does for the same decimal, but reports overflow and underflow instead of
// giving strtod's value, so those go to the runtime, as does every text
// that is not a plain decimal.
double parseDoubleSlow(const char *s) {
  Decimal d;
  if (scanDecimal(s, &d)) {
    double value;
    std::from_chars_result r = std::from_chars(s, d.end, value);
    if (r.ec == std::errc() && r.ptr == d.end) return value;
  }
  return atof(s);
}

// Numbers inside int's range only: beyond it the result is whatever the
// runtime makes of its long, which the runtime itself gives.
int parseInt(const char *s) {
  const char *p = s;
  bool negative = *p == '-';
  if (negative) p++;
  uint64_t value = 0;
  const char *first = p;
  for (; isDecimalDigit(*p) && p - first <= 10; p++) value = value * 10 + static_cast<unsigned>(*p - '0');
  long digits = p - first;
  uint64_t limit = negative ? uint64_t(INT_MAX) + 1 : uint64_t(INT_MAX);
  if (digits > 0 && digits <= 10 && value <= limit)
    return negative ? static_cast<int>(-static_cast<int64_t>(value)) : static_cast<int>(value);
  return atoi(s);
}

namespace {

// The field without the white space around it, and whether that is one of
// the missing spellings.
struct Trimmed {
  const char *begin;
  const char *end;
};

Trimmed trim(const char *text, size_t length) {
  const char *begin = text, *end = text + length;
  while (begin < end && isFieldSpace(*begin)) begin++;
  while (end > begin && isFieldSpace(end[-1])) end--;
  return {begin, end};
}

bool isMissingSpelling(const Trimmed &t) {
  if (t.begin == t.end) return true;
  if (t.end - t.begin != 2) return false;
  char a = t.begin[0], b = t.begin[1];
  return (a == 'N' && (b == 'A' || b == 'a')) || (a == 'n' && b == 'a');
}

bool equalsFolded(const char *p, const char *end, const char *word) {
  size_t n = strlen(word);
  if (static_cast<size_t>(end - p) != n) return false;
  for (size_t i = 0; i < n; i++)
    if ((p[i] | 0x20) != word[i]) return false;
  return true;
}

// Where the unsigned part of a number begins (after at most one sign), or
// null when the text holds no number; *word says it is inf, infinity or
// nan.
const char *numberSyntax(const Trimmed &t, bool *word) {
  const char *p = t.begin;
  if (*p == '+' || *p == '-') p++;
  *word = equalsFolded(p, t.end, "inf") || equalsFolded(p, t.end, "infinity") || equalsFolded(p, t.end, "nan");
  if (*word) return p;
  // scanDecimal takes a sign of its own, which a second one would be.
  if (p == t.end || *p == '+' || *p == '-') return nullptr;
  Decimal d;
  return scanDecimal(p, &d) && d.end == t.end ? p : nullptr;
}

}  // namespace

FieldValue readDoubleField(const char *text, size_t length, double *value) {
  // The usual field, a plain decimal and nothing else, in one pass; the
  // spaces that right-align numbers in a column (strtod passes over them)
  // keep it there.
  const char *first = text;
  while (first < text + length && *first == ' ') first++;
  const char *stop;
  double fast;
  if (parseDecimalPrefix(first, &fast, &stop) && stop == text + length) {
    *value = fast;
    return FieldValue::kNumber;
  }
  Trimmed t = trim(text, length);
  if (isMissingSpelling(t)) return FieldValue::kMissing;
  bool word;
  const char *digits = numberSyntax(t, &word);
  if (digits == nullptr) return FieldValue::kNotNumber;
  // strtod reads exactly the number checked, from its sign on; a plus
  // sign, which the fast path does not take, changes nothing.
  *value = parseDouble(*t.begin == '+' ? digits : t.begin);
  return FieldValue::kNumber;
}

FieldValue readIntField(const char *text, size_t length, int *value) {
  Trimmed t = trim(text, length);
  if (isMissingSpelling(t)) return FieldValue::kMissing;
  bool word;
  const char *p = numberSyntax(t, &word);
  if (p == nullptr || word) return FieldValue::kNotNumber;
  const bool negative = *t.begin == '-';
  // The mantissa's digits and the written exponent, read here in full (a
  // long mantissa may make up for a large exponent).
  const char *mantissaEnd = p;
  while (mantissaEnd < t.end && *mantissaEnd != 'e' && *mantissaEnd != 'E') mantissaEnd++;
  int64_t exponent = 0;
  if (mantissaEnd < t.end) {
    const char *q = mantissaEnd + 1;
    bool negativeExponent = *q == '-';
    if (*q == '+' || *q == '-') q++;
    for (; q < t.end; q++)
      if (exponent < (int64_t(1) << 50)) exponent = exponent * 10 + (*q - '0');
    if (negativeExponent) exponent = -exponent;
  }
  int64_t integerDigits = 0;
  for (const char *q = p; q < mantissaEnd && *q != '.'; q++) integerDigits++;
  // Digit k (counting from 0, the point passed over) stands for
  // 10^(integerDigits - 1 - k + exponent): the number is whole when no
  // digit below 10^0 is nonzero, and an int when none above 10^9 is.
  static const int64_t kPow10[10] = {1,      10,      100,      1000,      10000,
                                     100000, 1000000, 10000000, 100000000, 1000000000};
  int64_t whole = 0;
  int64_t k = 0;
  for (const char *q = p; q < mantissaEnd; q++) {
    if (*q == '.') continue;
    int64_t power = integerDigits - 1 - k++ + exponent;
    if (*q == '0') continue;
    if (power < 0 || power > 9) return FieldValue::kNotNumber;
    whole += (*q - '0') * kPow10[power];
  }
  if (whole > INT_MAX) return FieldValue::kNotNumber;
  *value = static_cast<int>(negative ? -whole : whole);
  return FieldValue::kNumber;
}

}  // namespace norvelio
