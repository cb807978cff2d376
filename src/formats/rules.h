// What the GSEA text formats share: a format error that names its line,
// the first case of a kind of fault kept for a report, and blank-separated
// fields.  A value field follows the readers' number rule (readDoubleField,
// text/numconv.h).
//
// Internal to the module; no R header.  The readers here learn their input
// one line at a time and keep what they need in plain containers, so that
// the R interface, the kernel tests and the fuzzers drive them alike.
#ifndef NORVELIO_FORMATS_RULES_H
#define NORVELIO_FORMATS_RULES_H

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "norvelIO/common.h"

namespace norvelio {

// A fault of the input, said in the file's terms ("line 3: ..."), and the
// number of the line it is on (from 1, as the text counts lines; 0 when it
// is on none, as in an empty file), which the R condition carries beside
// the message; the caller adds the file's name.
class FormatError : public std::exception {
 public:
  explicit FormatError(std::string text, int64_t line = 0) : text_(std::move(text)), line_(line) {}
  const char *what() const noexcept override { return text_.c_str(); }
  int64_t line() const noexcept { return line_; }

 private:
  std::string text_;
  int64_t line_;
};

// Throws FormatError on that line, with "line N: " and the formatted text.
[[noreturn]] void formatError(int64_t line, const char *format, ...) NORVELIO_PRINTF(2, 3);

// How many times a kind of fault was met, and the first time: its line and
// the text it concerns.
struct Tally {
  int64_t count = 0;
  int64_t line = 0;
  std::string text;
  void add(int64_t atLine, const char *p, size_t n) {
    if (count++ == 0) {
      line = atLine;
      text.assign(p, n);
    }
  }
};

// A text inside a line.
struct Span {
  const char *text;
  size_t length;
};

// What keeps a text a writer is given from reading back as itself in its
// place on a line: nothing (kNone); it is empty where the reader takes an
// empty field for none; it holds a byte that separates fields there or
// ends the line; it begins a comment; it has blanks around it, which the
// reader drops; it begins with a byte-order mark, which readers take at
// the start of a file for the mark of its encoding.  Each format says which
// its fields can have.
enum class TextFault { kNone, kEmpty, kSeparator, kComment, kSpaces, kByteOrderMark };

// The byte-order mark a text begins with, as the readers take it at the
// start of a file: UTF-8's (EF BB BF), which they drop, or UTF-16's (FF FE,
// FE FF; FF FE also begins UTF-32's), by which they decode the file as
// UTF-16 (or refuse it as UTF-32).  The first text of a file must begin
// with none, or it reads back as another text or not at all.
enum class ByteOrderMark { kNone, kUtf8, kUtf16 };
ByteOrderMark byteOrderMarkOf(const char *p, size_t n);

// kByteOrderMark for a text that begins with any of them, else kNone: the
// rule of the first text of a file.
TextFault fileStartFault(const char *p, size_t n);

// Whether any of the n bytes at p is one of those in `bytes`.
bool holdsAny(const char *p, size_t n, const char *bytes);

// Spaces and TABs at either end of a span dropped.
Span trimmed(const char *p, size_t n);

// The fields of a line separated by runs of spaces and TABs (none at the
// ends), appended to *fields after clearing it.
void splitBlanks(const char *p, size_t n, std::vector<Span> *fields);


}  // namespace norvelio

#endif
