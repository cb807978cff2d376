#include "gmx.h"

#include <cstdio>

namespace norvelio {

GmxFault gmxNames(char *line, size_t length, std::vector<TextSpan> *names) {
  names->clear();
  FieldCursor fields(line, length);
  while (!fields.done()) names->push_back(fields.next());
  while (!names->empty() && names->back().length == 0) names->pop_back();
  GmxFault fault;
  if (names->empty()) {
    fault.problem = GmxProblem::kNoNames;
    fault.column = 1;
    return fault;
  }
  // Trailing empty cells are gone by now, so an empty one has a name to its right: "A\t\tB\t"
  // leaves three cells and faults column 2.
  for (size_t i = 0; i < names->size(); i++) {
    if ((*names)[i].length == 0) {
      fault.problem = GmxProblem::kEmptyName;
      fault.column = static_cast<int>(i) + 1;
      return fault;
    }
  }
  return fault;
}

GmxFault gmxCells(char *line, size_t length, int columns, std::vector<TextSpan> *cells) {
  // Overwrites the previous row's spans and covers short rows: with 3 columns, "x\ty" leaves the
  // third cell empty.
  cells->assign(static_cast<size_t>(columns), TextSpan{line + length, 0});
  FieldCursor fields(line, length);
  GmxFault fault;
  // Runs on past the named columns to find stray text: with 2 columns, "a\tb\t\tc" faults column
  // 4.
  for (int column = 0; !fields.done(); column++) {
    TextSpan cell = fields.next();
    if (column < columns) {
      (*cells)[static_cast<size_t>(column)] = cell;
    } else if (cell.length > 0) {
      fault.problem = GmxProblem::kBeyondNames;
      fault.column = column + 1;
      fault.cell = cell;
      return fault;
    }
  }
  return fault;
}

namespace gmx {

namespace {
// A cell's text for a message: at most 40 bytes of it.
std::string shown(const TextSpan &cell) {
  if (cell.length <= 40) return std::string(cell.text, static_cast<size_t>(cell.length));
  // 37 bytes and three dots make up the 40.
  return std::string(cell.text, 37) + "...";
}
}  // namespace

void refuse(const GmxFault &fault, int64_t line, int columns) {
  // The fault cases have no break because formatError does not return.
  switch (fault.problem) {
    case GmxProblem::kNoNames:
      formatError(line, "no set names (the first line names the sets)");
    case GmxProblem::kEmptyName:
      formatError(line, "set %d (column %d) has an empty name", fault.column, fault.column);
    case GmxProblem::kBeyondNames:
      formatError(line, "'%s' in column %d, beyond the %d named set%s", shown(fault.cell).c_str(),
                  fault.column, columns, columns == 1 ? "" : "s");
    case GmxProblem::kNone:
      break;
  }
}

}  // namespace gmx

TextFault gmxDescriptionFault(const char *text, size_t length) {
  return holdsAny(text, length, "\t\r\n") ? TextFault::kSeparator : TextFault::kNone;
}

TextFault gmxNameFault(const char *text, size_t length) {
  if (holdsAny(text, length, "\t\r\n")) return TextFault::kSeparator;
  return length == 0 ? TextFault::kEmpty : TextFault::kNone;
}

// Differs from a description only in refusing empty text.
TextFault gmxGeneFault(const char *text, size_t length) {
  if (length == 0) return TextFault::kEmpty;
  return gmxDescriptionFault(text, length);
}

}  // namespace norvelio
