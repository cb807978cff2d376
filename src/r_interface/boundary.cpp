#include "boundary.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace norvelio {

namespace {
// One saved message at a time: routines do not nest.
char savedError[8192];
}  // namespace

RoutineError::RoutineError(const char *text) {
  std::strncpy(text_, text, sizeof text_ - 1);
  text_[sizeof text_ - 1] = '\0';
}

void fail(const char *format, ...) {
  char text[8192];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  throw RoutineError(text);
}

void saveError(const char *text) noexcept {
  std::strncpy(savedError, text, sizeof savedError - 1);
  savedError[sizeof savedError - 1] = '\0';
}

void raiseSavedError() { Rf_error("%s", savedError); }

// die called from native code outside any routine: an ordinary R error.
void abandonOutsideRoutine(const char *text) { Rf_error("%s", text); }

}  // namespace norvelio
