// Doubles as text that reads back to the same bits: the one formatter of
// the writers.
#ifndef NORVELIO_R_DOUBLE_TEXT_H
#define NORVELIO_R_DOUBLE_TEXT_H

#include <Rinternals.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace norvelio {

// Room for a separator and any one number: the longest of the shortest
// texts of a double, "-2.2250738585072014e-308", has 24 bytes.
constexpr size_t kNumberRoom = 32;

// A double as the readers read it back: NA (R's NaN with its own payload)
// as NA, any other NaN as NaN, the infinities as Inf and -Inf, every other
// value as the shortest decimal that converts back to its bits ("-0" for
// negative zero, subnormals exact).  at has kNumberRoom bytes.
inline char *putDouble(char *at, double v) {
  if (!std::isfinite(v)) {
    const char *text = std::isnan(v) ? (R_IsNA(v) ? "NA" : "NaN") : v > 0 ? "Inf" : "-Inf";
    size_t n = strlen(text);
    memcpy(at, text, n);
    return at + n;
  }
  return std::to_chars(at, at + kNumberRoom, v).ptr;
}

}  // namespace norvelio

#endif
