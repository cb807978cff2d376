#include "grp.h"

namespace norvelio {

namespace {
bool isPad(char c) { return c == ' ' || c == '\t'; }
}  // namespace

GrpLine grpLine(const char *line, size_t length, TextSpan *gene) {
  if (length > 0 && line[0] == '#') return GrpLine::kSkip;
  const char *begin = line;
  const char *end = line + length;
  while (begin < end && isPad(*begin)) begin++;
  while (end > begin && isPad(end[-1])) end--;
  if (begin == end) return GrpLine::kSkip;
  if (memchr(begin, '\t', static_cast<size_t>(end - begin)) != nullptr) return GrpLine::kColumns;
  *gene = {begin, static_cast<int>(end - begin)};
  return GrpLine::kGene;
}

}  // namespace norvelio
