// c_read_chip: a CHIP probe annotation file into a character matrix of
// probe set, gene symbol and gene title.
//
// The header line fixes the number of fields every data line must have;
// fields beyond the third are dropped.  Each line is split in place and its
// three kept texts go straight into R, a batch of lines at a time (a gene
// symbol met before is found in the call's own cache); they wait in a
// growing protected vector until the end of the file, when the matrix is
// allocated at its final size.

#include <cstring>

#include "arguments.h"
#include "boundary.h"
#include "growing_vector.h"
#include "reader_holders.h"
#include "routines.h"
#include "text_cache.h"

namespace norvelio {
namespace {

// The number of TAB-separated fields of the text [line, line + length),
// empty ones included, and where the first three end (at the text's end
// when there are fewer).
int countFields(const char *line, size_t length, const char *fieldEnd[3]) {
  const char *end = line + length;
  int fields = 1;
  for (const char *p = line;; fields++) {
    const char *tab = static_cast<const char *>(memchr(p, '\t', static_cast<size_t>(end - p)));
    if (fields <= 3) fieldEnd[fields - 1] = tab != nullptr ? tab : end;
    if (tab == nullptr) break;
    p = tab + 1;
  }
  for (int i = fields; i < 3; i++) fieldEnd[i] = end;
  return fields;
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_chip(SEXP file) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    TextCopy fileName(copyFirstString(file, "file"));
    LineStreamHolder ls(ls_createFromFile(fileName.get()));
    ReaderLines lines(ls.get());
    const char *fieldEnd[3];

    // A file without any line counts as a header of no field.
    int headerFields = 0;
    size_t length;
    char *line = lines.next(&length);
    if (line != nullptr) headerFields = countFields(line, length, fieldEnd);
    if (headerFields < 3) fail("CHIP file must contain at least 3 columns\n");

    // The probe set, symbol and title of each line, in this order.  The
    // lines already in the read buffer go to R together, in one protected
    // call.
    GrowingVector kept;
    TextCache symbolsSeen;
    rcall([&] { kept.start(STRSXP); });
    struct Kept {
      TextSpan id, symbol, title;
    };
    constexpr int kBatch = 256;
    Kept batch[kBatch];
    int n = 0;
    InterruptCheck interrupts;
    while ((line = lines.next(&length)) != nullptr) {
      int batched = 0;
      size_t symbolBytes = 0;
      do {
        int fieldCount = countFields(line, length, fieldEnd);
        // n + 2 is the line's number in the file: the header and the lines
        // accepted so far stand before it.
        if (fieldCount != headerFields)
          fail("Line %d has %d columns, while the first line has %d. Exist", n + 2, fieldCount,
               headerFields);
        n++;
        const char *symbol = fieldEnd[0] + 1;
        const char *title = fieldEnd[1] + 1;
        batch[batched++] = {{line, static_cast<int>(fieldEnd[0] - line)},
                            {symbol, static_cast<int>(fieldEnd[1] - symbol)},
                            {title, static_cast<int>(fieldEnd[2] - title)}};
        symbolBytes += static_cast<size_t>(fieldEnd[1] - symbol);
        interrupts.step();
      } while (batched < kBatch && (line = lines.nextBuffered(&length)) != nullptr);
      symbolsSeen.reserve(static_cast<size_t>(batched), symbolBytes);
      rcall([&] {
        for (int b = 0; b < batched; b++) {
          const Kept &k = batch[b];
          kept.push(Rf_mkCharLenCE(k.id.text, k.id.length, CE_NATIVE));
          kept.push(symbolsSeen.get(k.symbol.text, static_cast<size_t>(k.symbol.length)));
          kept.push(Rf_mkCharLenCE(k.title.text, k.title.length, CE_NATIVE));
        }
      });
    }

    return rcall([&] {
      R_xlen_t rows = n;
      SEXP matrix = Rf_protect(Rf_allocVector(STRSXP, 3 * rows));
      SEXP rowNames = Rf_protect(Rf_allocVector(STRSXP, rows));
      for (R_xlen_t i = 0; i < rows; i++) {
        for (R_xlen_t k = 3 * (i + 8); k < 3 * (i + 9); k++) kept.prefetchString(k);
        SEXP id = kept.stringAt(3 * i);
        SET_STRING_ELT(matrix, i, id);
        SET_STRING_ELT(rowNames, i, id);
        SET_STRING_ELT(matrix, rows + i, kept.stringAt(3 * i + 1));
        SET_STRING_ELT(matrix, 2 * rows + i, kept.stringAt(3 * i + 2));
      }
      SEXP dim = Rf_protect(Rf_allocVector(INTSXP, 2));
      INTEGER(dim)[0] = n;
      INTEGER(dim)[1] = 3;
      Rf_setAttrib(matrix, R_DimSymbol, dim);
      SEXP columnNames = Rf_protect(Rf_allocVector(STRSXP, 3));
      SET_STRING_ELT(columnNames, 0, Rf_mkChar("ProbeSetID"));
      SET_STRING_ELT(columnNames, 1, Rf_mkChar("GeneSymbol"));
      SET_STRING_ELT(columnNames, 2, Rf_mkChar("GeneTitle"));
      SEXP dimnames = Rf_protect(Rf_allocVector(VECSXP, 2));
      SET_VECTOR_ELT(dimnames, 0, rowNames);
      SET_VECTOR_ELT(dimnames, 1, columnNames);
      Rf_setAttrib(matrix, R_DimNamesSymbol, dimnames);
      Rf_unprotect(6);  // the five above and the kept texts
      return matrix;
    });
  });
}
