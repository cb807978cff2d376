/*
 * Tells a gene line from one to skip or refuse, and tests whether a gene's text would read back
 * unchanged from a line of its own; grp::read() turns kColumns into the error raised here.
 */
#include "grp.h"

namespace norvelio {

namespace {
bool isPad(char c) { return c == ' ' || c == '\t'; }
}  // namespace

TextFault grpGeneFault(const char *text, size_t length) {
  if (length == 0) return TextFault::kEmpty;
  if (holdsAny(text, length, "\t\r\n")) return TextFault::kSeparator;
  if (grpComment(text, length)) return TextFault::kComment;
  if (isPad(text[0]) || isPad(text[length - 1])) return TextFault::kSpaces;
  return TextFault::kNone;
}

GrpLine grpLine(const char *line, size_t length, TextSpan *gene) {
  if (grpComment(line, length)) return GrpLine::kSkip;
  const char *begin = line;
  const char *end = line + length;
  while (begin < end && isPad(*begin)) begin++;
  while (end > begin && isPad(end[-1])) end--;
  if (begin == end) return GrpLine::kSkip;
  // Both ends are trimmed by now, so "A\t" passes as gene A, while "A\tB" still has its TAB.
  if (memchr(begin, '\t', static_cast<size_t>(end - begin)) != nullptr) return GrpLine::kColumns;
  *gene = {begin, static_cast<int>(end - begin)};
  return GrpLine::kGene;
}

namespace grp {

void twoColumns(int64_t line) {
  formatError(line, "a TAB between two texts; a GRP file holds one gene per line");
}

}  // namespace grp

}  // namespace norvelio
