// The GMT line: one rule for the reader and the writer.
//
// A line holds one gene set: its name, its description and its genes, in
// that order.  Runs of TABs separate the fields, and TABs at either end of
// the line are ignored, so that no field is empty; the one exception is a
// line that begins with the name followed at once by two TABs, whose
// description is empty ("name\t\tgene", or "name\t\t" for a set without
// genes).  A line of fewer than two fields holds no set.  LF, CR LF and a
// lone CR end lines, and a UTF-8 byte-order mark at the start of the file
// is not part of it.
//
// What the rule means for the writer, so that every set written reads back
// as the same set: no field may hold a TAB, LF or CR; the name and every
// gene must be non-empty; the first set's name must not begin with a
// byte-order mark (UTF-8's, which readers drop, or UTF-16's, by which
// they take the file for UTF-16: formats/rules.h).  A description may be empty: it is written as nothing
// between two TABs, and a set with an empty description and no genes ends
// its line with that second TAB.
//
// No R here: the reader, the writer's check and the writer share this, as
// do the tests and the fuzz targets, directly.
#ifndef NORVELIO_FORMATS_GMT_H
#define NORVELIO_FORMATS_GMT_H

#include <cstddef>
#include <cstring>

namespace norvelio {
namespace gmt {

struct Field {
  const char *text;
  size_t length;
};

// --- Reading -----------------------------------------------------------------

// The set on a line (without its line end): add(Field) is called for the
// name, the description and each gene, in order, the fields pointing into
// line.  Returns the number of fields given: 0 when the line holds no set
// (add is then not called), else at least 2.
template <typename Add>
int splitLine(const char *line, size_t length, Add &&add) {
  const char *end = line + length;
  const char *p = line;
  while (p < end && *p == '\t') p++;
  if (p == end) return 0;
  const char *nameEnd = static_cast<const char *>(memchr(p, '\t', static_cast<size_t>(end - p)));
  if (nameEnd == nullptr) return 0;
  Field name = {p, static_cast<size_t>(nameEnd - p)};
  const bool emptyDescription = p == line && nameEnd + 1 < end && nameEnd[1] == '\t';
  p = nameEnd;
  int n = 1;
  if (emptyDescription) {
    add(name);
    add(Field{nameEnd + 1, 0});  // between its two TABs
    n = 2;
  }
  for (;;) {
    while (p < end && *p == '\t') p++;
    if (p == end) break;
    const char *tab = static_cast<const char *>(memchr(p, '\t', static_cast<size_t>(end - p)));
    const char *fieldEnd = tab != nullptr ? tab : end;
    if (n == 1) add(name);
    add(Field{p, static_cast<size_t>(fieldEnd - p)});
    n++;
    p = fieldEnd;
  }
  return n >= 2 ? n : 0;
}

// --- Writing -----------------------------------------------------------------

enum class Fault { kNone, kEmpty, kTab, kLineFeed, kCarriageReturn, kByteOrderMark, kUtf16Mark };

// The words of a message after "its name", "gene 3 of set 2 ...": "is
// empty", "contains a TAB", ...
const char *faultText(Fault fault);

// True for the bytes no field can hold.
inline bool breaksField(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// What keeps a field from reading back as itself (kNone when nothing).
Fault nameFault(Field name, bool firstSet);
Fault descriptionFault(Field description);
Fault geneFault(Field gene);

// True when the line of a set ends with the TAB that marks its empty
// description (after "name\t"): a set with neither a description nor genes.
inline bool endsWithTab(size_t descriptionLength, size_t geneCount) {
  return descriptionLength == 0 && geneCount == 0;
}

}  // namespace gmt
}  // namespace norvelio

#endif
