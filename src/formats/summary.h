// Summaries of a few doubles computed as R computes them, so that a
// combined value equals what R code gives for the same numbers: sums in
// long double, a mean with R's second pass over the residuals, a median as
// the middle value or the mean of the middle two.  NaN values are the
// caller's to leave out.
#ifndef NORVELIO_FORMATS_SUMMARY_H
#define NORVELIO_FORMATS_SUMMARY_H

#include <cfloat>
#include <cmath>
#include <cstddef>

namespace norvelio {

inline double sumOf(const double *x, size_t n) {
  long double s = 0.0;
  for (size_t i = 0; i < n; i++) s += x[i];
  if (s > DBL_MAX) return HUGE_VAL;
  if (s < -DBL_MAX) return -HUGE_VAL;
  return static_cast<double>(s);
}

inline double meanOf(const double *x, size_t n) {
  long double s = 0.0;
  for (size_t i = 0; i < n; i++) s += x[i];
  s /= static_cast<long double>(n);
  if (std::isfinite(static_cast<double>(s))) {
    long double t = 0.0;
    for (size_t i = 0; i < n; i++) t += x[i] - s;
    s += t / static_cast<long double>(n);
  }
  return static_cast<double>(s);
}

// The median of x[0..n), n >= 1; x is reordered.
double medianOf(double *x, size_t n);

}  // namespace norvelio

#endif
