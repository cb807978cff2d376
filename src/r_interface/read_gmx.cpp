// c_read_gmx: a GMX file into its gene sets, as columns: a list of the
// sets' names, their descriptions (character vectors) and their genes (a
// list of character vectors, one per set).  The cell rules are the formats
// layer's (formats/gmx.h).  Genes arrive row by row across the sets: each
// is made into R a batch at a time, kept with its column in a growing
// store, and dealt to its set once the whole file is read.

#include <string>
#include <vector>

#include "../formats/gmx.h"
#include "arguments.h"
#include "boundary.h"
#include "input.h"
#include "growing_vector.h"
#include "reader.h"
#include "routines.h"
#include "text_cache.h"

namespace norvelio {
namespace {

// A cell's text for a message: at most 40 bytes of it.
std::string shown(const TextSpan &cell) {
  if (cell.length <= 40) return std::string(cell.text, static_cast<size_t>(cell.length));
  return std::string(cell.text, 37) + "...";
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_gmx(SEXP file) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    const std::string fileName = inputName(file, "file");
    std::vector<std::string> names, descriptions;
    std::vector<TextSpan> cells;
    // The genes of a batch, and the column of every gene read so far.
    std::vector<TextSpan> genes;
    std::vector<int> columnOf;
    GrowingVector kept;
    TextCache seen;
    rcall([&] { kept.start(STRSXP); });
    long long lineNumber = 0;
    int columns = 0;

    auto refuse = [&](const GmxFault &fault, const TextSpan &cell) {
      switch (fault.problem) {
        case GmxProblem::kNoNames:
          fail("GMX file '%s', line 1: no set names (the first line names the sets)",
               fileName.c_str());
        case GmxProblem::kEmptyName:
          fail("GMX file '%s', line 1: set %d (column %d) has an empty name", fileName.c_str(),
               fault.column, fault.column);
        case GmxProblem::kBeyondNames:
          fail("GMX file '%s', line %lld: '%s' in column %d, beyond the %d named set%s",
               fileName.c_str(), lineNumber, shown(cell).c_str(),
               fault.column, columns, columns == 1 ? "" : "s");
        case GmxProblem::kNone:
          break;
      }
    };
    auto parse = [&](char *line, size_t length) {
      lineNumber++;
      if (lineNumber == 1) {
        GmxFault fault = gmxNames(line, length, &cells);
        if (fault) refuse(fault, TextSpan{line, 0});
        columns = static_cast<int>(cells.size());
        for (const TextSpan &c : cells) names.emplace_back(c.text, static_cast<size_t>(c.length));
        descriptions.assign(names.size(), std::string());
        return;
      }
      GmxFault fault = gmxCells(line, length, columns, &cells);
      if (fault) refuse(fault, fault.cell);
      if (lineNumber == 2) {
        for (int c = 0; c < columns; c++) descriptions[c].assign(cells[c].text, static_cast<size_t>(cells[c].length));
        return;
      }
      for (int c = 0; c < columns; c++) {
        if (cells[c].length == 0) continue;
        genes.push_back(cells[c]);
        columnOf.push_back(c);
      }
    };
    auto toR = [&] {
      for (const TextSpan &g : genes) kept.push(seen.get(g.text, static_cast<size_t>(g.length)));
      genes.clear();
    };
    {
      InputLines lines(openInput(file, "file"));
      lines.batches(parse, toR);
    }

    std::vector<R_xlen_t> sizes(static_cast<size_t>(columns), 0);
    for (int c : columnOf) sizes[static_cast<size_t>(c)]++;
    std::vector<R_xlen_t> filled(static_cast<size_t>(columns), 0);
    return rcall([&] {
      SEXP result = Rf_protect(Rf_allocVector(VECSXP, 3));
      SEXP nameVector = Rf_allocVector(STRSXP, columns);
      SET_VECTOR_ELT(result, 0, nameVector);
      SEXP descriptionVector = Rf_allocVector(STRSXP, columns);
      SET_VECTOR_ELT(result, 1, descriptionVector);
      SEXP geneLists = Rf_allocVector(VECSXP, columns);
      SET_VECTOR_ELT(result, 2, geneLists);
      for (int c = 0; c < columns; c++) {
        const std::string &name = names[static_cast<size_t>(c)];
        const std::string &description = descriptions[static_cast<size_t>(c)];
        SET_STRING_ELT(nameVector, c, Rf_mkCharLenCE(name.data(), static_cast<int>(name.size()), CE_NATIVE));
        SET_STRING_ELT(descriptionVector, c,
                       Rf_mkCharLenCE(description.data(), static_cast<int>(description.size()), CE_NATIVE));
        SET_VECTOR_ELT(geneLists, c, Rf_allocVector(STRSXP, sizes[static_cast<size_t>(c)]));
      }
      for (size_t i = 0; i < columnOf.size(); i++) {
        size_t c = static_cast<size_t>(columnOf[i]);
        SET_STRING_ELT(VECTOR_ELT(geneLists, static_cast<R_xlen_t>(c)), filled[c]++,
                       kept.stringAt(static_cast<R_xlen_t>(i)));
      }
      SEXP componentNames = Rf_allocVector(STRSXP, 3);
      Rf_setAttrib(result, R_NamesSymbol, componentNames);
      SET_STRING_ELT(componentNames, 0, Rf_mkChar("name"));
      SET_STRING_ELT(componentNames, 1, Rf_mkChar("description"));
      SET_STRING_ELT(componentNames, 2, Rf_mkChar("genes"));
      Rf_unprotect(1);
      return result;
    });
  });
}
