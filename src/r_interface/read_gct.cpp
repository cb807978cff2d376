// The GCT reader: an expression matrix, from a file or from text in memory.
//
// c_read_gct reads GCT 1.2.  Lines beginning with '#' are comments.  The
// first other line declares the dimensions, the second names the samples,
// every further one is a data line.  The matrix is allocated once the
// sample names are read and each value is converted straight into it;
// since rows are filled in file order and the count of data lines must
// equal the declared number of features, every row of a returned matrix
// was written by exactly one line.
//
// c_gct_read, behind read_gct() and read_gct_chunked(), reads the same way
// and also:
//   - GCT 1.3, recognised by its first line "#1.3": a second line of four
//     counts (rows, columns, row- and column-metadata fields), a header of
//     "id", the row-metadata field names and the column ids, one line per
//     column-metadata field (its name, a filler per row-metadata field, a
//     value per column), then one line per row (id, row metadata, values);
//     the metadata come back as text, one character vector per field, for
//     the R side to type;
//   - rows and columns on request: a value outside the selection is never
//     converted or stored, and the matrix holds the selected rows and
//     columns once each, in file order (the R side orders and repeats them
//     as asked);
//   - chunks: blocks of rows handed to an R function as they are read.
//
// Both routines read a value as numconv.h's readDoubleField does: missing
// or not a number, it is NA; the values that are not numbers are counted
// in one warning that shows the first, and so are the rows that end before
// their last value (a cut download), whose missing cells are NA.
//
// Nothing is allocated on the word of the dimension line alone: the
// columns are known from the header line itself, and the matrix is made
// whole at once only when the input is known to be large enough to hold
// it; otherwise it grows as rows arrive (a pipe, a compressed file, a
// /proc file, a file that grows while it is read, a line that lies), so
// that a lie costs what the input holds.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "boundary.h"
#include "input.h"
#include "reader.h"
#include "routines.h"
#include "text/numconv.h"

namespace norvelio {
namespace {

// A matrix that is grown starts with room for this many cells.
constexpr long long kFirstCells = 1 << 16;

// At most this much of a field is shown in a message.
constexpr int kShownBytes = 80;

std::string shownText(const TextSpan &t) {
  if (t.length <= kShownBytes) return std::string(t.text, static_cast<size_t>(t.length));
  return std::string(t.text, kShownBytes) + "...";
}

// What the values of a metadata field have been so far.  A field is typed
// as numbers only when no value's text says more than its number, so that
// an id such as 007 or a clone name such as 2310009E13 stays the text it
// is: integer while every value is a whole number written as R writes it
// (digits without a leading zero, "-" for a negative, never "-0") within
// R's integer range; a number while every value is such a whole part with
// an optional fraction (".5" and "5." are text) and an optional exponent,
// where an exponent needs a single digit 1-9 before the point (1e5,
// 2.5E-3), or is Inf, -Inf or NaN; text otherwise (a "+" sign, white space
// or hexadecimal make a value text).  Missing values (empty, NA, na) do
// not count; a field with no value at all is text.
enum class MetaType { kNone, kInteger, kNumber, kText };

MetaType typeOf(const TextSpan &v) {
  const char *p = v.text;
  const char *end = v.text + v.length;
  auto is = [&](const char *word) {
    return static_cast<size_t>(v.length) == strlen(word) && memcmp(v.text, word, strlen(word)) == 0;
  };
  if (is("Inf") || is("-Inf") || is("NaN")) return MetaType::kNumber;
  const char *whole = p < end && *p == '-' ? p + 1 : p;
  const char *q = whole;
  while (q < end && isDecimalDigit(*q)) q++;
  const size_t wholeDigits = static_cast<size_t>(q - whole);
  if (wholeDigits == 0 || (wholeDigits > 1 && *whole == '0')) return MetaType::kText;
  if (q == end) {
    if (wholeDigits <= 10 && !(whole != p && wholeDigits == 1 && *whole == '0')) {
      long long value = strtoll(p, nullptr, 10);
      if (value >= -INT_MAX && value <= INT_MAX) return MetaType::kInteger;
    }
    return MetaType::kNumber;
  }
  if (*q == '.') {
    const char *f = ++q;
    while (q < end && isDecimalDigit(*q)) q++;
    if (q == f) return MetaType::kText;
  }
  if (q < end && (*q == 'e' || *q == 'E')) {
    if (wholeDigits != 1 || *whole == '0') return MetaType::kText;
    q++;
    if (q < end && (*q == '-' || *q == '+')) q++;
    const char *e = q;
    while (q < end && isDecimalDigit(*q)) q++;
    if (q == e) return MetaType::kText;
  }
  return q == end ? MetaType::kNumber : MetaType::kText;
}

// A missing metadata value: empty, NA or na (Na is text there).
bool isMissingMeta(const TextSpan &v) {
  return v.length == 0 || (v.length == 2 && (memcmp(v.text, "NA", 2) == 0 || memcmp(v.text, "na", 2) == 0));
}

void widen(MetaType *type, const TextSpan &v) {
  if (*type == MetaType::kText || isMissingMeta(v)) return;
  MetaType t = typeOf(v);
  if (t > *type) *type = t;
}

// The field's values (a character vector, NA where missing) as its type
// says.
SEXP typed(SEXP texts, MetaType type) {
  if (type == MetaType::kText || type == MetaType::kNone) return texts;
  R_xlen_t n = Rf_xlength(texts);
  Rf_protect(texts);
  SEXP out = Rf_allocVector(type == MetaType::kInteger ? INTSXP : REALSXP, n);
  Rf_unprotect(1);
  for (R_xlen_t i = 0; i < n; i++) {
    SEXP t = STRING_ELT(texts, i);
    if (type == MetaType::kInteger)
      INTEGER(out)[i] = t == NA_STRING ? NA_INTEGER : parseInt(R_CHAR(t));
    else
      REAL(out)[i] = t == NA_STRING ? NA_REAL : parseDouble(R_CHAR(t));
  }
  return out;
}

// The metadata fields (a named list) as a data frame with the ids as row
// names, made unique when they repeat; runs in R.
SEXP dataFrame(SEXP fields, SEXP ids) {
  Rf_protect(fields);
  SEXP rowNames = ids;
  if (Rf_xlength(ids) == 0) {
    rowNames = Rf_allocVector(INTSXP, 0);
  } else if (Rf_any_duplicated(ids, FALSE) != 0) {
    SEXP call = Rf_protect(Rf_lang2(Rf_install("make.unique"), ids));
    rowNames = Rf_eval(call, R_BaseEnv);
    Rf_unprotect(1);
  }
  Rf_protect(rowNames);
  Rf_setAttrib(fields, R_ClassSymbol, Rf_mkString("data.frame"));
  Rf_setAttrib(fields, R_RowNamesSymbol, rowNames);
  Rf_unprotect(2);
  return fields;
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

// Whether a line (the text of a comment after its '#') begins as a
// dimension line does: a whole number, a TAB and a digit.
bool looksLikeDimensions(const char *text, size_t length) {
  size_t i = 0;
  while (i < length && isDecimalDigit(text[i])) i++;
  return i > 0 && i + 1 < length && text[i] == '\t' && isDecimalDigit(text[i + 1]);
}

// A count of the 1.3 dimension line: digits only.
int count13(const TextSpan &field, const char *what) {
  bool digits = field.length > 0;
  for (int i = 0; i < field.length; i++) digits = digits && isDecimalDigit(field.text[i]);
  if (!digits)
    fail("GCT 1.3 format error: line 2 must hold four counts (rows, columns, row-metadata "
         "fields, column-metadata fields); its %s is '%s'",
         what, field.text);
  return dimension(field.text);
}

// What the caller asked for.
struct Request {
  bool extended = false;  // c_gct_read: 1.3, selection, chunks, the not-a-number count
  bool keepDesc = false;
  bool meta = true;
  bool metaText = false;  // the metadata as text, for the caller to type
  SEXP rows = R_NilValue;  // NULL, 1-based positions or ids
  SEXP cols = R_NilValue;
  int chunkRows = 0;  // 0: the whole matrix at once
  SEXP callback = R_NilValue;
  SEXP info = R_NilValue;  // an environment for kept_rows and kept_cols
};

// The name, description (1.2) or row metadata (1.3) of a kept data line,
// set in R with its batch.
struct RowTexts {
  int row;                  // in the current matrix
  int first;                // its first span in the batch's spans
};

class GctReader {
 public:
  GctReader(const Request &request, InputLines *lines, long long inputBytes)
      : request_(request), lines_(lines), inputBytes_(inputBytes),
        header_(uArrayCreate(64, sizeof(TextSpan))), spans_(uArrayCreate(1024, sizeof(TextSpan))) {}

  void parse(char *line, size_t length);
  void rowsToR();
  SEXP finish();

 private:
  enum class Part { kFirst, kDimensions, kHeader, kColumnMeta, kData };

  int lineNumber() const { return ls_lineCountGet(lines_->stream()); }
  void readDimensions(char *line, size_t length);
  void checkDimensions(const TextSpan *field);
  void readHeader(char *line, size_t length);
  void readColumnMeta(char *line, size_t length);
  void readDataLine(char *line, size_t length);
  void selectColumns();
  void selectRows();
  void startMatrix(int rows);
  void startFirstMatrix();
  void growMatrix();
  void growColumnMeta();
  bool rowWanted(const TextSpan &id, int row);
  void convert(const TextSpan &field, double *cell, int column);
  void emitChunk();
  void warn() const;
  [[noreturn]] void selectionMissing(const char *argument, SEXP wanted,
                                     const std::vector<R_xlen_t> &unknown, int fileCount);
  SEXP result(int rows);

  const Request &request_;
  InputLines *lines_;
  long long inputBytes_;  // the size of the text, -1 when unknown
  ArrayHolder header_;  // the fields of a header line
  ArrayHolder spans_;   // the texts of the batch's kept rows

  Part part_ = Part::kFirst;
  bool v13_ = false;
  int features_ = 0, samples_ = 0, rowMeta_ = 0, columnMeta_ = 0;
  int headerLines_ = 0;  // the dimension and header lines met (1.2)
  int dataLines_ = 0;    // counted data lines (1.2) or data lines (1.3)
  int columnMetaLines_ = 0;
  int dimensionLine_ = 0;        // its number in the file
  int dimensionsInComment_ = 0;  // a comment line before it that looks like one

  // Selection: the output column of each file column (-1: not read), the
  // rows wanted by position or by id.
  std::vector<int> columnOut_;
  std::vector<int> skipRun_;  // unselected columns from each one on
  int outColumns_ = 0;
  bool selectsRows_ = false;
  std::vector<int> positionsWanted_;  // 0-based, ascending, once each
  size_t nextPosition_ = 0;           // the first not yet passed
  std::unordered_map<std::string, bool> rowById_;  // found yet?
  int rowsWanted_ = 0;
  int rowsFound_ = 0;
  Preserved keptRows_;  // INTSXP: file positions of the kept rows
  int keptRowCount_ = 0;

  // The current matrix (the whole result, or one chunk) and its texts.
  Preserved matrix_, rowNames_, descriptions_, columnNames_, rowMetaValues_, columnMetaValues_;
  Preserved rowMetaNames_, columnMetaNames_, keptColumns_;
  double *cells_ = nullptr;  // null while there is no matrix
  int matrixRows_ = 0;       // the rows it is to hold
  int capacity_ = 0;         // the rows it has room for (<= matrixRows_)
  int outRow_ = 0;
  std::vector<RowTexts> batch_;
  int chunksEmitted_ = 0;

  std::vector<MetaType> rowMetaTypes_, columnMetaTypes_;

  // Values that are not numbers, and rows short of values.
  long long notNumbers_ = 0;
  int firstNotNumberLine_ = 0, firstNotNumberColumn_ = 0;
  std::string firstNotNumber_;
  long long shortRows_ = 0;
  int firstShortLine_ = 0, firstShortValues_ = 0;
  std::string firstShortId_;
};

void GctReader::parse(char *line, size_t length) {
  if (part_ == Part::kFirst) {
    part_ = Part::kDimensions;
    if (request_.extended && length >= 4 && memcmp(line, "#1.3", 4) == 0) {
      size_t rest = 4;
      while (rest < length && (line[rest] == ' ' || line[rest] == '\t')) rest++;
      if (rest == length) {
        v13_ = true;
        return;
      }
    }
  }
  if (!v13_ && line[0] == '#') {
    // A comment where the dimensions belong that reads as them ("#1203<TAB>18",
    // as some exports write them) is named when the dimensions are missing.
    if (part_ != Part::kHeader && part_ != Part::kData && looksLikeDimensions(line + 1, length - 1))
      dimensionsInComment_ = lineNumber();
    return;
  }
  switch (part_) {
    case Part::kFirst:
    case Part::kDimensions:
      readDimensions(line, length);
      part_ = Part::kHeader;
      headerLines_++;
      return;
    case Part::kHeader:
      readHeader(line, length);
      headerLines_++;
      part_ = v13_ && columnMeta_ > 0 ? Part::kColumnMeta : Part::kData;
      return;
    case Part::kColumnMeta:
      readColumnMeta(line, length);
      if (++columnMetaLines_ == columnMeta_) part_ = Part::kData;
      return;
    case Part::kData:
      readDataLine(line, length);
      return;
  }
}

// The dimension line of GCT 1.2 as read_gct() takes it: two numbers, each
// at least a leading whole number, neither negative.
void GctReader::checkDimensions(const TextSpan *field) {
  dimensionLine_ = lineNumber();
  for (int k = 0; k < 2; k++) {
    const char *p = field[k].text;
    while (*p == ' ' || *p == '\t') p++;
    if (*p == '+' || *p == '-') p++;
    if (isDecimalDigit(*p)) continue;
    std::string comment;
    if (dimensionsInComment_ > 0)
      comment = "; line " + std::to_string(dimensionsInComment_) +
                ", which looks like them, begins with '#' and is a comment line";
    fail("GCT format error: line %d should declare the numbers of rows and columns; its fields "
         "are '%.40s' and '%.40s'%s",
         dimensionLine_, field[0].text, field[1].text, comment.c_str());
  }
  for (int k = 0; k < 2; k++) {
    const char *p = field[k].text;
    while (*p == ' ' || *p == '\t') p++;
    // A number beyond int's range is refused as such by dimension().
    long value = strtol(p, nullptr, 10);
    if (value < 0 && value >= INT_MIN)
      fail("GCT format error: line %d declares a negative number of %s: '%.40s'", dimensionLine_,
           k == 0 ? "rows" : "columns", field[k].text);
  }
}

void GctReader::readDimensions(char *line, size_t length) {
  int fieldCount = splitFields(line, length, Tabs::kEach, header_.get());
  const TextSpan *field = values<TextSpan>(header_.get());
  if (v13_) {
    if (fieldCount < 4)
      fail("GCT 1.3 format error: line 2 must hold four counts (rows, columns, row-metadata "
           "fields, column-metadata fields); it holds %d field%s",
           fieldCount, fieldCount == 1 ? "" : "s");
    features_ = count13(field[0], "first (rows)");
    samples_ = count13(field[1], "second (columns)");
    rowMeta_ = count13(field[2], "third (row-metadata fields)");
    columnMeta_ = count13(field[3], "fourth (column-metadata fields)");
  } else {
    if (fieldCount < 2) fail("The second line of GCT does not have two elements separated by tab");
    if (request_.extended) checkDimensions(field);
    features_ = dimension(field[0].text);
    samples_ = dimension(field[1].text);
  }
  selectRows();
  if (features_ >= 0 && samples_ >= 0) return;
  if (v13_) fail("GCT 1.3 format error: line 2 declares a negative count");
  // A negative dimension of 1.2 meets R's own error, as it always did.
  rcall([&] { Rf_allocVector(STRSXP, samples_ < 0 ? samples_ : features_); });
  fail("The 2nd line of GCT declares a negative dimension");
}

void GctReader::startFirstMatrix() {
  int rows = selectsRows_ ? rowsWanted_ : features_;
  if (request_.chunkRows > 0 && rows > request_.chunkRows) rows = request_.chunkRows;
  startMatrix(rows);
}

// The matrix of the next rows rows, with its texts: whole when the input
// can hold a byte for each of its cells, which any complete file does;
// else with room for a first few rows, to grow as they come.
void GctReader::startMatrix(int rows) {
  matrixRows_ = rows;
  outRow_ = 0;
  const long long width = outColumns_ > 0 ? outColumns_ : 1;
  if (inputBytes_ >= 0 && static_cast<long long>(rows) * width <= inputBytes_) {
    capacity_ = rows;
  } else {
    long long first = kFirstCells / width;
    capacity_ = first < 1 ? 1 : first < rows ? static_cast<int>(first) : rows;
  }
  const int n = capacity_;
  rcall([&] {
    rowNames_.set(Rf_allocVector(STRSXP, n));
    if (request_.keepDesc && !v13_) descriptions_.set(Rf_allocVector(STRSXP, n));
    if (v13_ && request_.meta) {
      rowMetaValues_.set(Rf_allocVector(VECSXP, rowMeta_));
      for (int f = 0; f < rowMeta_; f++) SET_VECTOR_ELT(rowMetaValues_, f, Rf_allocVector(STRSXP, n));
    }
    matrix_.set(Rf_allocMatrix(REALSXP, n, outColumns_));
    cells_ = REAL(matrix_);
  });
}

// Room for twice the rows, or, when the file says its size (a compressed
// file), for twice as many as it holds at the rate of the rows read so far
// (the bytes read run ahead of the rows, so the rate is low at first); at
// most the rows the matrix is to hold.  A complete file thus grows its
// matrix once, and one that lies costs at most twice what it holds.  The
// rows read so far and their texts are kept; texts of rows still in the
// batch are set later, at their rows, in the new vectors.
void GctReader::growMatrix() {
  long long wanted = 2LL * capacity_;
  const long long size = lsInputSize(lines_->stream());
  const unsigned long long read = lsBytesRead(lines_->stream());
  if (size > 0 && read > 0) {
    const double rate = static_cast<double>(dataLines_) / static_cast<double>(read);
    const double projected = 2 * rate * static_cast<double>(size) + 16;
    if (projected > static_cast<double>(wanted))
      wanted = projected < static_cast<double>(matrixRows_) ? static_cast<long long>(projected) : matrixRows_;
  }
  const int n = wanted < matrixRows_ ? static_cast<int>(wanted) : matrixRows_;
  const int old = capacity_;
  // Rows beyond the matrix's are passed over before they come here.
  if (n <= old) fail("GCT reader: no room for row %d of %d", outRow_ + 1, matrixRows_);
  rcall([&] {
    SEXP m = Rf_protect(Rf_allocMatrix(REALSXP, n, outColumns_));
    for (int j = 0; j < outColumns_; j++)
      memcpy(REAL(m) + static_cast<R_xlen_t>(j) * n, cells_ + static_cast<R_xlen_t>(j) * old,
             sizeof(double) * static_cast<size_t>(old));
    matrix_.set(m);
    Rf_unprotect(1);
    cells_ = REAL(matrix_);
    rowNames_.set(Rf_xlengthgets(rowNames_, n));
    if (descriptions_.get() != nullptr) descriptions_.set(Rf_xlengthgets(descriptions_, n));
    if (v13_ && request_.meta)
      for (int f = 0; f < rowMeta_; f++)
        SET_VECTOR_ELT(rowMetaValues_, f, Rf_xlengthgets(VECTOR_ELT(rowMetaValues_, f), n));
  });
  capacity_ = n;
}

void GctReader::readHeader(char *line, size_t length) {
  int fieldCount = splitFields(line, length, Tabs::kEach, header_.get());
  const TextSpan *field = values<TextSpan>(header_.get());
  const long long first = v13_ ? 1LL + rowMeta_ : 2;
  if (v13_ && fieldCount != first + samples_)
    fail("GCT 1.3 format error: line %d, the header, should hold 'id', %d row-metadata field "
         "names and %d column ids (%lld fields); it holds %d fields",
         lineNumber(), rowMeta_, samples_, first + samples_, fieldCount);
  if (static_cast<long long>(fieldCount) != static_cast<long long>(samples_) + 2 && !v13_)
    fail("Sample number differs from the specification in the 2nd line (%d), and sample "
         "names in the 3rd line (%d)",
         samples_, fieldCount - 2);
  // The header holds a field for each column and row-metadata field: from
  // here on their counts are the file's, not a claim.
  columnOut_.assign(static_cast<size_t>(samples_), 0);
  outColumns_ = samples_;
  rcall([&] {
    columnNames_.set(Rf_allocVector(STRSXP, samples_));
    for (int j = 0; j < samples_; j++)
      SET_STRING_ELT(columnNames_, j, Rf_mkCharLenCE(field[first + j].text, field[first + j].length, CE_NATIVE));
    if (v13_ && request_.meta) {
      rowMetaNames_.set(Rf_allocVector(STRSXP, rowMeta_));
      for (int f = 0; f < rowMeta_; f++)
        SET_STRING_ELT(rowMetaNames_, f, Rf_mkCharLenCE(field[1 + f].text, field[1 + f].length, CE_NATIVE));
      // The column-metadata lines are only declared: room for them grows
      // as they come.
      columnMetaNames_.set(Rf_allocVector(STRSXP, 0));
      columnMetaValues_.set(Rf_allocVector(VECSXP, 0));
    }
  });
  rowMetaTypes_.assign(static_cast<size_t>(rowMeta_), MetaType::kNone);
  columnMetaTypes_.clear();
  selectColumns();
  startFirstMatrix();
}

// Columns on request, by position or id; the matrix keeps each once, in
// file order.
void GctReader::selectColumns() {
  if (request_.cols == R_NilValue) {
    for (int j = 0; j < samples_; j++) columnOut_[j] = j;
    return;
  }
  std::vector<int> positions;
  std::vector<R_xlen_t> unknown;
  SEXP wanted = request_.cols;
  R_xlen_t n = rcall([&] { return Rf_xlength(wanted); });
  positions.reserve(static_cast<size_t>(n));
  unknown.reserve(static_cast<size_t>(n));
  rcall([&] {
    SEXP at = TYPEOF(wanted) == STRSXP ? Rf_protect(Rf_match(columnNames_, wanted, NA_INTEGER))
                                       : Rf_protect(Rf_coerceVector(wanted, INTSXP));
    for (R_xlen_t i = 0; i < n; i++) {
      int p = INTEGER(at)[i];
      if (p == NA_INTEGER || p < 1 || p > samples_) {
        unknown.push_back(i);
        continue;
      }
      positions.push_back(p - 1);
    }
    Rf_unprotect(1);
  });
  if (!unknown.empty()) selectionMissing("cols", wanted, unknown, samples_);
  for (int j = 0; j < samples_; j++) columnOut_[j] = -1;
  for (int p : positions) columnOut_[p] = 0;
  outColumns_ = 0;
  for (int j = 0; j < samples_; j++)
    if (columnOut_[j] == 0) columnOut_[j] = outColumns_++;
    else columnOut_[j] = -1;
  skipRun_.assign(static_cast<size_t>(samples_), 0);
  for (int j = samples_ - 1; j >= 0; j--)
    if (columnOut_[j] < 0) skipRun_[j] = 1 + (j + 1 < samples_ ? skipRun_[j + 1] : 0);
  rcall([&] {
    SEXP names = Rf_protect(Rf_allocVector(STRSXP, outColumns_));
    keptColumns_.set(Rf_allocVector(INTSXP, outColumns_));
    for (int j = 0; j < samples_; j++) {
      if (columnOut_[j] < 0) continue;
      SET_STRING_ELT(names, columnOut_[j], STRING_ELT(columnNames_, j));
      INTEGER(keptColumns_)[columnOut_[j]] = j + 1;
    }
    columnNames_.set(names);
    Rf_unprotect(1);
  });
}

// Rows on request: by position, known now; by id, found as the lines come
// (the first row of each id, as R's subsetting by name takes it).
void GctReader::selectRows() {
  if (request_.rows == R_NilValue) return;
  selectsRows_ = true;
  SEXP wanted = request_.rows;
  if (TYPEOF(wanted) == STRSXP) {
    rcall([&] {
      R_xlen_t n = Rf_xlength(wanted);
      for (R_xlen_t i = 0; i < n; i++) {
        SEXP id = STRING_ELT(wanted, i);
        if (id == NA_STRING) continue;
        rowById_.emplace(std::string(R_CHAR(id), static_cast<size_t>(LENGTH(id))), false);
      }
    });
    rowsWanted_ = static_cast<int>(rowById_.size());
  } else {
    std::vector<R_xlen_t> unknown;
    rcall([&] {
      SEXP at = Rf_protect(Rf_coerceVector(wanted, INTSXP));
      R_xlen_t n = Rf_xlength(at);
      for (R_xlen_t i = 0; i < n; i++) {
        int p = INTEGER(at)[i];
        if (p == NA_INTEGER || p < 1 || p > features_) {
          unknown.push_back(i);
          continue;
        }
        positionsWanted_.push_back(p - 1);
      }
      Rf_unprotect(1);
    });
    std::sort(positionsWanted_.begin(), positionsWanted_.end());
    positionsWanted_.erase(std::unique(positionsWanted_.begin(), positionsWanted_.end()), positionsWanted_.end());
    rowsWanted_ = static_cast<int>(positionsWanted_.size());
    if (!unknown.empty()) selectionMissing("rows", wanted, unknown, features_);
  }
  rcall([&] { keptRows_.set(Rf_allocVector(INTSXP, rowsWanted_)); });
}

bool GctReader::rowWanted(const TextSpan &id, int row) {
  if (!selectsRows_) return true;
  if (TYPEOF(request_.rows) != STRSXP) {
    // Rows come in ascending order.
    while (nextPosition_ < positionsWanted_.size() && positionsWanted_[nextPosition_] < row) nextPosition_++;
    return nextPosition_ < positionsWanted_.size() && positionsWanted_[nextPosition_] == row;
  }
  auto found = rowById_.find(std::string(id.text, static_cast<size_t>(id.length)));
  if (found == rowById_.end() || found->second) return false;
  found->second = true;
  return true;
}

void GctReader::readColumnMeta(char *line, size_t length) {
  int fieldCount = splitFields(line, length, Tabs::kEach, header_.get());
  const TextSpan *field = values<TextSpan>(header_.get());
  long long expected = 1LL + rowMeta_ + samples_;
  if (fieldCount != expected)
    fail("GCT 1.3 format error: line %d, column-metadata line %d of the %d declared, should hold "
         "its name, %d fillers and %d values (%lld fields); it holds %d fields",
         lineNumber(), columnMetaLines_ + 1, columnMeta_, rowMeta_, samples_, expected, fieldCount);
  if (!request_.meta) return;
  if (columnMetaLines_ == Rf_xlength(columnMetaNames_)) growColumnMeta();
  columnMetaTypes_.push_back(MetaType::kNone);
  for (int j = 0; j < samples_; j++) widen(&columnMetaTypes_[columnMetaLines_], field[1 + rowMeta_ + j]);
  rcall([&] {
    SET_STRING_ELT(columnMetaNames_, columnMetaLines_, Rf_mkCharLenCE(field[0].text, field[0].length, CE_NATIVE));
    SEXP values = Rf_allocVector(STRSXP, outColumns_);
    SET_VECTOR_ELT(columnMetaValues_, columnMetaLines_, values);
    for (int j = 0; j < samples_; j++) {
      if (columnOut_[j] < 0) continue;
      const TextSpan &v = field[1 + rowMeta_ + j];
      SET_STRING_ELT(values, columnOut_[j], isMissingMeta(v) ? NA_STRING : Rf_mkCharLenCE(v.text, v.length, CE_NATIVE));
    }
  });
}

// Room for more column-metadata lines, doubling up to the declared
// number, which is reached exactly when all of them are there.
void GctReader::growColumnMeta() {
  const long long doubled = 2 * Rf_xlength(columnMetaNames_);
  const R_xlen_t n = doubled < 16 ? (columnMeta_ < 16 ? columnMeta_ : 16) : doubled < columnMeta_ ? doubled : columnMeta_;
  rcall([&] {
    columnMetaNames_.set(Rf_xlengthgets(columnMetaNames_, n));
    columnMetaValues_.set(Rf_xlengthgets(columnMetaValues_, n));
  });
}

// column: the field's place in its line, from 1.
void GctReader::convert(const TextSpan &field, double *cell, int column) {
  FieldValue kind = readDoubleField(field.text, static_cast<size_t>(field.length), cell);
  if (kind == FieldValue::kNumber) return;
  *cell = NA_REAL;
  if (kind == FieldValue::kNotNumber && notNumbers_++ == 0) {
    firstNotNumberLine_ = lineNumber();
    firstNotNumberColumn_ = column;
    firstNotNumber_ = shownText(field);
  }
}

// A data line: its id, then its description (1.2) or row metadata (1.3),
// then the values in column order.  A 1.2 line beyond the declared rows
// only counts; a 1.2 line of fewer than three fields is ignored and not
// counted.  Values go straight into the matrix; cells the line does not
// reach are NA.
void GctReader::readDataLine(char *line, size_t length) {
  const int row = dataLines_;
  if (row >= features_) {
    dataLines_++;
    return;
  }
  FieldCursor fields(line, length);
  const int texts = v13_ ? 1 + rowMeta_ : 2;
  TextSpan text[2];
  int spansFirst = spans_->count;
  int got = 0;
  for (; got < texts && !fields.done(); got++) {
    TextSpan t = fields.next();
    if (got < 2) text[got] = t;
    appendValue(spans_.get(), t);
  }
  if (!v13_ && fields.done()) {  // fewer than three fields
    spans_->count = spansFirst;
    return;
  }
  if (v13_ && got < texts)
    fail("GCT 1.3 format error: line %d, data row %d, should begin with its id and %d "
         "row-metadata values; it holds %d field%s",
         lineNumber(), row + 1, rowMeta_, got, got == 1 ? "" : "s");
  dataLines_++;
  if (v13_ && request_.meta) {
    const TextSpan *meta = values<TextSpan>(spans_.get()) + spansFirst + 1;
    for (int f = 0; f < rowMeta_; f++) widen(&rowMetaTypes_[f], meta[f]);
  }
  bool wanted = cells_ != nullptr && rowWanted(text[0], row);
  if (!wanted) spans_->count = spansFirst;
  if (wanted && outRow_ == capacity_) growMatrix();

  // The values: the first `samples` are stored (when the row is kept), the
  // rest must be empty (trailing TABs); a surplus value would be lost, so
  // the read is refused.
  const R_xlen_t stride = capacity_;
  double *rowCells = wanted ? cells_ + outRow_ : nullptr;
  int values = 0;
  int lastFilledSurplus = -1;
  while (!fields.done()) {
    if (values >= samples_) {
      TextSpan field = fields.next();
      if (field.length > 0) lastFilledSurplus = values;
      values++;
      continue;
    }
    int out = wanted ? columnOut_[values] : -1;
    if (out < 0) {
      // Values outside the selection are passed over a run at a time,
      // never converted.
      values += fields.skip(wanted ? skipRun_[values] : samples_ - values);
      continue;
    }
    double *cell = rowCells + out * stride;
    // The usual field, a plain decimal, is read in one pass.
    if (!fields.nextNumber(cell)) convert(fields.next(), cell, texts + values + 1);
    values++;
  }
  if (lastFilledSurplus >= 0)
    fail("GCT format error: data line %d ('%s') has %d values, while the 2nd line declares %d "
         "samples.",
         row + 1, text[0].text, lastFilledSurplus + 1, samples_);
  if (values < samples_ && shortRows_++ == 0) {
    firstShortLine_ = lineNumber();
    firstShortValues_ = values;
    firstShortId_ = shownText(text[0]);
  }
  if (!wanted) return;
  for (int j = values; j < samples_; j++)
    if (columnOut_[j] >= 0) rowCells[columnOut_[j] * stride] = NA_REAL;
  batch_.push_back({outRow_, spansFirst});
  if (selectsRows_) {
    INTEGER(keptRows_)[keptRowCount_++] = row + 1;
    rowsFound_++;
  }
  if (++outRow_ == matrixRows_ && request_.chunkRows > 0) emitChunk();
}

void GctReader::rowsToR() {
  const TextSpan *span = values<TextSpan>(spans_.get());
  for (const RowTexts &t : batch_) {
    const TextSpan *s = span + t.first;
    SET_STRING_ELT(rowNames_, t.row, Rf_mkCharLenCE(s[0].text, s[0].length, CE_NATIVE));
    if (!v13_) {
      if (request_.keepDesc)
        SET_STRING_ELT(descriptions_, t.row, Rf_mkCharLenCE(s[1].text, s[1].length, CE_NATIVE));
    } else if (request_.meta) {
      for (int f = 0; f < rowMeta_; f++) {
        const TextSpan &v = s[1 + f];
        SET_STRING_ELT(VECTOR_ELT(rowMetaValues_, f), t.row,
                       isMissingMeta(v) ? NA_STRING : Rf_mkCharLenCE(v.text, v.length, CE_NATIVE));
      }
    }
  }
  batch_.clear();
  spans_->count = 0;
}

// The matrix with its names and, for the R side, what it needs to finish
// the result.
SEXP GctReader::result(int rows) {
  SEXP m = matrix_;
  if (rows < capacity_) {  // the last chunk: only the rows read
    m = Rf_allocMatrix(REALSXP, rows, outColumns_);
    for (int j = 0; j < outColumns_; j++)
      memcpy(REAL(m) + static_cast<R_xlen_t>(j) * rows, cells_ + static_cast<R_xlen_t>(j) * capacity_,
             sizeof(double) * static_cast<size_t>(rows));
  }
  Rf_protect(m);
  auto shorten = [&](SEXP x) { return rows < capacity_ ? Rf_xlengthgets(x, rows) : x; };
  auto attach = [&](const char *name, SEXP value) {
    Rf_protect(value);
    Rf_setAttrib(m, Rf_install(name), value);
    Rf_unprotect(1);
  };
  SEXP dimnames = Rf_protect(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(dimnames, 0, shorten(rowNames_));
  SET_VECTOR_ELT(dimnames, 1, columnNames_);
  Rf_dimnamesgets(m, dimnames);
  Rf_unprotect(1);
  if (request_.keepDesc && !v13_) attach("desc", shorten(descriptions_));
  if (!request_.extended) {
    Rf_unprotect(1);
    return m;
  }
  if (v13_ && request_.meta) {
    SEXP rdesc = Rf_protect(Rf_allocVector(VECSXP, rowMeta_));
    for (int f = 0; f < rowMeta_; f++)
      SET_VECTOR_ELT(rdesc, f, typed(shorten(VECTOR_ELT(rowMetaValues_, f)), request_.metaText ? MetaType::kText : rowMetaTypes_[f]));
    Rf_setAttrib(rdesc, R_NamesSymbol, rowMetaNames_);
    attach("rdesc", dataFrame(rdesc, VECTOR_ELT(Rf_getAttrib(m, R_DimNamesSymbol), 0)));
    SEXP cdesc = Rf_protect(Rf_allocVector(VECSXP, columnMeta_));
    for (int f = 0; f < columnMeta_; f++)
      SET_VECTOR_ELT(cdesc, f, typed(VECTOR_ELT(columnMetaValues_, f), request_.metaText ? MetaType::kText : columnMetaTypes_[f]));
    Rf_setAttrib(cdesc, R_NamesSymbol, columnMetaNames_);
    attach("cdesc", dataFrame(cdesc, columnNames_));
    Rf_unprotect(2);
  }
  // What the R side needs to order a selection goes beside the matrix, not
  // on it: a matrix handed back unchanged is never copied.
  if (request_.info != R_NilValue) {
    if (request_.rows != R_NilValue) {
      SEXP kept = Rf_protect(Rf_allocVector(INTSXP, rows));
      memcpy(INTEGER(kept), INTEGER(keptRows_) + (keptRowCount_ - rows), sizeof(int) * static_cast<size_t>(rows));
      Rf_defineVar(Rf_install("kept_rows"), kept, request_.info);
      Rf_unprotect(1);
    }
    if (request_.cols != R_NilValue) Rf_defineVar(Rf_install("kept_cols"), keptColumns_, request_.info);
  }
  Rf_unprotect(1);
  return m;
}

// Rows or columns asked for that the file does not have: the elements of
// `wanted` at `unknown`.  The R side, which words every selection error the
// same way, finds them in the info environment as `missing`, with the
// argument's name (`missing_arg`) and the file's number of rows or columns
// (`file_count`).
void GctReader::selectionMissing(const char *argument, SEXP wanted,
                                 const std::vector<R_xlen_t> &unknown, int fileCount) {
  if (request_.info != R_NilValue) {
    rcall([&] {
      R_xlen_t n = static_cast<R_xlen_t>(unknown.size());
      SEXP missing = Rf_protect(Rf_allocVector(TYPEOF(wanted) == STRSXP ? STRSXP : INTSXP, n));
      for (R_xlen_t k = 0; k < n; k++) {
        R_xlen_t i = unknown[static_cast<size_t>(k)];
        if (TYPEOF(wanted) == STRSXP)
          SET_STRING_ELT(missing, k, STRING_ELT(wanted, i));
        else
          INTEGER(missing)[k] = TYPEOF(wanted) == INTSXP ? INTEGER(wanted)[i] : static_cast<int>(REAL(wanted)[i]);
      }
      Rf_defineVar(Rf_install("missing"), missing, request_.info);
      SEXP name = Rf_protect(Rf_mkString(argument));
      Rf_defineVar(Rf_install("missing_arg"), name, request_.info);
      SEXP count = Rf_protect(Rf_ScalarInteger(fileCount));
      Rf_defineVar(Rf_install("file_count"), count, request_.info);
      Rf_unprotect(3);
    });
  }
  failAs(Failure::kArgument, "%zu of the %s asked for %s not in the file", unknown.size(),
         argument, unknown.size() == 1 ? "is" : "are");
}

// One R warning for the values that were not numbers and one for the rows
// short of values; runs in R.
void GctReader::warn() const {
  if (notNumbers_ > 0) {
    std::string text = std::to_string(notNumbers_) + (notNumbers_ == 1 ? " value is" : " values are") +
                       " not a number and read as NA; the first, line " +
                       std::to_string(firstNotNumberLine_) + ", column " +
                       std::to_string(firstNotNumberColumn_) + ": '" + firstNotNumber_ + "'";
    Rf_warningcall(R_NilValue, "%s", text.c_str());
  }
  if (shortRows_ > 0) {
    std::string text = std::to_string(shortRows_) + (shortRows_ == 1 ? " row has" : " rows have") +
                       " fewer values than the " + std::to_string(samples_) +
                       " samples declared (a file cut short?); the values missing read as NA; the "
                       "first, line " + std::to_string(firstShortLine_) + " ('" + firstShortId_ +
                       "'), has " + std::to_string(firstShortValues_) +
                       (firstShortValues_ == 1 ? " value" : " values");
    Rf_warningcall(R_NilValue, "%s", text.c_str());
  }
}

void GctReader::emitChunk() {
  rcall([&] {
    rowsToR();
    SEXP chunk = Rf_protect(result(outRow_));
    SEXP call = Rf_protect(Rf_lang2(request_.callback, chunk));
    Rf_eval(call, R_GlobalEnv);
    Rf_unprotect(2);
  });
  chunksEmitted_++;
  int remaining = (selectsRows_ ? rowsWanted_ : features_) - (selectsRows_ ? rowsFound_ : dataLines_);
  if (remaining > 0) startMatrix(remaining < request_.chunkRows ? remaining : request_.chunkRows);
  else cells_ = nullptr, matrixRows_ = 0, capacity_ = 0, outRow_ = 0;
}

SEXP GctReader::finish() {
  if (v13_ && part_ != Part::kData)
    fail("GCT 1.3 format error: the file ends at line %d, before its %s", lineNumber(),
         part_ == Part::kColumnMeta ? "column-metadata lines end"
         : part_ == Part::kHeader   ? "header line"
                                    : "dimension line");
  if (v13_ && dataLines_ != features_)
    fail("GCT 1.3 format error: line 2 declares %d column-metadata lines and %d data rows "
         "(%lld lines after the header), but the file has %lld lines after the header (it ends "
         "at line %d)",
         columnMeta_, features_, static_cast<long long>(columnMeta_) + features_,
         static_cast<long long>(columnMetaLines_) + dataLines_, lineNumber());
  if (request_.extended && !v13_) {
    if (headerLines_ == 0 && lineNumber() == 0) fail("GCT format error: the file is empty");
    if (headerLines_ < 2)
      fail("GCT format error: the file ends at line %d, before its %s", lineNumber(),
           headerLines_ == 0 ? "dimension line (the numbers of rows and columns)"
                             : "header line (the sample names)");
    if (dataLines_ != features_)
      fail("GCT format error: line %d declares %d rows, but the file has %d data line%s",
           dimensionLine_, features_, dataLines_, dataLines_ == 1 ? "" : "s");
  }
  // The lines after the dimension line, counted from the sample names on.
  if (!v13_ && dataLines_ + headerLines_ - 2 != features_)
    fail("GCT format error: feature number differs from the record in the 2nd line (%d) and "
         "rest of the file (%d). Check file consistency.",
         features_, dataLines_ + headerLines_ - 2);
  if (selectsRows_ && rowsFound_ < rowsWanted_) {
    SEXP wanted = request_.rows;
    R_xlen_t n = rcall([&] { return Rf_xlength(wanted); });
    std::vector<R_xlen_t> unknown;
    unknown.reserve(static_cast<size_t>(n));
    std::string id;
    for (R_xlen_t i = 0; i < n; i++) {
      SEXP text = STRING_ELT(wanted, i);  // a character vector without NA
      id.assign(R_CHAR(text), static_cast<size_t>(LENGTH(text)));
      auto found = rowById_.find(id);
      if (found != rowById_.end() && !found->second) unknown.push_back(i);
    }
    selectionMissing("rows", wanted, unknown, features_);
  }
  if (request_.chunkRows > 0) {
    if (outRow_ > 0) emitChunk();
    rcall([&] { warn(); });
    return R_NilValue;
  }
  return rcall([&] {
    rowsToR();
    SEXP m = Rf_protect(result(outRow_));
    warn();
    Rf_unprotect(1);
    return m;
  });
}

SEXP readGct(const Request &request, SEXP filename, SEXP pchr) {
  if (filename == R_NilValue && pchr == R_NilValue)
    fail("Either 'filename' or 'pchr' must be non-NULL");
  if (filename != R_NilValue && pchr != R_NilValue)
    fail("Only one of 'filename' and 'pchr' can be not NULL");
  InputLines lines(pchr != R_NilValue ? openText(pchr, "pchr") : openInput(filename, "filename"));
  GctReader gct(request, &lines, lsTextSize(lines.stream()));
  lines.batches([&](char *line, size_t length) { gct.parse(line, length); },
                [&] { gct.rowsToR(); });
  return gct.finish();
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_gct(SEXP filename, SEXP pchr, SEXP keepDesc) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    int keep = rcall([&] { return Rf_asLogical(keepDesc); });
    if (keep == NA_LOGICAL) fail("'keep.desc' must be TRUE or FALSE");
    Request request;
    request.keepDesc = keep != 0;
    return readGct(request, filename, pchr);
  });
}

extern "C" SEXP c_gct_read(SEXP filename, SEXP pchr, SEXP keepDesc, SEXP rows, SEXP cols,
                           SEXP meta, SEXP chunkRows, SEXP callback, SEXP info) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    Request request;
    request.extended = true;
    rcall([&] {
      request.keepDesc = Rf_asLogical(keepDesc) == TRUE;
      // meta = "text": the metadata untyped, for types the caller names.
      request.metaText = TYPEOF(meta) == STRSXP;
      request.meta = request.metaText || Rf_asLogical(meta) == TRUE;
      request.chunkRows = chunkRows == R_NilValue ? 0 : Rf_asInteger(chunkRows);
    });
    request.rows = rows;
    request.cols = cols;
    request.callback = callback;
    if (info != R_NilValue && TYPEOF(info) != ENVSXP) fail("'info' must be an environment");
    request.info = info;
    if (request.chunkRows < 0 || request.chunkRows == NA_INTEGER) fail("'chunk_rows' must be a positive number");
    return readGct(request, filename, pchr);
  });
}

// c_meta_column: one metadata field of text (a GCTX dataset of strings) typed
// by the rule the GCT reader types its fields with.
extern "C" SEXP c_meta_column(SEXP v) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    if (TYPEOF(v) != STRSXP) fail("a metadata field must be a character vector");
    return rcall([&] {
      R_xlen_t n = XLENGTH(v);
      MetaType type = MetaType::kNone;
      SEXP texts = Rf_protect(Rf_allocVector(STRSXP, n));
      for (R_xlen_t i = 0; i < n; i++) {
        SEXP s = STRING_ELT(v, i);
        TextSpan t{R_CHAR(s), LENGTH(s)};
        if (s == NA_STRING || isMissingMeta(t)) {
          SET_STRING_ELT(texts, i, NA_STRING);
          continue;
        }
        SET_STRING_ELT(texts, i, s);
        widen(&type, t);
      }
      SEXP out = typed(texts, type);
      Rf_unprotect(1);
      return out;
    });
  });
}
