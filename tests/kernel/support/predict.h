// The length predictor of the formatted output, called with arguments
// written as a printf call's.
#ifndef NORVELIO_TEST_PREDICT_H
#define NORVELIO_TEST_PREDICT_H

#include <cstdarg>

#include "text/format_internal.h"

namespace testsupport {

inline int predict(const char *format, ...) {
  va_list args;
  va_start(args, format);
  int n = norvelio::predictLength(format, args);
  va_end(args);
  return n;
}

}  // namespace testsupport

#endif
