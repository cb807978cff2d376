// Drives a reader of the formats layer over the lines of its input, through
// the one driver: its format errors come back as routine errors naming the
// file ("<kind> file '<name>', line N: ...").
#ifndef NORVELIO_R_FORMAT_READER_H
#define NORVELIO_R_FORMAT_READER_H

#include "../formats/rules.h"
#include "boundary.h"
#include "input.h"
#include "reader.h"

namespace norvelio {

// reader.line(text, length) for every line, then reader.finish().
// file is the reader's `file` argument as R/input.R resolved it.
template <typename Reader>
void readFormat(const char *kind, SEXP file, Reader &reader) {
  InputLines lines(openInput(file, "file"));
  try {
    lines.batches([&](char *line, size_t length) { reader.line(line, length); }, [] {});
    reader.finish();
  } catch (const FormatError &e) {
    // Damage in a compressed file reads as a format fault before the
    // decoder's check fails: that failure is the one reported.
    lines.settle();
    fail("%s file '%s', %s", kind, inputName(file, "file").c_str(), e.what());
  }
}

// A text of the formats layer as an R string (a CHARSXP); runs in rcall().
inline SEXP charsxp(const char *text, size_t length) {
  return Rf_mkCharLenCE(text, static_cast<int>(length), CE_NATIVE);
}

}  // namespace norvelio

#endif
