// In the test binary die always throws, so tests can catch it.
#include "diagnostics/abandon.h"

namespace norvelio {
void abandonOutsideRoutine(const char *text) { throw Abandoned(text); }
}  // namespace norvelio
