// Formatted output into a Stringa, sized in advance by a length predictor
// so that the text is formatted once, straight into the Stringa's storage.

#include "norvelIO/format.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "norvelIO/log.h"
#include "text/format_internal.h"

namespace {

// Allowance of a numeric, pointer or floating conversion beyond its width
// or precision.
constexpr long long kDefLength = 18;
// strlen("(null)"), printed for a null %s.
constexpr long long kNullStringLength = 6;

Array *printBuffer = nullptr;

bool isConversion(char c) { return c != '\0' && strchr("pdinouxXeEfgGcCsS", c) != nullptr; }

bool isFloating(char c) { return c != '\0' && strchr("eEfgG", c) != nullptr; }

// The length modifier seen in a conversion specification; it decides the
// type in which the value argument is taken, so that the arguments after it
// are read from the right place.
enum Modifier { kNone, kShort, kLong, kLongLong, kLongDouble, kSize, kIntMax, kPtrDiff };

long long clampToInt(long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return v;
}

[[noreturn]] void unfinished(const char *format) {
  die("stringPrintf(): format string ends inside a conversion specification: %s", format);
}

void takeInteger(va_list &args, Modifier modifier) {
  switch (modifier) {
    case kLong: (void)va_arg(args, long); break;
    case kLongLong:
    case kLongDouble: (void)va_arg(args, long long); break;
    case kSize: (void)va_arg(args, size_t); break;
    case kIntMax: (void)va_arg(args, intmax_t); break;
    case kPtrDiff: (void)va_arg(args, ptrdiff_t); break;
    default: (void)va_arg(args, int); break;
  }
}

// Formats at index at of s (at = 0 replaces the text, at = length appends)
// and returns the number of bytes written.
int formatInto(Array *s, int at, const char *failure, const char *format, va_list args) {
  int n = norvelio::predictLength(format, args);
  *static_cast<char *>(uArray(s, at + n + 1)) = '\0';
  int r = vsnprintf(s->data + at, static_cast<size_t>(n) + 1, format, args);
  if (r > n || r < 0) {
    // s stays a proper Stringa: the text before at.
    s->data[at] = '\0';
    s->count = at + 1;
    die("%s", failure);
  }
  s->count = at + r + 1;
  return r;
}

const char kPrintfFailure[] =
    "stringPrintf(): result length prediction failed. Memory corrupted. Abort for safety. "
    "Possible cause: %f specified and printed representation of numeric value requires more "
    "then deflength = 18 bytes. Possible fix: use %g as format string.";

}  // namespace

namespace norvelio {

int predictLength(const char *format, va_list argsIn) {
  va_list args;
  va_copy(args, argsIn);
  long long total = 0;
  const char *p = format;
  while (*p != '\0') {
    total++;
    if (*p++ != '%') continue;
    if (*p == '%') {
      total++;
      p++;
      continue;
    }
    // A conversion specification: scan to its conversion letter.
    long long width = 0, precision = 0;
    int stars = 0;
    bool dotSeen = false;
    Modifier modifier = kNone;
    for (;;) {
      if (*p == '\0') unfinished(format);
      char *end;
      long number = strtol(p, &end, 10);
      if (end != p) {
        (dotSeen ? precision : width) = clampToInt(number);
        p = end;
      }
      // Also right behind a number: in "%0*d" the '0' is a flag that strtol
      // reads as a number, and the star still takes an argument.
      if (*p == '*') stars++;
      if (*p == 'l' || *p == 'L' || *p == 'h') {
        modifier = *p == 'l' ? kLong : *p == 'L' ? kLongDouble : kShort;
        p++;
        if (*p == 'l') {
          modifier = kLongLong;
          p++;
        }
      }
      if (*p == '\0') unfinished(format);
      if (isConversion(*p)) break;
      switch (*p) {
        case '.': dotSeen = true; break;
        case '$': warn("stringPrintf(): argument position manipulation not supported"); break;
        case 'q': modifier = kLongLong; break;
        case 'z': modifier = kSize; break;
        case 'j': modifier = kIntMax; break;
        case 't': modifier = kPtrDiff; break;
        default: break;
      }
      p++;
    }
    const char letter = *p++;
    if (stars > 2) die("stringPrintf(): cannot handle format string %s", format);
    // The star arguments come first, in the order width, precision.
    const bool floating = isFloating(letter);
    if (stars == 1) {
      int value = va_arg(args, int);
      (dotSeen ? precision : width) = floating ? 0 : value;
    } else if (stars == 2) {
      int starWidth = va_arg(args, int);
      width = floating ? 0 : starWidth;
      precision = va_arg(args, int);
    }
    long long allowance;
    switch (letter) {
      case 's':
        if (modifier == kLong) die("stringPrintf(): wide character strings not handled");
        {
          const char *text = va_arg(args, const char *);
          if (precision > 0) {
            allowance = width > precision ? width : precision;
          } else {
            long long length = text != nullptr ? static_cast<long long>(strlen(text))
                                               : kNullStringLength;
            allowance = width > length ? width : length;
          }
        }
        break;
      case 'c':
        if (modifier == kLong) die("stringPrintf(): wide characters not handled");
        (void)va_arg(args, int);
        allowance = 1;
        break;
      case 'S': die("stringPrintf(): wide character strings not handled");
      case 'C': die("stringPrintf(): wide characters not handled");
      default:
        if (floating) {
          if (modifier == kLongDouble)
            (void)va_arg(args, long double);
          else
            (void)va_arg(args, double);
        } else if (letter == 'p' || letter == 'n') {
          (void)va_arg(args, void *);
        } else {
          takeInteger(args, modifier);
        }
        // Star arguments can make both width and precision negative; the
        // allowance never goes below the 18 bytes, or the prediction (and
        // the formatter's size after it) would turn negative.
        allowance = (width > precision ? width : precision);
        if (allowance < 0) allowance = 0;
        allowance += kDefLength;
        break;
    }
    total += allowance + 1;
  }
  va_end(args);
  // The Stringa needs room for the text and two more bytes.
  if (total > INT_MAX - 2) die("stringPrintf(): predicted length too large for format string %s", format);
  return static_cast<int>(total);
}

}  // namespace norvelio

int stringPrintf(Array *s, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int r = formatInto(s, 0, kPrintfFailure, format, args);
  va_end(args);
  return r;
}

int stringAppendf(Array *s, const char *format, ...) {
  // An Array of bytes without any element holds the empty text.
  int length = s->count > 0 ? s->count - 1 : 0;
  va_list args;
  va_start(args, format);
  int r = formatInto(s, length, "stringAppendf(): oops", format, args);
  va_end(args);
  return r;
}

const char *stringPrintBuf(const char *format, ...) {
  if (printBuffer == nullptr) {
    printBuffer = uArrayCreate(100, 1);
    *static_cast<char *>(uArray(printBuffer, 0)) = '\0';
  }
  va_list args;
  va_start(args, format);
  formatInto(printBuffer, 0, "stringPrintBuf(): oops", format, args);
  va_end(args);
  return printBuffer->data;
}
