/*
 * Stands in for three of R's console functions, so that what the kernel prints collects in two
 * process-wide strings that tests read by reference and empty between cases.
 */
#include "console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {
std::string errText, outText;

void append(std::string &to, const char *format, va_list args) {
  va_list copy;
  // Measuring uses up the list it is given, so it runs on a copy and args stays fresh for the real
  // write.
  va_copy(copy, args);
  int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return;
  // The extra byte takes the NUL that vsnprintf writes; resize drops it again.
  std::string piece(static_cast<size_t>(n) + 1, '\0');
  vsnprintf(&piece[0], piece.size(), format, args);
  piece.resize(static_cast<size_t>(n));
  to += piece;
}
}  // namespace

namespace testsupport {
const std::string &errConsole() { return errText; }
const std::string &outConsole() { return outText; }
void clearConsoles() {
  errText.clear();
  outText.clear();
}
}  // namespace testsupport

extern "C" {
void Rprintf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  append(outText, format, args);
  va_end(args);
}
void REprintf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  append(errText, format, args);
  va_end(args);
}
void REvprintf(const char *format, va_list args) { append(errText, format, args); }
}
