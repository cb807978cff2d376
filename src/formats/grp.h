// GRP: one gene set in a file, one gene per line.
//
// A line whose first byte is '#' is a comment.  Spaces and TABs around a
// gene are not part of it (editors and spreadsheets pad lines with them); a
// line that holds nothing else is blank and skipped.  A TAB between two
// texts is not a GRP line: the file holds more than one column, and the
// reader refuses it rather than take either part for the gene.  The set's
// name is not in the file (the R side takes it from the file's name).
//
// The loop: read(lines, sink) hands every line of lines.batches(parse,
// take) to grpLine(), and the genes of each batch to the sink, pointing
// into the batch's lines:
//   void start();                               before the first batch
//   void take(const TextSpan *genes, size_t n); each batch, in file order
//   void finish();                              after the last
// A line of two columns is a FormatError naming its line; the sink then
// sees no finish().
//
// No R here: the R routine, the kernel tests and the fuzz target drive the
// same loop with their own sinks.
#ifndef NORVELIO_FORMATS_GRP_H
#define NORVELIO_FORMATS_GRP_H

#include <cstddef>
#include <cstdint>
#include <vector>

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

namespace grp {

// The fault of a line of two columns, as FormatError.
[[noreturn]] void twoColumns(int64_t line);

template <typename Lines, typename Sink>
void read(Lines &lines, Sink &sink) {
  std::vector<TextSpan> genes;
  int64_t number = 0;
  sink.start();
  lines.batches(
      [&](char *line, size_t length) {
        number++;
        TextSpan gene;
        switch (grpLine(line, length, &gene)) {
          case GrpLine::kGene:
            genes.push_back(gene);
            break;
          case GrpLine::kSkip:
            break;
          case GrpLine::kColumns:
            twoColumns(number);
        }
      },
      [&] {
        sink.take(genes.data(), genes.size());
        genes.clear();
      });
  sink.finish();
}

}  // namespace grp
}  // namespace norvelio

#endif
