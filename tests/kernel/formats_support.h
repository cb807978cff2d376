// Feeding a reader of the formats layer as the line source would: each
// line without its line end, NUL-terminated.
#ifndef NORVELIO_TEST_FORMATS_SUPPORT_H
#define NORVELIO_TEST_FORMATS_SUPPORT_H

#include <algorithm>
#include <string>
#include <vector>

#include "formats/rules.h"

// Feeds text line by line ('\n' ends a line; the last needs none) and
// finishes; returns the FormatError's text, or "" when there was none.
// With dropNuls, NUL bytes leave each line first, as the readers' line
// source takes them out.
template <typename Reader>
std::string feed(Reader &reader, const std::string &text, bool dropNuls = false) {
  try {
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (dropNuls) line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
      reader.line(line.c_str(), line.size());
      at = end + 1;
    }
    reader.finish();
  } catch (const norvelio::FormatError &e) {
    return e.what();
  }
  return "";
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
