// c_read_gmt: a GMT file into a named list of gene sets.
// c_read_gmt_columns(file, long): the same sets as columns, for the other
//   shapes: list(name, description, genes, repeats, sizes), genes a list of
//   character vectors, one per set (with long TRUE one character vector of
//   every set's genes in turn), repeats how many genes of each set repeat
//   one before them in the set, sizes how many genes each set has.
//
// Each line is taken apart by the GMT line rule (formats/gmt.h), the one
// the writer follows: a set's fields, or no set.  A set's R objects are
// made at their final sizes, a batch of lines at a time, each text copied
// once, straight from the line into R (a gene met before is found in the
// call's own cache); the sets wait in a growing list until the end of the
// file, when the result is allocated at its final length.

#include <cstring>
#include <vector>

#include "../formats/gmt.h"
#include "arguments.h"
#include "boundary.h"
#include "growing_vector.h"
#include "input.h"
#include "reader.h"
#include "routines.h"
#include "seen_genes.h"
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

namespace norvelio {
namespace {

// Reads the GMT file a batch at a time and hands every set to onSet(field,
// n, genesSeen) inside rcall(): field[0] is its name, field[1] its
// description and field[2..n-1] its genes.  onParsed(genes) runs outside R
// as each set is found in its line, with the number of its genes: room for
// what onSet keeps is made there.
template <typename OnSet, typename OnParsed>
void readGmtSets(SEXP file, TextCache *genesSeen, OnSet &&onSet, OnParsed &&onParsed) {
  // The fields of the sets of a batch one after another, and how many each
  // set has.
  ArrayHolder fields(uArrayCreate(1024, sizeof(TextSpan)));
  ArrayHolder fieldCounts(uArrayCreate(InputLines::kBatchLines, sizeof(int)));

  auto parse = [&](char *line, size_t length) {
    int n = gmt::splitLine(line, length, [&](gmt::Field f) {
      appendValue(fields.get(), TextSpan{f.text, static_cast<int>(f.length)});
    });
    if (n <= 0) return;
    appendValue(fieldCounts.get(), n);
    onParsed(n - 2);
  };
  auto toR = [&] {
    const TextSpan *field = values<TextSpan>(fields.get());
    const int *counts = values<int>(fieldCounts.get());
    for (int s = 0; s < fieldCounts->count; s++) {
      onSet(field, counts[s], genesSeen);
      field += counts[s];
    }
    fields->count = 0;
    fieldCounts->count = 0;
  };
  InputLines lines(openInput(file, "file"));
  lines.batches(parse, toR);
}

SEXP charOf(const TextSpan &s) { return Rf_mkCharLenCE(s.text, s.length, CE_NATIVE); }

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_gmt(SEXP file) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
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
    readGmtSets(file, &genesSeen, [&](const TextSpan *field, int n, TextCache *seen) {
      SEXP genes = Rf_protect(Rf_allocVector(STRSXP, n - 2));
      for (int i = 2; i < n; i++)
        SET_STRING_ELT(genes, i - 2, seen->get(field[i].text, static_cast<size_t>(field[i].length)));
      SEXP set = Rf_protect(Rf_allocVector(VECSXP, 3));
      SET_VECTOR_ELT(set, 0, makeString(field[0]));
      SET_VECTOR_ELT(set, 1, makeString(field[1]));
      SET_VECTOR_ELT(set, 2, genes);
      Rf_setAttrib(set, R_NamesSymbol, componentNames);
      sets.push(set);
      Rf_unprotect(2);
    }, [](int) {});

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

extern "C" SEXP c_read_gmt_columns(SEXP file, SEXP longShape) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    const bool asLong = rcall([&] { return Rf_asLogical(longShape) == TRUE; });
    GrowingVector names, descriptions, genes;
    // Per set: how many genes repeat one before them, and how many genes
    // it has; sized as each set is parsed, filled in R's turn.
    std::vector<int> counts, sizes;
    size_t setsTaken = 0;
    SeenGenes repeats;
    TextCache genesSeen;
    rcall([&] {
      names.start(STRSXP);
      descriptions.start(STRSXP);
      genes.start(asLong ? STRSXP : VECSXP);
    });
    readGmtSets(file, &genesSeen, [&](const TextSpan *field, int n, TextCache *seen) {
      names.push(charOf(field[0]));
      descriptions.push(charOf(field[1]));
      repeats.start(n - 2);
      int repeated = 0;
      if (asLong) {
        for (int i = 2; i < n; i++) {
          SEXP gene = seen->get(field[i].text, static_cast<size_t>(field[i].length));
          genes.push(gene);
          if (repeats.seenBefore(gene)) repeated++;
        }
      } else {
        SEXP set = Rf_protect(Rf_allocVector(STRSXP, n - 2));
        for (int i = 2; i < n; i++) {
          SEXP gene = seen->get(field[i].text, static_cast<size_t>(field[i].length));
          SET_STRING_ELT(set, i - 2, gene);
          if (repeats.seenBefore(gene)) repeated++;
        }
        genes.push(set);
        Rf_unprotect(1);
      }
      counts[setsTaken] = repeated;
      sizes[setsTaken++] = n - 2;
    }, [&](int geneCount) {
      counts.push_back(0);
      sizes.push_back(0);
      repeats.reserve(geneCount);
    });

    return rcall([&] {
      R_xlen_t n = names.size();
      SEXP result = Rf_protect(Rf_allocVector(VECSXP, 5));
      SEXP nameVector = Rf_allocVector(STRSXP, n);
      SET_VECTOR_ELT(result, 0, nameVector);
      SEXP descriptionVector = Rf_allocVector(STRSXP, n);
      SET_VECTOR_ELT(result, 1, descriptionVector);
      for (R_xlen_t j = 0; j < n; j++) {
        SET_STRING_ELT(nameVector, j, names.stringAt(j));
        SET_STRING_ELT(descriptionVector, j, descriptions.stringAt(j));
      }
      R_xlen_t m = genes.size();
      SEXP geneVector = Rf_allocVector(asLong ? STRSXP : VECSXP, m);
      SET_VECTOR_ELT(result, 2, geneVector);
      for (R_xlen_t j = 0; j < m; j++) {
        if (asLong)
          SET_STRING_ELT(geneVector, j, genes.stringAt(j));
        else
          SET_VECTOR_ELT(geneVector, j, genes.elementAt(j));
      }
      SEXP countVector = Rf_allocVector(INTSXP, n);
      SET_VECTOR_ELT(result, 3, countVector);
      SEXP sizeVector = Rf_allocVector(INTSXP, n);
      SET_VECTOR_ELT(result, 4, sizeVector);
      if (n > 0) {
        memcpy(INTEGER(countVector), counts.data(), sizeof(int) * static_cast<size_t>(n));
        memcpy(INTEGER(sizeVector), sizes.data(), sizeof(int) * static_cast<size_t>(n));
      }
      SEXP componentNames = Rf_allocVector(STRSXP, 5);
      Rf_setAttrib(result, R_NamesSymbol, componentNames);
      SET_STRING_ELT(componentNames, 0, Rf_mkChar("name"));
      SET_STRING_ELT(componentNames, 1, Rf_mkChar("description"));
      SET_STRING_ELT(componentNames, 2, Rf_mkChar("genes"));
      SET_STRING_ELT(componentNames, 3, Rf_mkChar("repeats"));
      SET_STRING_ELT(componentNames, 4, Rf_mkChar("sizes"));
      Rf_unprotect(1);
      return result;
    });
  });
}
