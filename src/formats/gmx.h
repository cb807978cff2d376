// GMX: gene sets in columns.  Line 1 holds the sets' names, line 2 their
// descriptions, and every line below one gene of each set, in the set's
// column; a set shorter than the longest has empty cells below its last
// gene.  Every TAB ends a cell.
//
// The rules, for a reader that never shifts a gene into another set:
// - the name row ends at its last non-empty cell (spreadsheets pad rows
//   with TABs); an empty cell before that is a set without a name, refused;
//   a name row with no name at all is refused;
// - a row below may be shorter than the name row (the missing cells are
//   empty) or longer when the cells beyond the named columns are empty; a
//   text beyond the named columns belongs to no set and is refused;
// - in the gene rows an empty cell is padding, never a gene; a line that is
//   only empty cells (a blank line) adds nothing.
// Cells are taken in place: their spans point into the line.
//
// The loop: read(lines, sink) takes the names from the first line and the
// descriptions from the second that lines.batches(parse, take) hands out,
// and hands the genes of each batch to the sink, each with its set's
// column (from 0), pointing into the batch's lines:
//   void start();          before the first batch
//   void take(const TextSpan *genes, const int *columns, size_t n);
//                          each batch, in file order (row by row)
//   void finish(const std::vector<std::string> &names,
//               const std::vector<std::string> &descriptions);
//                          after the last, one of each per set
// A fault is a FormatError naming its line; the sink then sees no
// finish().
//
// No R here: the R routine, the kernel tests and the fuzz target drive the
// same loop with their own sinks.
#ifndef NORVELIO_FORMATS_GMX_H
#define NORVELIO_FORMATS_GMX_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fields.h"
#include "rules.h"

namespace norvelio {

enum class GmxProblem {
  kNone,
  kNoNames,      // the name row has no non-empty cell
  kEmptyName,    // an empty cell before the last name (column says which)
  kBeyondNames,  // a text in a column with no name (column says which)
};

struct GmxFault {
  GmxProblem problem = GmxProblem::kNone;
  int column = 0;  // 1-based
  TextSpan cell{"", 0};  // kBeyondNames: the text found there
  explicit operator bool() const { return problem != GmxProblem::kNone; }
};

// What keeps a cell from reading back as itself: a TAB or line end in any
// cell (kSeparator); an empty name or gene, which the reader takes for a
// set without a name or for padding (kEmpty).  A description may be empty.
TextFault gmxNameFault(const char *text, size_t length);
TextFault gmxDescriptionFault(const char *text, size_t length);
TextFault gmxGeneFault(const char *text, size_t length);

// The name row: *names receives the names, one per set.
GmxFault gmxNames(char *line, size_t length, std::vector<TextSpan> *names);

// A row below the names: *cells receives exactly `columns` cells, the
// missing ones empty.
GmxFault gmxCells(char *line, size_t length, int columns, std::vector<TextSpan> *cells);

namespace gmx {

// A fault of line `line` of a file of `columns` named sets, as FormatError;
// nothing when there is none.
void refuse(const GmxFault &fault, int64_t line, int columns);

template <typename Lines, typename Sink>
void read(Lines &lines, Sink &sink) {
  std::vector<std::string> names, descriptions;
  std::vector<TextSpan> cells;
  std::vector<TextSpan> genes;  // of the batch, and their columns
  std::vector<int> columnOf;
  int64_t number = 0;
  int columns = 0;
  sink.start();
  lines.batches(
      [&](char *line, size_t length) {
        number++;
        if (number == 1) {
          refuse(gmxNames(line, length, &cells), number, columns);
          columns = static_cast<int>(cells.size());
          for (const TextSpan &c : cells) names.emplace_back(c.text, static_cast<size_t>(c.length));
          descriptions.assign(names.size(), std::string());
          return;
        }
        refuse(gmxCells(line, length, columns, &cells), number, columns);
        for (int c = 0; c < columns; c++) {
          const TextSpan &cell = cells[static_cast<size_t>(c)];
          if (number == 2) {
            descriptions[static_cast<size_t>(c)].assign(cell.text, static_cast<size_t>(cell.length));
          } else if (cell.length > 0) {  // an empty cell is padding
            genes.push_back(cell);
            columnOf.push_back(c);
          }
        }
      },
      [&] {
        sink.take(genes.data(), columnOf.data(), genes.size());
        genes.clear();
        columnOf.clear();
      });
  sink.finish(names, descriptions);
}

}  // namespace gmx
}  // namespace norvelio

#endif
