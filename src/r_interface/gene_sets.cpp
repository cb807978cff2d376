// Routines behind the gene-set shapes of the R functions:
//
// c_gene_sets_build(names, descriptions, genes, files): the gene-set list
//   (a list of name, description, genes and, when files is not NULL, file)
//   named by the set names, from the sets as columns.  The arguments are
//   checked in R: character vectors and a list of character vectors, all of
//   one length.
// c_gene_set_repeats(x): for every set of x (a list of character vectors,
//   or of sets whose third component is one), how many of its genes repeat
//   one before them in the set.

#include "boundary.h"
#include "routines.h"
#include "seen_genes.h"


extern "C" SEXP c_gene_sets_build(SEXP names, SEXP descriptions, SEXP genes, SEXP files) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    return rcall([&] {
      R_xlen_t n = XLENGTH(names);
      bool withFiles = files != R_NilValue;
      int components = withFiles ? 4 : 3;
      SEXP result = Rf_protect(Rf_allocVector(VECSXP, n));
      SEXP componentNames = Rf_protect(Rf_allocVector(STRSXP, components));
      SET_STRING_ELT(componentNames, 0, Rf_mkChar("name"));
      SET_STRING_ELT(componentNames, 1, Rf_mkChar("description"));
      SET_STRING_ELT(componentNames, 2, Rf_mkChar("genes"));
      if (withFiles) SET_STRING_ELT(componentNames, 3, Rf_mkChar("file"));
      for (R_xlen_t i = 0; i < n; i++) {
        SEXP set = Rf_allocVector(VECSXP, components);
        SET_VECTOR_ELT(result, i, set);
        SET_VECTOR_ELT(set, 0, Rf_ScalarString(STRING_ELT(names, i)));
        SET_VECTOR_ELT(set, 1, Rf_ScalarString(STRING_ELT(descriptions, i)));
        SET_VECTOR_ELT(set, 2, VECTOR_ELT(genes, i));
        if (withFiles) SET_VECTOR_ELT(set, 3, Rf_ScalarString(STRING_ELT(files, i)));
        Rf_setAttrib(set, R_NamesSymbol, componentNames);
      }
      Rf_setAttrib(result, R_NamesSymbol, names);
      Rf_unprotect(2);
      return result;
    });
  });
}

extern "C" SEXP c_gene_set_repeats(SEXP x) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    SeenGenes seen;
    SEXP counts = rcall([&] { return Rf_protect(Rf_allocVector(INTSXP, XLENGTH(x))); });
    R_xlen_t n = XLENGTH(x);
    for (R_xlen_t i = 0; i < n; i++) {
      SEXP genes = VECTOR_ELT(x, i);
      if (TYPEOF(genes) == VECSXP) genes = XLENGTH(genes) >= 3 ? VECTOR_ELT(genes, 2) : R_NilValue;
      int repeats = 0;
      if (TYPEOF(genes) == STRSXP) {
        R_xlen_t m = XLENGTH(genes);
        const SEXP *gene = STRING_PTR_RO(genes);
        seen.start(m);
        for (R_xlen_t j = 0; j < m; j++)
          if (seen.seenBefore(gene[j])) repeats++;
      }
      INTEGER(counts)[i] = repeats;
    }
    rcall([] { Rf_unprotect(1); });
    return counts;
  });
}
