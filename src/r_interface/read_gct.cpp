// c_read_gct: a GCT expression matrix, from a file or from text in memory.
//
// Lines beginning with '#' are comments.  The first other line declares the
// dimensions, the second names the samples, every further one is a data
// line.  The matrix is allocated as soon as the dimensions are known and
// each value is converted straight into it; since rows are filled in file
// order and the count of data lines must equal the declared number of
// features, every row of a returned matrix was written by exactly one line.

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "arguments.h"
#include "boundary.h"
#include "norvelIO/split.h"
#include "reader_holders.h"
#include "routines.h"
#include "text/numconv.h"

namespace norvelio {
namespace {

// The value of the field [value, end), NUL-terminated at end: missing when
// empty or exactly "NA", "na" or "Na", otherwise what atof gives.
inline double convertValue(const char *value, const char *end) {
  ptrdiff_t n = end - value;
  if (n == 0) return NA_REAL;
  if (n == 2) {
    char a = value[0], b = value[1];
    if ((a == 'N' && (b == 'A' || b == 'a')) || (a == 'n' && b == 'a')) return NA_REAL;
  }
  return parseDouble(value);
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

// The size of the file a stream reads, which bounds its number of lines and
// of fields on a line; unbounded for standard input and anything but a
// regular file.
long long fileBytes(const LineStream *ls) {
  struct stat st;
  if (ls->fp != nullptr && fstat(fileno(ls->fp), &st) == 0 && S_ISREG(st.st_mode))
    return st.st_size;
  return LLONG_MAX;
}

// The R objects made at the dimension line.
struct GctResult {
  SEXP rowNames = R_NilValue;
  SEXP descriptions = R_NilValue;
  SEXP columnNames = R_NilValue;
  SEXP matrix = R_NilValue;
  double *cells = nullptr;
  int protectedCount = 0;
};

// A data line for row, split in place at its TABs: field 1 is the feature
// name, field 2 the description, the others the values in column order.
// A line beyond the declared rows only counts; a line of fewer than three
// fields is ignored and not counted.  Values go straight into the matrix;
// cells the line does not reach are NA.
void readDataLine(GctResult &out, char *line, size_t length, int row, int features, int samples,
                  int keep, int *lineCount) {
  if (row >= features) {
    ++*lineCount;
    return;
  }
  char *end = line + length;
  char *nameEnd = static_cast<char *>(memchr(line, '\t', length));
  if (nameEnd == nullptr) return;
  char *description = nameEnd + 1;
  char *descriptionEnd = static_cast<char *>(memchr(description, '\t', end - description));
  if (descriptionEnd == nullptr) return;
  *nameEnd = '\0';
  *descriptionEnd = '\0';

  // The values: the first `samples` are stored (when there is a matrix),
  // the rest must be empty (trailing TABs); a surplus value would be lost,
  // so the read is refused.
  double *cell = out.cells != nullptr ? out.cells + row : nullptr;
  const R_xlen_t stride = features;
  int values = 0;
  int lastFilledSurplus = -1;
  for (char *value = descriptionEnd + 1;;) {
    char *next;  // where the following field begins; null after the last
    double number;
    const char *numberEnd;
    if (values < samples && cell != nullptr && parseDecimalPrefix(value, &number, &numberEnd) &&
        (*numberEnd == '\t' || numberEnd == end)) {
      // The usual field, a plain decimal, is read in one pass.
      *cell = number;
      cell += stride;
      next = numberEnd == end ? nullptr : const_cast<char *>(numberEnd) + 1;
    } else {
      char *tab = static_cast<char *>(memchr(value, '\t', static_cast<size_t>(end - value)));
      char *stop = tab != nullptr ? tab : end;
      if (values < samples) {
        if (cell != nullptr) {
          *stop = '\0';
          *cell = convertValue(value, stop);
          cell += stride;
        }
      } else if (stop != value) {
        lastFilledSurplus = values;
      }
      next = tab != nullptr ? tab + 1 : nullptr;
    }
    values++;
    if (next == nullptr) break;
    value = next;
  }
  if (lastFilledSurplus >= 0)
    fail("GCT format error: data line %d ('%s') has %d values, while the 2nd line declares %d "
         "samples.",
         row + 1, line, lastFilledSurplus + 1, samples);
  if (out.matrix == R_NilValue) {  // the count alone decides now
    ++*lineCount;
    return;
  }
  for (int j = values; j < samples; j++, cell += stride) *cell = NA_REAL;
  rcall([&] {
    SET_STRING_ELT(out.rowNames, row, Rf_mkCharLenCE(line, static_cast<int>(nameEnd - line), CE_NATIVE));
    if (keep)
      SET_STRING_ELT(out.descriptions, row,
                     Rf_mkCharLenCE(description, static_cast<int>(descriptionEnd - description),
                                    CE_NATIVE));
  });
  ++*lineCount;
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
    LineStreamHolder ls(fromText ? ls_createFromBuffer(source.get())
                                 : ls_createFromFile(source.get()));

    int features = 0;
    int samples = 0;
    int lineCount = 0;
    GctResult out;
    ReaderLines lines(ls.get());
    char *line;
    size_t length;
    for (InterruptCheck interrupts; (line = lines.next(&length)) != nullptr; interrupts.step()) {
      if (line[0] == '#') continue;
      if (lineCount >= 2) {
        readDataLine(out, line, length, lineCount - 2, features, samples, keep, &lineCount);
        continue;
      }
      TextArrayHolder fields(textFieldtokP(line, "\t"));
      int fieldCount = fields->count;
      char **field = texts(fields.get());

      if (lineCount == 0) {
        if (fieldCount < 2) fail("The second line of GCT does not have two elements separated by tab");
        features = dimension(field[0]);
        samples = dimension(field[1]);
        // A dimension the input cannot hold ends in the sample- or
        // feature-number error whatever follows; the result, which it might
        // make huge, is then never allocated.
        const long long bytes = fromText ? textBytes : fileBytes(ls.get());
        const bool negative = features < 0 || samples < 0;  // R's own error
        if (negative || (features <= bytes && samples <= bytes)) rcall([&] {
          out.rowNames = Rf_protect(Rf_allocVector(STRSXP, features));
          out.protectedCount++;
          if (keep) {
            out.descriptions = Rf_protect(Rf_allocVector(STRSXP, features));
            out.protectedCount++;
          }
          out.columnNames = Rf_protect(Rf_allocVector(STRSXP, samples));
          out.protectedCount++;
          out.matrix = Rf_protect(Rf_allocMatrix(REALSXP, features, samples));
          out.protectedCount++;
          out.cells = REAL(out.matrix);
        });
      } else {
        if (static_cast<long long>(fieldCount) != static_cast<long long>(samples) + 2)
          fail("Sample number differs from the specification in the 2nd line (%d), and sample "
               "names in the 3rd line (%d)",
               samples, fieldCount - 2);
        if (out.matrix != R_NilValue) rcall([&] {
          for (int j = 0; j < samples; j++)
            SET_STRING_ELT(out.columnNames, j, Rf_mkChar(field[j + 2]));
        });
      }
      lineCount++;
    }

    if (lineCount - 2 != features)
      fail("GCT format error: feature number differs from the record in the 2nd line (%d) and "
           "rest of the file (%d). Check file consistency.",
           features, lineCount - 2);

    return rcall([&] {
      SEXP dimnames = Rf_protect(Rf_allocVector(VECSXP, 2));
      SET_VECTOR_ELT(dimnames, 0, out.rowNames);
      SET_VECTOR_ELT(dimnames, 1, out.columnNames);
      Rf_dimnamesgets(out.matrix, dimnames);
      if (keep) Rf_setAttrib(out.matrix, Rf_install("desc"), out.descriptions);
      Rf_unprotect(out.protectedCount + 1);
      return out.matrix;
    });
  });
}
