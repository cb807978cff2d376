// c_read_gmt: a GMT file into a named list of gene sets.
//
// Each line is split at runs of TABs (empty fields vanish); a line with at
// least a name and a description is a set, any other line is skipped.  The
// whole file is read into TextArrays first; the R list is then built at its
// final size.

#include "arguments.h"
#include "boundary.h"
#include "norvelIO/split.h"
#include "reader_holders.h"
#include "routines.h"

extern "C" SEXP c_read_gmt(SEXP file) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    TextCopy fileName(copyFirstString(file, "file"));
    TextArrayHolder setNames(uArrayCreate(10, sizeof(char *)));
    TextArrayHolder descriptions(uArrayCreate(10, sizeof(char *)));
    TextArrayListHolder geneLists(uArrayCreate(10, sizeof(Array *)));
    int n = 0;

    {
      LineStreamHolder ls(ls_createFromFile(fileName.get()));
      char *line;
      for (InterruptCheck interrupts; (line = ls_nextLine(ls.get())) != nullptr;
           interrupts.step()) {
        TextArrayHolder fields(textStrtok(line, "\t"));
        int fieldCount = fields->count;
        if (fieldCount < 2) continue;
        char **field = texts(fields.get());
        appendCopy(setNames.get(), field[0]);
        appendCopy(descriptions.get(), field[1]);
        Array **slot = static_cast<Array **>(uArray(geneLists.get(), n));
        *slot = nullptr;
        Array *genes = uArrayCreate(fieldCount - 2, sizeof(char *));
        *slot = genes;
        for (int i = 2; i < fieldCount; i++) appendCopy(genes, field[i]);
        n++;
      }
    }

    char **names = texts(setNames.get());
    char **descs = texts(descriptions.get());
    Array **genes = textArrays(geneLists.get());
    return rcall([&] {
      SEXP result = Rf_protect(Rf_allocVector(VECSXP, n));
      SEXP componentNames = Rf_protect(Rf_allocVector(STRSXP, 3));
      SET_STRING_ELT(componentNames, 0, Rf_mkChar("name"));
      SET_STRING_ELT(componentNames, 1, Rf_mkChar("description"));
      SET_STRING_ELT(componentNames, 2, Rf_mkChar("genes"));
      SEXP resultNames = Rf_protect(Rf_allocVector(STRSXP, n));
      for (int j = 0; j < n; j++) {
        SET_STRING_ELT(resultNames, j, Rf_mkChar(names[j]));
        int geneCount = genes[j]->count;
        char **gene = texts(genes[j]);
        SEXP geneVector = Rf_protect(Rf_allocVector(STRSXP, geneCount));
        SEXP set = Rf_protect(Rf_allocVector(VECSXP, 3));
        SET_VECTOR_ELT(set, 0, Rf_mkString(names[j]));
        SET_VECTOR_ELT(set, 1, Rf_mkString(descs[j]));
        for (int g = 0; g < geneCount; g++) SET_STRING_ELT(geneVector, g, Rf_mkChar(gene[g]));
        SET_VECTOR_ELT(set, 2, geneVector);
        Rf_setAttrib(set, R_NamesSymbol, componentNames);
        SET_VECTOR_ELT(result, j, set);
        Rf_unprotect(2);
      }
      Rf_setAttrib(result, R_NamesSymbol, resultNames);
      Rf_unprotect(3);
      return result;
    });
  });
}
