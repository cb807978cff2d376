// Feeding a reader of the formats layer as the line source would: each
// line without its line end, NUL-terminated.
#ifndef NORVELIO_TEST_FORMATS_SUPPORT_H
#define NORVELIO_TEST_FORMATS_SUPPORT_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/rules.h"

// The lines of a text as a room's reading loop takes them (read(lines,
// sink) in chip.h, varnex.h, cls.h, rnk.h, grp.h, gmx.h; GctReader in
// gct.h): next() for the lines
// before the batches, then batchesAhead(parse, take) for the rest, in
// batches of `batch` lines filling slots 0 and 1 in turn, each line a
// writable copy that lives until its batch was taken; or batches(parse,
// flush), flush() after each batch, with lineNumber() the number of the
// line last handed out.  '\n' ends a line; with dropNuls, NUL bytes leave
// each line first, as the readers' line source takes them out.
class TextLines {
 public:
  static constexpr int kAheadLines = 4;

  explicit TextLines(const std::string &text, bool dropNuls = false, int batch = kAheadLines)
      : batch_(batch) {
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (dropNuls) line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
      lines_.push_back(line);
      at = end + 1;
    }
  }

  char *next(size_t *length) {
    if (at_ == lines_.size()) return nullptr;
    std::string &line = lines_[at_++];
    *length = line.size();
    return &line[0];
  }

  int lineNumber() const { return static_cast<int>(at_); }

  template <typename Parse, typename Flush>
  void batches(Parse &&parse, Flush &&flush) {
    while (at_ < lines_.size()) {
      for (int n = 0; n < batch_ && at_ < lines_.size(); n++) {
        std::string &line = lines_[at_++];
        parse(&line[0], line.size());
      }
      flush();
    }
  }

  template <typename Parse, typename Take>
  void batchesAhead(Parse &&parse, Take &&take) {
    for (int slot = 0; at_ < lines_.size(); slot = 1 - slot) {
      for (int n = 0; n < batch_ && at_ < lines_.size(); n++) {
        std::string &line = lines_[at_++];
        parse(&line[0], line.size(), slot);
      }
      take(slot);
    }
  }

 private:
  std::vector<std::string> lines_;
  size_t at_ = 0;
  const int batch_;
};

// Drives a room's reading loop over text ('\n' ends a line; the last needs
// none): read(lines) with lines a TextLines.  Returns the FormatError's
// text, or "" when there was none; *line is the FormatError's line (0 when
// none).  With dropNuls, NUL bytes leave each line first, as the readers'
// line source takes them out.
template <typename Read>
std::string readText(const std::string &text, Read &&read, bool dropNuls = false, int64_t *line = nullptr) {
  TextLines lines(text, dropNuls);
  if (line != nullptr) *line = 0;
  try {
    read(lines);
  } catch (const norvelio::FormatError &e) {
    if (line != nullptr) *line = e.line();
    return e.what();
  }
  return "";
}

// A sink that keeps the parser a room's loop hands it finished (CLS,
// RNK): a copy of it in *into, and how many times it was given.
template <typename Parser>
struct KeepFinished {
  Parser *into;
  int finishes = 0;
  void finish(const Parser &p) {
    *into = p;
    finishes++;
  }
};

// The line a fault's text names at its start ("line 12: ..."), or 0.
inline int64_t lineNamed(const std::string &fault) {
  long long n = 0;
  return sscanf(fault.c_str(), "line %lld: ", &n) == 1 ? n : 0;
}

// Texts a writer may be given for one field, for the checks that it
// refuses exactly those its format's reader would not give back.
inline const std::vector<std::string> &writerTexts() {
  static const std::vector<std::string> texts = {
      "TP53", "a b", "", " ", "  ", "#a", " #a", "a#", "#", " a", "a ", "\ta", "a\t", "a\tb",
      "\t", "a\nb", "a\rb", "a\r", "\xb5M", "\xef\xbb\xbf" "a"};
  return texts;
}

// The text as the line source splits it: a CR ends a line as LF does.
inline std::string crAsLineEnd(std::string text) {
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

// The lines of a text, CR and LF ending them.
inline std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines;
  std::string rest = crAsLineEnd(text);
  for (size_t at = 0;;) {
    size_t end = rest.find('\n', at);
    lines.push_back(rest.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return lines;
    at = end + 1;
  }
}

#endif
