// GRP: one gene set in a file, one gene per line.
//
// A line whose first byte is '#' is a comment.  Spaces and TABs around a
// gene are not part of it (editors and spreadsheets pad lines with them); a
// line that holds nothing else is blank and skipped.  A TAB between two
// texts is not a GRP line: the file holds more than one column, and the
// reader refuses it rather than take either part for the gene.  The set's
// name is not in the file (the R side takes it from the file's name).
#ifndef NORVELIO_FORMATS_GRP_H
#define NORVELIO_FORMATS_GRP_H

#include <cstddef>

#include "fields.h"
#include "rules.h"

namespace norvelio {

enum class GrpLine {
  kGene,     // *gene holds it
  kSkip,     // a comment or a blank line
  kColumns,  // a TAB between two texts
};

// A line whose first byte is '#' is a comment.
inline bool grpComment(const char *line, size_t length) { return length > 0 && line[0] == '#'; }

// What keeps a gene from reading back as itself on a line of its own:
// nothing at all (kEmpty); a TAB or line end (kSeparator); a '#' first, a
// comment (kComment); spaces or TABs around it (kSpaces).
TextFault grpGeneFault(const char *text, size_t length);

// What one line (without its line end) holds.
GrpLine grpLine(const char *line, size_t length, TextSpan *gene);

}  // namespace norvelio

#endif
