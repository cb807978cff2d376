// c_read_chip: a CHIP probe annotation file (formats/chip.h) into a
// character matrix of probe set, gene symbol and gene title.
//
// The matrix sink takes the three texts of each row into R a batch at a
// time, where they wait in a growing store until the end of the file, when
// the matrix is allocated at its final size.  A text the parser met before
// is the CHARSXP made for it then, not looked up in R's table again.

#include "../formats/chip.h"
#include "boundary.h"
#include "r_shapes.h"
#include "growing_vector.h"
#include "input.h"
#include "reader.h"
#include "routines.h"

namespace norvelio {
namespace {

// A character matrix whose first column also names its rows.  take() runs
// where InputLines hands a batch to R (inside rcall()); start and finish
// enter R themselves.
class CharacterMatrixSink {
 public:
  void start() {
    rcall([&] { kept_.start(STRSXP); });
    started_ = true;
  }

  void take(const chip::Row *rows, size_t n) {
    for (size_t r = 0; r < n; r++) {
      const chip::Row &k = rows[r];
      kept_.push(charsxp(k.id.text, static_cast<size_t>(k.id.length)));
      kept_.push(text(k.symbol, k.symbolFirst));
      kept_.push(text(k.title, k.titleFirst));
    }
  }

  void finish(int n) {
    matrix_ = rcall([&] {
      const R_xlen_t rows = n;
      SEXP matrix = Rf_protect(Rf_allocMatrix(STRSXP, n, chip::kKept));
      SEXP dimnames = Rf_protect(Rf_allocVector(VECSXP, 2));
      SET_VECTOR_ELT(dimnames, 0, Rf_allocVector(STRSXP, rows));
      SEXP rowNames = VECTOR_ELT(dimnames, 0);
      for (R_xlen_t i = 0; i < rows; i++) {
        // A large file spends seconds here: an interrupt is taken here too.
        if ((i & 0xffff) == 0xffff) R_CheckUserInterrupt();
        for (R_xlen_t k = 3 * (i + 8); k < 3 * (i + 9); k++) kept_.prefetchString(k);
        SEXP id = kept_.stringAt(3 * i);
        SET_STRING_ELT(matrix, i, id);
        SET_STRING_ELT(rowNames, i, id);
        SET_STRING_ELT(matrix, rows + i, kept_.stringAt(3 * i + 1));
        SET_STRING_ELT(matrix, 2 * rows + i, kept_.stringAt(3 * i + 2));
      }
      SET_VECTOR_ELT(dimnames, 1, Rf_allocVector(STRSXP, chip::kKept));
      SEXP columnNames = VECTOR_ELT(dimnames, 1);
      for (int c = 0; c < chip::kKept; c++) SET_STRING_ELT(columnNames, c, Rf_mkChar(chip::kColumnNames[c]));
      Rf_setAttrib(matrix, R_DimNamesSymbol, dimnames);
      Rf_unprotect(2);
      return matrix;
    });
  }

  SEXP result() const { return matrix_; }
  // True once the header was accepted.
  bool started() const { return started_; }

 private:
  SEXP text(TextSpan t, int64_t first) {
    return first >= 0 ? kept_.stringAt(first) : charsxp(t.text, static_cast<size_t>(t.length));
  }

  GrowingVector kept_;  // the probe set, symbol and title of each row, in this order
  SEXP matrix_ = R_NilValue;
  bool started_ = false;
};

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_chip(SEXP file) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    InputLines lines(openInput(file, "file"));
    CharacterMatrixSink sink;
    try {
      chip::read(lines, sink);
    } catch (const FormatError &e) {
      // A data line's fault may be the damage of a compressed block whose
      // check comes later: that failure is the one reported.
      lines.settle();
      failFormat(e);
    }
    return sink.result();
  });
}
