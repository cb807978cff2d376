// c_read_grp: a GRP file into the character vector of its genes, in file
// order.  The line rules are the formats layer's (formats/grp.h); the genes
// of a batch of lines go into R together and wait in a growing store until
// the end of the file.

#include <string>
#include <vector>

#include "../formats/grp.h"
#include "arguments.h"
#include "boundary.h"
#include "input.h"
#include "growing_vector.h"
#include "reader.h"
#include "routines.h"
#include "text_cache.h"

extern "C" SEXP c_read_grp(SEXP file) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    const std::string fileName = inputName(file, "file");
    std::vector<TextSpan> genes;
    genes.reserve(InputLines::kBatchLines);
    GrowingVector kept;
    TextCache seen;
    rcall([&] { kept.start(STRSXP); });
    long long lineNumber = 0;

    auto parse = [&](char *line, size_t length) {
      lineNumber++;
      TextSpan gene;
      switch (grpLine(line, length, &gene)) {
        case GrpLine::kGene:
          genes.push_back(gene);
          break;
        case GrpLine::kSkip:
          break;
        case GrpLine::kColumns:
          fail("GRP file '%s', line %lld: a TAB between two texts; a GRP file holds one gene per line",
               fileName.c_str(), lineNumber);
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

    return rcall([&] {
      R_xlen_t n = kept.size();
      SEXP result = Rf_protect(Rf_allocVector(STRSXP, n));
      for (R_xlen_t i = 0; i < n; i++) SET_STRING_ELT(result, i, kept.stringAt(i));
      Rf_unprotect(1);
      return result;
    });
  });
}
