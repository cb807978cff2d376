// Exact number conversion: plain decimals here, everything else by the
// runtime, so that every result is the one atof or atoi gives.

#include "numconv.h"

#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "norvelIO/alloc.h"

namespace {

// The runtime paths stay out of line, so the decimal path stays small.
#if defined(__GNUC__) || defined(__clang__)
#define NUMCONV_RARE __attribute__((noinline, cold))
#else
#define NUMCONV_RARE
#endif

inline bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The byte at q of the text being read: a bounded field reads as if a NUL
// stood at its end, which is what the runtime sees on a copy of it.
template <bool kBounded>
inline char peek(const char *q, const char *end) {
  if constexpr (kBounded) {
    return q < end ? *q : '\0';
  } else {
    (void)end;
    return *q;
  }
}

// Powers of ten that a double holds exactly.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPow10 = 22;
constexpr uint64_t kMaxExactMantissa = uint64_t(1) << 53;
constexpr int kMaxMantissaDigits = 19;  // 10^19 - 1 fits in 64 bits

// What the runtime gives on a NUL-terminated copy of [begin, end).
template <typename Convert>
auto onCopy(const char *begin, const char *end, Convert convert) {
  size_t n = end > begin ? static_cast<size_t>(end - begin) : 0;
  char small[256];
  if (n < sizeof small) {
    memcpy(small, begin, n);
    small[n] = '\0';
    return convert(small);
  }
  qlx_allocCnt++;
  char *copy = static_cast<char *>(qlx_mallocs(n + 1));
  memcpy(copy, begin, n);
  copy[n] = '\0';
  auto value = convert(copy);
  free(copy);
  qlx_allocCnt--;
  return value;
}

double runtimeDouble(const char *s) { return atof(s); }
int runtimeInt(const char *s) { return atoi(s); }

template <bool kBounded>
NUMCONV_RARE double doubleByRuntime(const char *s, const char *end) {
  if constexpr (kBounded) {
    return onCopy(s, end, runtimeDouble);
  } else {
    (void)end;
    return runtimeDouble(s);
  }
}

template <bool kBounded>
NUMCONV_RARE int intByRuntime(const char *s, const char *end) {
  if constexpr (kBounded) {
    return onCopy(s, end, runtimeInt);
  } else {
    (void)end;
    return runtimeInt(s);
  }
}

template <bool kBounded>
double parseDoubleAt(const char *s, const char *end) {
  const char *p = s;
  bool negative = peek<kBounded>(p, end) == '-';
  if (negative) p++;
  char c = peek<kBounded>(p, end);
  // Leading white space, '+', inf, nan and text that is no number at all go
  // to the runtime; so does "0x", which strtod reads as hexadecimal.
  if (!isDigit(c)) {
    if (c != '.') return doubleByRuntime<kBounded>(s, end);
  } else if (c == '0') {
    char x = peek<kBounded>(p + 1, end);
    if (x == 'x' || x == 'X') return doubleByRuntime<kBounded>(s, end);
  }
  // The mantissa is exact while it has at most 19 digits (leading zeros
  // included); beyond that it is left to from_chars and not used here.
  uint64_t mantissa = 0;
  const char *first = p;
  while (isDigit(c)) {
    mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
    c = peek<kBounded>(++p, end);
  }
  ptrdiff_t digits = p - first;
  ptrdiff_t fractionDigits = 0;
  if (c == '.') {
    const char *fraction = ++p;
    c = peek<kBounded>(p, end);
    while (isDigit(c)) {
      mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
      c = peek<kBounded>(++p, end);
    }
    fractionDigits = p - fraction;
    digits += fractionDigits;
  }
  if (digits == 0) return doubleByRuntime<kBounded>(s, end);
  // An exponent counts only when a digit follows the e and its sign:
  // "1e", "1e+" and "1ex" end before the e.
  int exponent = 0;
  if (c == 'e' || c == 'E') {
    const char *q = p + 1;
    char d = peek<kBounded>(q, end);
    bool negativeExponent = false;
    if (d == '+' || d == '-') {
      negativeExponent = d == '-';
      d = peek<kBounded>(++q, end);
    }
    if (isDigit(d)) {
      while (isDigit(d)) {
        if (exponent < 100000) exponent = exponent * 10 + (d - '0');
        d = peek<kBounded>(++q, end);
      }
      if (negativeExponent) exponent = -exponent;
      p = q;
    }
  }
  if (digits <= kMaxMantissaDigits) {
    if (mantissa == 0) return negative ? -0.0 : 0.0;
    // Both operands are exact, so the one rounding of the multiplication
    // or division is the correct rounding of the decimal.
    ptrdiff_t power = exponent - fractionDigits;
    if (mantissa <= kMaxExactMantissa && power >= -kMaxExactPow10 && power <= kMaxExactPow10) {
      double value = static_cast<double>(mantissa);
      value = power < 0 ? value / kExactPow10[-power] : value * kExactPow10[power];
      return negative ? -value : value;
    }
  }
  // Long mantissas and large exponents: from_chars rounds exactly as
  // strtod does for the same decimal, but reports overflow and underflow
  // instead of giving strtod's value, so those go to the runtime.
  double value;
  std::from_chars_result r = std::from_chars(s, p, value);
  if (r.ec == std::errc() && r.ptr == p) return value;
  return doubleByRuntime<kBounded>(s, end);
}

template <bool kBounded>
int parseIntAt(const char *s, const char *end) {
  const char *p = s;
  bool negative = peek<kBounded>(p, end) == '-';
  if (negative) p++;
  char c = peek<kBounded>(p, end);
  // Numbers inside int's range only: beyond it the result is whatever the
  // runtime makes of its long, which the runtime itself gives.
  uint64_t value = 0;
  const char *first = p;
  while (isDigit(c)) {
    value = value * 10 + static_cast<unsigned>(c - '0');
    c = peek<kBounded>(++p, end);
  }
  ptrdiff_t digits = p - first;
  uint64_t limit = negative ? uint64_t(INT_MAX) + 1 : uint64_t(INT_MAX);
  if (digits > 0 && digits <= 10 && value <= limit) {
    return negative ? static_cast<int>(-static_cast<int64_t>(value)) : static_cast<int>(value);
  }
  return intByRuntime<kBounded>(s, end);
}

}  // namespace

namespace norvelio {

double parseDouble(const char *s) { return parseDoubleAt<false>(s, nullptr); }

double parseDouble(const char *begin, const char *end) { return parseDoubleAt<true>(begin, end); }

int parseInt(const char *s) { return parseIntAt<false>(s, nullptr); }

int parseInt(const char *begin, const char *end) { return parseIntAt<true>(begin, end); }

}  // namespace norvelio
