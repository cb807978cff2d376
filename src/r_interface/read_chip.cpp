// c_read_chip: a CHIP probe annotation file into a character matrix of
// probe set, gene symbol and gene title.
//
// The header line fixes the number of fields every data line must have;
// fields beyond the third are dropped.  The three kept columns are collected
// in TextArrays and the matrix is built at its final size afterwards.

#include "arguments.h"
#include "boundary.h"
#include "norvelIO/split.h"
#include "reader_holders.h"
#include "routines.h"

extern "C" SEXP c_read_chip(SEXP file) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    TextCopy fileName(copyFirstString(file, "file"));
    LineStreamHolder ls(ls_createFromFile(fileName.get()));

    // A file without any line counts as a header of no field.
    int headerFields = 0;
    char *line = ls_nextLine(ls.get());
    if (line != nullptr) {
      TextArrayHolder header(textFieldtokP(line, "\t"));
      headerFields = header->count;
    }
    if (headerFields < 3) fail("CHIP file must contain at least 3 columns\n");

    TextArrayHolder ids(uArrayCreate(100, sizeof(char *)));
    TextArrayHolder symbols(uArrayCreate(100, sizeof(char *)));
    TextArrayHolder titles(uArrayCreate(100, sizeof(char *)));
    int n = 0;
    for (InterruptCheck interrupts; (line = ls_nextLine(ls.get())) != nullptr; interrupts.step()) {
      TextArrayHolder fields(textFieldtokP(line, "\t"));
      int fieldCount = fields->count;
      // n + 2 is the line's number in the file: the header and the lines
      // accepted so far stand before it.
      if (fieldCount != headerFields)
        fail("Line %d has %d columns, while the first line has %d. Exist", n + 2, fieldCount,
             headerFields);
      char **field = texts(fields.get());
      n++;
      appendCopy(ids.get(), field[0]);
      appendCopy(symbols.get(), field[1]);
      appendCopy(titles.get(), field[2]);
    }

    char **id = texts(ids.get());
    char **symbol = texts(symbols.get());
    char **title = texts(titles.get());
    return rcall([&] {
      R_xlen_t rows = n;
      SEXP matrix = Rf_protect(Rf_allocVector(STRSXP, 3 * rows));
      for (R_xlen_t i = 0; i < rows; i++) {
        SET_STRING_ELT(matrix, i, Rf_mkChar(id[i]));
        SET_STRING_ELT(matrix, rows + i, Rf_mkChar(symbol[i]));
        SET_STRING_ELT(matrix, 2 * rows + i, Rf_mkChar(title[i]));
      }
      SEXP dim = Rf_protect(Rf_allocVector(INTSXP, 2));
      INTEGER(dim)[0] = n;
      INTEGER(dim)[1] = 3;
      Rf_setAttrib(matrix, R_DimSymbol, dim);
      SEXP columnNames = Rf_protect(Rf_allocVector(STRSXP, 3));
      SET_STRING_ELT(columnNames, 0, Rf_mkChar("ProbeSetID"));
      SET_STRING_ELT(columnNames, 1, Rf_mkChar("GeneSymbol"));
      SET_STRING_ELT(columnNames, 2, Rf_mkChar("GeneTitle"));
      SEXP rowNames = Rf_protect(Rf_allocVector(STRSXP, rows));
      for (R_xlen_t i = 0; i < rows; i++) SET_STRING_ELT(rowNames, i, STRING_ELT(matrix, i));
      SEXP dimnames = Rf_protect(Rf_allocVector(VECSXP, 2));
      SET_VECTOR_ELT(dimnames, 0, rowNames);
      SET_VECTOR_ELT(dimnames, 1, columnNames);
      Rf_setAttrib(matrix, R_DimNamesSymbol, dimnames);
      Rf_unprotect(5);
      return matrix;
    });
  });
}
