/*
 * Turns a fault into an exception that carries its line, and examines texts given as pointer and
 * length without copying them, so a returned Span is good only while the caller's buffer is.
 */
#include "rules.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace norvelio {

void formatError(int64_t line, const char *format, ...) {
  char text[2048];
  int at = snprintf(text, sizeof text, "line %lld: ", static_cast<long long>(line));
  va_list args;
  va_start(args, format);
  // The prefix takes at most 27 characters, so the size left cannot wrap; a longer message is cut
  // to fit.
  vsnprintf(text + at, sizeof text - static_cast<size_t>(at), format, args);
  va_end(args);
  throw FormatError(text, line);
}

namespace {
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

bool holdsAny(const char *p, size_t n, const char *bytes) {
  // strchr also matches the terminator of bytes, so without the first test a NUL in the text would
  // count as found.
  for (size_t i = 0; i < n; i++)
    if (p[i] != '\0' && strchr(bytes, p[i]) != nullptr) return true;
  return false;
}

ByteOrderMark byteOrderMarkOf(const char *p, size_t n) {
  if (n >= 3 && memcmp(p, "\xEF\xBB\xBF", 3) == 0) return ByteOrderMark::kUtf8;
  if (n >= 2 && (memcmp(p, "\xFF\xFE", 2) == 0 || memcmp(p, "\xFE\xFF", 2) == 0))
    return ByteOrderMark::kUtf16;
  return ByteOrderMark::kNone;
}

TextFault fileStartFault(const char *p, size_t n) {
  return byteOrderMarkOf(p, n) == ByteOrderMark::kNone ? TextFault::kNone : TextFault::kByteOrderMark;
}

Span trimmed(const char *p, size_t n) {
  while (n > 0 && isBlank(*p)) p++, n--;
  while (n > 0 && isBlank(p[n - 1])) n--;
  return {p, n};
}

void splitBlanks(const char *p, size_t n, std::vector<Span> *fields) {
  fields->clear();
  const char *end = p + n;
  while (p < end) {
    while (p < end && isBlank(*p)) p++;
    // Trailing blanks end here; otherwise they would add an empty field.
    if (p == end) break;
    const char *start = p;
    while (p < end && !isBlank(*p)) p++;
    fields->push_back({start, static_cast<size_t>(p - start)});
  }
}

}  // namespace norvelio
