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
#ifndef NORVELIO_FORMATS_GMX_H
#define NORVELIO_FORMATS_GMX_H

#include <cstddef>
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

}  // namespace norvelio

#endif
