// c_read_gmt: a GMT file into a named list of gene sets.
//
// Each line is taken apart by the GMT line rule (formats/gmt.h), the one
// the writer follows: a set's fields, or no set.  A set's R objects are
// made at their final sizes, a batch of lines at a time, each text copied
// once, straight from the line into R (a gene met before is found in the
// call's own cache); the sets wait in a growing list until the end of the
// file, when the result is allocated at its final length.

#include <cstring>

#include "../formats/gmt.h"
#include "arguments.h"
#include "boundary.h"
#include "growing_vector.h"
#include "input.h"
#include "reader.h"
#include "routines.h"
#include "text_cache.h"

namespace norvelio {
namespace {

SEXP makeString(const TextSpan &s) {
  SEXP text = Rf_protect(Rf_mkCharLenCE(s.text, s.length, CE_NATIVE));
  SEXP string = Rf_ScalarString(text);
  Rf_unprotect(1);
  return string;
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_gmt(SEXP file) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    // The fields of the sets of a batch one after another, and how many
    // each set has.
    ArrayHolder fields(uArrayCreate(1024, sizeof(TextSpan)));
    ArrayHolder fieldCounts(uArrayCreate(InputLines::kBatchLines, sizeof(int)));
    GrowingVector sets;
    TextCache genesSeen;
    Preserved componentNames;
    rcall([&] {
      sets.start(VECSXP);
      componentNames.set(Rf_allocVector(STRSXP, 3));
      SET_STRING_ELT(componentNames, 0, Rf_mkChar("name"));
      SET_STRING_ELT(componentNames, 1, Rf_mkChar("description"));
      SET_STRING_ELT(componentNames, 2, Rf_mkChar("genes"));
    });

    auto parse = [&](char *line, size_t length) {
      int n = gmt::splitLine(line, length, [&](gmt::Field f) {
        appendValue(fields.get(), TextSpan{f.text, static_cast<int>(f.length)});
      });
      if (n > 0) appendValue(fieldCounts.get(), n);
    };
    auto toR = [&] {
      const TextSpan *field = values<TextSpan>(fields.get());
      const int *counts = values<int>(fieldCounts.get());
      for (int s = 0; s < fieldCounts->count; s++) {
        int n = counts[s];
        SEXP genes = Rf_protect(Rf_allocVector(STRSXP, n - 2));
        for (int i = 2; i < n; i++)
          SET_STRING_ELT(genes, i - 2, genesSeen.get(field[i].text, static_cast<size_t>(field[i].length)));
        SEXP set = Rf_protect(Rf_allocVector(VECSXP, 3));
        SET_VECTOR_ELT(set, 0, makeString(field[0]));
        SET_VECTOR_ELT(set, 1, makeString(field[1]));
        SET_VECTOR_ELT(set, 2, genes);
        Rf_setAttrib(set, R_NamesSymbol, componentNames);
        sets.push(set);
        Rf_unprotect(2);
        field += n;
      }
      fields->count = 0;
      fieldCounts->count = 0;
    };

    {
      InputLines lines(openInput(file, "file"));
      lines.batches(parse, toR);
    }

    return rcall([&] {
      R_xlen_t n = sets.size();
      SEXP result = Rf_protect(Rf_allocVector(VECSXP, n));
      SEXP resultNames = Rf_protect(Rf_allocVector(STRSXP, n));
      for (R_xlen_t j = 0; j < n; j++) {
        SEXP set = sets.elementAt(j);
        SET_VECTOR_ELT(result, j, set);
        SET_STRING_ELT(resultNames, j, STRING_ELT(VECTOR_ELT(set, 0), 0));
      }
      Rf_setAttrib(result, R_NamesSymbol, resultNames);
      Rf_unprotect(2);
      return result;
    });
  });
}
