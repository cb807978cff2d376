// Feeding a reader of the formats layer as the line source would: each
// line without its line end, NUL-terminated.
#ifndef NORVELIO_TEST_FORMATS_SUPPORT_H
#define NORVELIO_TEST_FORMATS_SUPPORT_H

#include <string>

#include "formats/rules.h"

// Feeds text line by line ('\n' ends a line; the last needs none) and
// finishes; returns the FormatError's text, or "" when there was none.
template <typename Reader>
std::string feed(Reader &reader, const std::string &text) {
  try {
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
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
