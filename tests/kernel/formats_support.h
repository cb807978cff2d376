// Feeding a reader of the formats layer as the line source would: each
// line without its line end, NUL-terminated.
#ifndef NORVELIO_TEST_FORMATS_SUPPORT_H
#define NORVELIO_TEST_FORMATS_SUPPORT_H

#include <algorithm>
#include <string>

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

#endif
