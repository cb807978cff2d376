/*
 * Splits a CHIP line into its first three fields and its field count, and throws the two errors
 * for a header or data line of the wrong width.
 */
#include "chip.h"

#include <cstdio>

namespace norvelio {
namespace chip {

const char *const kColumnNames[kKept] = {"ProbeSetID", "GeneSymbol", "GeneTitle"};

int keptFields(char *line, size_t length, TextSpan kept[kKept]) {
  FieldCursor fields(line, length);
  int n = 0;
  for (; !fields.done(); n++) {
    TextSpan field = fields.next();
    // Counting goes on past the third field because read compares the whole count with the
    // header's: a line of 5 fields returns 5.
    if (n < kKept) kept[n] = field;
  }
  for (int i = n; i < kKept; i++) kept[i] = {line + length, 0};
  return n;
}

// The header is line 1, also when the file has none.
void tooFewColumns() { throw FormatError("CHIP file must contain at least 3 columns\n", 1); }

void wrongColumns(int lineNumber, int fields, int headerFields) {
  char text[128];
  snprintf(text, sizeof text, "Line %d has %d columns, while the first line has %d. Exist", lineNumber,
           fields, headerFields);
  throw FormatError(text, lineNumber);
}

}  // namespace chip
}  // namespace norvelio
