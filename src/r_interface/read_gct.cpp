// c_read_gct: a GCT expression matrix, from a file or from text in memory.
//
// Lines beginning with '#' are comments.  The first other line declares the
// dimensions, the second names the samples, every further one is a data
// line.  The matrix is allocated as soon as the dimensions are known and
// each value is converted straight into it; since rows are filled in file
// order and the count of data lines must equal the declared number of
// features, every row of a returned matrix was written by exactly one line.

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "arguments.h"
#include "boundary.h"
#include "reader.h"
#include "routines.h"
#include "text/numconv.h"

namespace norvelio {
namespace {

// The value of a field: missing when empty or exactly "NA", "na" or "Na",
// otherwise what atof gives.
inline double convertValue(const TextSpan &field) {
  if (field.length == 0) return NA_REAL;
  if (field.length == 2) {
    char a = field.text[0], b = field.text[1];
    if ((a == 'N' && (b == 'A' || b == 'a')) || (a == 'n' && b == 'a')) return NA_REAL;
  }
  return parseDouble(field.text);
}

// A declared dimension, read as atoi reads it; a number beyond int's range,
// which atoi would wrap into another number, is refused.
int dimension(const char *field) {
  errno = 0;
  long value = strtol(field, nullptr, 10);
  if (errno == ERANGE || value > INT_MAX || value < INT_MIN)
    fail("The 2nd line of GCT declares a dimension out of range: '%s'", field);
  return static_cast<int>(value);
}

struct Gct {
  int features = 0;
  int samples = 0;
  bool keep = false;
  int lineCount = 0;  // header lines and counted data lines so far
  Preserved rowNames, descriptions, columnNames, matrix;
  double *cells = nullptr;  // null while there is no matrix
};

// The name and description of a data line, set in R with its batch.
struct RowTexts {
  int row;
  TextSpan name, description;
};

// A data line for row: field 1 is the feature name, field 2 the
// description, the others the values in column order.  A line beyond the
// declared rows only counts; a line of fewer than three fields is ignored
// and not counted.  Values go straight into the matrix; cells the line does
// not reach are NA.
enum class DataLine { kIgnored, kCounted, kKept };
DataLine readDataLine(Gct &gct, char *line, size_t length, int row, RowTexts *texts) {
  if (row >= gct.features) return DataLine::kCounted;
  FieldCursor fields(line, length);
  TextSpan name = fields.next();
  if (fields.done()) return DataLine::kIgnored;
  TextSpan description = fields.next();
  if (fields.done()) return DataLine::kIgnored;

  // The values: the first `samples` are stored (when there is a matrix),
  // the rest must be empty (trailing TABs); a surplus value would be lost,
  // so the read is refused.
  double *cell = gct.cells != nullptr ? gct.cells + row : nullptr;
  const R_xlen_t stride = gct.features;
  int values = 0;
  int lastFilledSurplus = -1;
  for (; !fields.done(); values++) {
    if (values < gct.samples && cell != nullptr) {
      // The usual field, a plain decimal, is read in one pass.
      if (!fields.nextNumber(cell)) *cell = convertValue(fields.next());
      cell += stride;
    } else {
      TextSpan field = fields.next();
      if (values >= gct.samples && field.length > 0) lastFilledSurplus = values;
    }
  }
  if (lastFilledSurplus >= 0)
    fail("GCT format error: data line %d ('%s') has %d values, while the 2nd line declares %d "
         "samples.",
         row + 1, name.text, lastFilledSurplus + 1, gct.samples);
  if (cell == nullptr) return DataLine::kCounted;  // the count alone decides now
  for (int j = values; j < gct.samples; j++, cell += stride) *cell = NA_REAL;
  *texts = {row, name, description};
  return DataLine::kKept;
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_gct(SEXP filename, SEXP pchr, SEXP keepDesc) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    int keep = rcall([&] { return Rf_asLogical(keepDesc); });
    if (keep == NA_LOGICAL) fail("'keep.desc' must be TRUE or FALSE");
    if (filename == R_NilValue && pchr == R_NilValue)
      fail("Either 'filename' or 'pchr' must be non-NULL");
    if (filename != R_NilValue && pchr != R_NilValue)
      fail("Only one of 'filename' and 'pchr' can be not NULL");

    bool fromText = pchr != R_NilValue;
    TextCopy source(fromText ? copyFirstString(pchr, "pchr")
                             : copyFirstString(filename, "filename"));
    const long long textBytes = fromText ? static_cast<long long>(strlen(source.get())) : 0;
    InputLines lines(fromText ? ls_createFromBuffer(source.get())
                              : ls_createFromFile(source.get()));
    ArrayHolder header(uArrayCreate(64, sizeof(TextSpan)));
    Gct gct;
    gct.keep = keep != 0;
    RowTexts batch[InputLines::kBatchLines];
    int batched = 0;

    auto readDimensions = [&](char *line, size_t length) {
      int fieldCount = splitFields(line, length, Tabs::kEach, header.get());
      const TextSpan *field = values<TextSpan>(header.get());
      if (fieldCount < 2) fail("The second line of GCT does not have two elements separated by tab");
      gct.features = dimension(field[0].text);
      gct.samples = dimension(field[1].text);
      // A dimension the input cannot hold ends in the sample- or
      // feature-number error whatever follows; the result, which it might
      // make huge, is then never allocated.
      long long bytes = fromText ? textBytes : lsInputSize(lines.stream());
      if (bytes < 0) bytes = LLONG_MAX;
      const bool negative = gct.features < 0 || gct.samples < 0;  // R's own error
      if (negative || (gct.features <= bytes && gct.samples <= bytes)) rcall([&] {
        gct.rowNames.set(Rf_allocVector(STRSXP, gct.features));
        if (gct.keep) gct.descriptions.set(Rf_allocVector(STRSXP, gct.features));
        gct.columnNames.set(Rf_allocVector(STRSXP, gct.samples));
        gct.matrix.set(Rf_allocMatrix(REALSXP, gct.features, gct.samples));
        gct.cells = REAL(gct.matrix);
      });
    };
    auto readSampleNames = [&](char *line, size_t length) {
      int fieldCount = splitFields(line, length, Tabs::kEach, header.get());
      const TextSpan *field = values<TextSpan>(header.get());
      if (static_cast<long long>(fieldCount) != static_cast<long long>(gct.samples) + 2)
        fail("Sample number differs from the specification in the 2nd line (%d), and sample "
             "names in the 3rd line (%d)",
             gct.samples, fieldCount - 2);
      if (gct.cells != nullptr) rcall([&] {
        for (int j = 0; j < gct.samples; j++)
          SET_STRING_ELT(gct.columnNames, j, Rf_mkCharLenCE(field[j + 2].text, field[j + 2].length, CE_NATIVE));
      });
    };
    auto parse = [&](char *line, size_t length) {
      if (line[0] == '#') return;
      if (gct.lineCount == 0) {
        readDimensions(line, length);
      } else if (gct.lineCount == 1) {
        readSampleNames(line, length);
      } else {
        DataLine read = readDataLine(gct, line, length, gct.lineCount - 2, &batch[batched]);
        if (read == DataLine::kIgnored) return;
        if (read == DataLine::kKept) batched++;
      }
      gct.lineCount++;
    };
    auto toR = [&] {
      for (int b = 0; b < batched; b++) {
        const RowTexts &t = batch[b];
        SET_STRING_ELT(gct.rowNames, t.row, Rf_mkCharLenCE(t.name.text, t.name.length, CE_NATIVE));
        if (gct.keep)
          SET_STRING_ELT(gct.descriptions, t.row,
                         Rf_mkCharLenCE(t.description.text, t.description.length, CE_NATIVE));
      }
      batched = 0;
    };
    lines.batches(parse, [] {}, toR);

    if (gct.lineCount - 2 != gct.features)
      fail("GCT format error: feature number differs from the record in the 2nd line (%d) and "
           "rest of the file (%d). Check file consistency.",
           gct.features, gct.lineCount - 2);

    return rcall([&] {
      SEXP dimnames = Rf_protect(Rf_allocVector(VECSXP, 2));
      SET_VECTOR_ELT(dimnames, 0, gct.rowNames);
      SET_VECTOR_ELT(dimnames, 1, gct.columnNames);
      Rf_dimnamesgets(gct.matrix, dimnames);
      if (gct.keep) Rf_setAttrib(gct.matrix, Rf_install("desc"), gct.descriptions);
      Rf_unprotect(1);
      return gct.matrix.get();
    });
  });
}
