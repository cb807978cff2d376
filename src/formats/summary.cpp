#include "summary.h"

#include <algorithm>

namespace norvelio {

double medianOf(double *x, size_t n) {
  size_t half = n / 2;
  std::nth_element(x, x + half, x + n);
  if (n % 2 == 1) return x[half];
  // The mean of the middle two, as R's mean takes it.
  double pair[2] = {*std::max_element(x, x + half), x[half]};
  return meanOf(pair, 2);
}

}  // namespace norvelio
