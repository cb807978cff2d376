// c_read_chip: a CHIP probe annotation file into a character matrix of
// probe set, gene symbol and gene title.
//
// The header line fixes the number of fields every data line must have;
// fields beyond the third are dropped.  Lines are split a batch ahead of R;
// the three kept texts of each line go into R a batch at a time and wait in
// a growing store until the end of the file, when the matrix is allocated
// at its final size.  The parser finds a gene symbol or title met before
// (RepeatFinder), so that R's thread takes the CHARSXP made for it then
// instead of looking the text up in R's table again.

#include <vector>

#include "../formats/text_table.h"
#include "boundary.h"
#include "growing_vector.h"
#include "input.h"
#include "reader.h"
#include "routines.h"

namespace norvelio {
namespace {

// The number of fields of a line, and its first three (empty when there are
// fewer).
int keptFields(char *line, size_t length, TextSpan kept[3]) {
  FieldCursor fields(line, length);
  int n = 0;
  for (; !fields.done(); n++) {
    TextSpan field = fields.next();
    if (n < 3) kept[n] = field;
  }
  for (int i = n; i < 3; i++) kept[i] = {line + length, 0};
  return n;
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_chip(SEXP file) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    InputLines lines(openInput(file, "file"));

    // A file without any line counts as a header of no field.
    struct Kept {
      TextSpan id, symbol, title;
      // Where the symbol and title were first met, as places in `kept`
      // below; -1 for a text met here first, or not looked up.
      int64_t symbolFirst = -1, titleFirst = -1;
    };
    int headerFields = 0;
    size_t length;
    if (char *header = lines.next(&length)) {
      Kept k;
      headerFields = keptFields(header, length, &k.id);
    }
    if (headerFields < 3) fail("CHIP file must contain at least 3 columns\n");

    // The lines of a batch, parsed ahead of R in one slot while R takes
    // the other's.
    std::vector<Kept> batches[2];
    for (std::vector<Kept> &b : batches) b.reserve(InputLines::kAheadLines);
    int n = 0;  // lines accepted: read by the parser only, until the end
    RepeatFinder symbolsSeen, titlesSeen;
    auto parse = [&](char *line, size_t length, int slot) {
      Kept k;
      int fieldCount = keptFields(line, length, &k.id);
      // n + 2 is the line's number in the file: the header and the lines
      // accepted so far stand before it.
      if (fieldCount != headerFields)
        fail("Line %d has %d columns, while the first line has %d. Exist", n + 2, fieldCount,
             headerFields);
      k.symbolFirst = symbolsSeen.firstOf(k.symbol.text, k.symbol.length, 3 * int64_t{n} + 1);
      k.titleFirst = titlesSeen.firstOf(k.title.text, k.title.length, 3 * int64_t{n} + 2);
      n++;
      batches[slot].push_back(k);
    };

    // The probe set, symbol and title of each line, in this order.
    GrowingVector kept;
    rcall([&] { kept.start(STRSXP); });
    auto charsxp = [&](TextSpan text, int64_t first) {
      return first >= 0 ? kept.stringAt(first) : Rf_mkCharLenCE(text.text, text.length, CE_NATIVE);
    };
    auto toR = [&](int slot) {
      for (const Kept &k : batches[slot]) {
        kept.push(Rf_mkCharLenCE(k.id.text, k.id.length, CE_NATIVE));
        kept.push(charsxp(k.symbol, k.symbolFirst));
        kept.push(charsxp(k.title, k.titleFirst));
      }
      batches[slot].clear();
    };
    lines.batchesAhead(parse, toR);

    return rcall([&] {
      R_xlen_t rows = n;
      SEXP matrix = Rf_protect(Rf_allocMatrix(STRSXP, n, 3));
      SEXP dimnames = Rf_protect(Rf_allocVector(VECSXP, 2));
      SET_VECTOR_ELT(dimnames, 0, Rf_allocVector(STRSXP, rows));
      SEXP rowNames = VECTOR_ELT(dimnames, 0);
      for (R_xlen_t i = 0; i < rows; i++) {
        // A large file spends seconds here: an interrupt is taken here too.
        if ((i & 0xffff) == 0xffff) R_CheckUserInterrupt();
        for (R_xlen_t k = 3 * (i + 8); k < 3 * (i + 9); k++) kept.prefetchString(k);
        SEXP id = kept.stringAt(3 * i);
        SET_STRING_ELT(matrix, i, id);
        SET_STRING_ELT(rowNames, i, id);
        SET_STRING_ELT(matrix, rows + i, kept.stringAt(3 * i + 1));
        SET_STRING_ELT(matrix, 2 * rows + i, kept.stringAt(3 * i + 2));
      }
      SET_VECTOR_ELT(dimnames, 1, Rf_allocVector(STRSXP, 3));
      SEXP columnNames = VECTOR_ELT(dimnames, 1);
      SET_STRING_ELT(columnNames, 0, Rf_mkChar("ProbeSetID"));
      SET_STRING_ELT(columnNames, 1, Rf_mkChar("GeneSymbol"));
      SET_STRING_ELT(columnNames, 2, Rf_mkChar("GeneTitle"));
      Rf_setAttrib(matrix, R_DimNamesSymbol, dimnames);
      Rf_unprotect(2);
      return matrix;
    });
  });
}
