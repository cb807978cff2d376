#include "fields.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "text/numconv.h"

namespace norvelio {

void formatError(int64_t line, const char *format, ...) {
  char text[2048];
  int at = snprintf(text, sizeof text, "line %lld: ", static_cast<long long>(line));
  va_list args;
  va_start(args, format);
  vsnprintf(text + at, sizeof text - static_cast<size_t>(at), format, args);
  va_end(args);
  throw FormatError(text);
}

namespace {
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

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
    if (p == end) break;
    const char *start = p;
    while (p < end && !isBlank(*p)) p++;
    fields->push_back({start, static_cast<size_t>(p - start)});
  }
}

FieldValue numberField(const char *p, size_t n, double *value) {
  Span s = trimmed(p, n);
  if (s.length == 0 || (s.length == 2 && s.text[0] == 'N' && s.text[1] == 'A')) return FieldValue::kMissing;
  const char *end = s.text + s.length;
  const char *stop;
  // The plain decimals that fill real files are converted here, exactly;
  // any other spelling is the runtime's, which reads the same digits to the
  // same double.
  if (parseDecimalPrefix(s.text, value, &stop)) return stop == end ? FieldValue::kNumber : FieldValue::kNotNumber;
  // A plain decimal the fast path leaves (a long mantissa, a far
  // exponent) is converted exactly by from_chars, as numconv converts it;
  // what it cannot take ("+2", "0x1p4", a value beyond the range of a
  // double) goes to the runtime, which reads it as atof would.
  std::from_chars_result r = std::from_chars(s.text, end, *value);
  if (r.ec == std::errc() && r.ptr == end) return FieldValue::kNumber;
  // strtod skips leading white space of its own (a line feed, say), which
  // the trim above has not allowed.
  if (static_cast<unsigned char>(s.text[0]) <= ' ') return FieldValue::kNotNumber;
  char *after;
  double v = strtod(s.text, &after);
  if (after != end) return FieldValue::kNotNumber;
  *value = v;
  return FieldValue::kNumber;
}

}  // namespace norvelio
