// Exact number conversion: what the fast path of numconv.h leaves, and
// integers.

#include "numconv.h"

#include <charconv>
#include <climits>
#include <cstdlib>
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

}  // namespace norvelio
