// GCT: the text rules of an expression matrix file, version 1.2 or 1.3.
//
// GCT 1.2: lines beginning with '#' are comments.  The first other line
// declares the dimensions, the second names the samples, every further one
// is a data line (id, description, values).  GCT 1.3 is recognised by its
// first line "#1.3": a second line of four counts (rows, columns, row- and
// column-metadata fields), a header of "id", the row-metadata field names
// and the column ids, one line per column-metadata field (its name, a
// filler per row-metadata field, a value per column), then one line per row
// (id, row metadata, values).
//
// GctParser takes the lines one at a time and says what each one was; it
// checks every count the file declares against what the file holds and
// reads a data line's values into cells the caller gives (a matrix column
// apart from the next).  Values follow the readers' number rule
// (readDoubleField, text/numconv.h): missing or not a number, a value reads
// as the caller's missing value; those that are not numbers are counted,
// and so are the rows that end before their last value (a cut download).
//
// GctSelection holds the rows and columns asked for (ids as plain
// strings) and where each kept value goes; the growth policy says how much
// room a matrix filled row by row takes; readGct() is the reading loop
// that drives the three and hands what it reads to a sink (see there).
//
// A fault of the file is a FormatError whose text is the whole message; the
// caller adds nothing.  Nothing here knows of R: the R interface drives the
// loop with its matrix sink, and so do the kernel tests and the fuzzers
// with plain ones.
#ifndef NORVELIO_FORMATS_GCT_H
#define NORVELIO_FORMATS_GCT_H

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fields.h"
#include "io/sink.h"
#include "norvelIO/array.h"
#include "rules.h"
#include "text/numconv.h"

namespace norvelio {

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

// The type of one value, missing or not.
MetaType metaTypeOf(const TextSpan &v);

// A missing metadata value: empty, NA or na (Na is text there).
bool isMissingMeta(const TextSpan &v);

// The type of a field once v is among its values.
void widenMetaType(MetaType *type, const TextSpan &v);

// A metadata value that the caller asks to be a number or a whole number
// reads by the values' rule (readDoubleField, text/numconv.h), so that a
// text means the same number in a field as in a cell ("-inf", " 2 ", "+5"
// included): missing, a number, or no number.  A whole number is a number
// without a fraction within R's integer range (-2147483647 ...
// 2147483647); any other number, NaN and the infinities included, is none.
// *value is set only for kNumber.
FieldValue metaDouble(const TextSpan &v, double *value);
FieldValue metaInteger(const TextSpan &v, int *value);
// The whole-number rule alone, for a value already a double.
bool wholeInteger(double v, int *value);

// Which files a parser takes.  kCurrent: 1.2 and 1.3, the dimension line
// checked as numbers and every count against the file.  kPlain: 1.2 only
// ("#1.3" is a comment), as the oldest routine has always read it: the
// dimensions read as atoi reads them, and only the count of data lines
// checked at the end; a negative dimension is left to the caller.
enum class GctDialect { kCurrent, kPlain };

// Where a data line's values go.  The value of file column j is stored at
// row[out[j] * stride] when out[j] >= 0, and passed over unconverted when
// it is -1; skip[j] is then the number of unselected columns from j on.
// With row null the line's values are only checked.
struct GctCells {
  double *row;
  long long stride;
  const int *out;
  const int *skip;
};

// The map of a column selection over fileColumns columns: positions (from
// 0, in range, in any order, repeats allowed) are kept once each, in file
// order.  Fills out and skip as GctCells reads them and returns the number
// of columns kept.
int gctColumnMap(int fileColumns, const std::vector<int> &positions, std::vector<int> *out,
                 std::vector<int> *skip);

class GctParser {
 public:
  // What a line was.
  enum class Line { kSkipped, kDimensions, kHeader, kColumnMeta, kData };

  // typeMeta: widen the types of the metadata fields as their values come
  // (rowMetaTypes, columnMetaTypes).  missing: the value a cell reads as
  // when its field is missing or not a number.
  GctParser(GctDialect dialect, bool typeMeta, double missing);

  // Takes the next line (writable: its fields are split in place, and
  // stay valid while the line does) with its number in the input.  For
  // kHeader, fields() holds the header line's fields; for kColumnMeta, the
  // line's.  A data line is left whole, for rowTexts() and rowValues().
  Line line(char *text, size_t length, int number);

  // The fields of the header or column-metadata line just taken.
  const TextSpan *fields() const { return values<TextSpan>(fields_.get()); }
  // Where the column ids start in the header line, and where a
  // column-metadata line's values start.
  int firstColumn() const { return version13_ ? 1 + rowMeta_ : 2; }
  int firstMetaValue() const { return 1 + rowMeta_; }
  // Which column-metadata line was just taken, from 0.
  int columnMetaIndex() const { return columnMetaLines_ - 1; }

  // A data line, whose fields *fields is at the start of: its id and texts
  // (the description, or the row metadata) appended to spans (an Array of
  // TextSpan), *fields left at its first value; returns the row's number
  // from 0.  -1 when the line is no row:
  // beyond the declared rows (it is only counted), or a 1.2 line of fewer
  // than three fields (not counted); spans are then as they were.
  int rowTexts(FieldCursor *fields, int number, Array *spans);
  // The values of the data line of row, fields being at its first value
  // (as rowTexts left them) and id its first field; cells the line does
  // not reach are missing.
  void rowValues(FieldCursor fields, GctCells cells, int row, const TextSpan &id, int number);

  // The input ended after line lastLine (0: it held none); throws when a
  // part is missing or the counts disagree.
  void finish(int lastLine) const;

  bool version13() const { return version13_; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int rowMeta() const { return rowMeta_; }
  int columnMeta() const { return columnMeta_; }
  int dataLines() const { return dataLines_; }
  // The number of texts before a data line's values.
  int rowTextCount() const { return version13_ ? 1 + rowMeta_ : 2; }

  std::vector<MetaType> rowMetaTypes, columnMetaTypes;

  // The two warnings of a read, "" when there is nothing to say: values
  // that were not numbers, rows short of values.
  std::string notNumbersWarning() const;
  std::string shortRowsWarning() const;

 private:
  enum class Part { kFirst, kDimensions, kHeader, kColumnMeta, kData };
  struct ArrayFree {
    void operator()(Array *a) const { uArrayDestroy(a); }
  };

  void dimensions(char *text, size_t length, int number);
  void checkDimensions(const TextSpan *field, int number) const;
  void header(char *text, size_t length, int number);
  void columnMetaLine(char *text, size_t length, int number);
  void convert(const TextSpan &field, double *cell, int column, int number);

  const GctDialect dialect_;
  const bool typeMeta_;
  const double missing_;
  std::unique_ptr<Array, ArrayFree> fields_;

  Part part_ = Part::kFirst;
  bool version13_ = false;
  int rows_ = 0, columns_ = 0, rowMeta_ = 0, columnMeta_ = 0;
  int headerLines_ = 0;  // the dimension and header lines met (1.2)
  int dataLines_ = 0;    // counted data lines (1.2) or data lines (1.3)
  int columnMetaLines_ = 0;
  int dimensionLine_ = 0;        // its number in the input
  int dimensionsInComment_ = 0;  // a comment line before it that looks like one

  // Values that are not numbers, and rows short of values.
  long long notNumbers_ = 0;
  int firstNotNumberLine_ = 0, firstNotNumberColumn_ = 0;
  std::string firstNotNumber_;
  long long shortRows_ = 0;
  int firstShortLine_ = 0, firstShortValues_ = 0;
  std::string firstShortId_;
};

// --- Selection -----------------------------------------------------------

// The rows or the columns asked for: all of them, by position (from 1, in
// any order, repeats allowed) or by id.
struct GctWanted {
  enum class By { kAll, kPositions, kIds };
  By by = By::kAll;
  std::vector<int> positions;
  std::vector<std::string> ids;
};

// Rows or columns asked for that the file does not have: the places in
// the wanted list of those missing, which argument ("rows" or "cols") and
// the file's number of rows or columns.  Thrown by the selection; it ends
// the read.
struct GctMissing {
  const char *argument;
  std::vector<size_t> unknown;
  int fileCount;
};

// The rows and columns asked for: which file columns are read and where
// each goes, which rows are kept (once each, in file order) and their file
// positions, so that the caller can put them in the order asked.
class GctSelection {
 public:
  GctSelection(GctWanted rows, GctWanted cols) : rows_(std::move(rows)), cols_(std::move(cols)) {}

  // Rows on request: by position, known once the file's rows are; by id,
  // found as the lines come (the first row of each id).  Throws GctMissing
  // for positions beyond fileRows.
  void rows(int fileRows);
  // Columns on request, by position or id among the file's column ids;
  // throws GctMissing for those it does not have.
  void columns(int fileColumns, const TextSpan *ids);

  bool selectsRows() const { return rows_.by != GctWanted::By::kAll; }
  bool selectsColumns() const { return cols_.by != GctWanted::By::kAll; }
  // Whether row (from 0) with this id is kept.
  bool rowWanted(const TextSpan &id, int row);
  void kept(int row) {
    if (!selectsRows()) return;
    keptRows_.push_back(row + 1);
  }
  // Throws GctMissing for the ids asked for that no row carried.
  void checkRowsFound(int fileRows) const;

  // The rows to read of a file of fileRows rows, and how many of them came
  // among dataLines lines.
  int rowsToRead(int fileRows) const { return selectsRows() ? rowsWanted_ : fileRows; }
  int rowsRead(int dataLines) const { return selectsRows() ? static_cast<int>(keptRows_.size()) : dataLines; }
  int outColumns() const { return outColumns_; }
  // The matrix column of file column j, -1 when it is not read.
  int outOf(int j) const { return columnOut_[j]; }
  GctCells cells(double *row, long long stride) const {
    return {row, stride, columnOut_.data(), skipRun_.data()};
  }
  // The file positions (from 1) of the rows kept so far, and of the kept
  // columns, in matrix order; empty when not selected.
  const std::vector<int> &keptRows() const { return keptRows_; }
  const std::vector<int> &keptColumns() const { return keptColumns_; }

 private:
  const GctWanted rows_, cols_;
  std::vector<int> columnOut_;  // -1: not read
  std::vector<int> skipRun_;    // unselected columns from each one on
  int outColumns_ = 0;
  std::vector<int> positionsWanted_;  // 0-based, ascending, once each
  size_t nextPosition_ = 0;           // the first not yet passed
  std::unordered_map<std::string, bool> rowById_;  // found yet?
  int rowsWanted_ = 0;
  std::vector<int> keptRows_, keptColumns_;
};

// --- Growth policy -------------------------------------------------------

// A matrix filled row by row is made whole at once only when the input is
// known to be large enough to hold it; otherwise it grows as rows arrive (a
// pipe, a compressed file, a /proc file, a file that grows while it is
// read, a line that lies), so that a lie costs what the input holds.

// The rows a matrix of `rows` rows and `columns` columns has room for at
// first: all of them when the input's text (inputBytes, -1 when unknown)
// holds a byte per cell, else a first few.
int gctFirstRoom(int rows, int columns, long long inputBytes);

// The rows it has room for once its `room` rows are full: twice as many,
// or, when the input says its size (inputSize > 0, a compressed file),
// twice as many as it holds at the rate of the dataLines lines read in
// bytesRead bytes; all `rows` once they are at most kDeclaredReach times
// the room.  Never more than `rows`; `room` itself when the matrix is full.
int gctGrownRoom(int room, int rows, long long inputSize, unsigned long long bytesRead, int dataLines);

// --- The reading loop ----------------------------------------------------

// read(lines, parser, selection, sink, chunkRows) reads a whole input:
// lines.batches(parse, flush) hands it out a line at a time (flush() after
// each batch), lines.lineNumber() is the number of the line just handed.
// chunkRows > 0 hands the rows on in matrices of that many rows.
//
// The sink (the R interface's matrix sink, a test's plain one):
//   void negativeDimension(int value);  the plain dialect's, before the
//                                       read fails
//   void header(const TextSpan *fields, int rows);  the header line: the
//        kept columns' ids (selection.outOf), the first matrix of rows rows
//   void columnMeta(const TextSpan *fields, int index);  a metadata line
//   bool open() const;        the rows read go somewhere (not once the
//                             last chunk went)
//   double *nextRow();  long long stride() const;  the cells of the next
//                             kept row, the matrix growing when full
//   Array *spans();           where a data line's texts are appended
//   bool keep(int first);     the row just filled is kept, its texts at
//                             spans()[first]; true when the matrix is full
//   void flush();             the batch's kept rows' texts, after a batch
//   void chunk(int rows);     the rows held, as a chunk; then a matrix for
//                             the next rows (none when 0)
//   int rowsHeld() const;
// Each of these is told the parser and the selection when it is made.
// A fault of the file is a FormatError, a selection the file cannot give a
// GctMissing; the loop ends there.  After the loop the caller takes the
// warnings from the parser and the result from the sink.
template <typename Lines, typename Sink>
class GctReader {
 public:
  GctReader(GctParser &parser, GctSelection &selection, Sink &sink, int chunkRows)
      : parser_(parser), selection_(selection), sink_(sink), chunkRows_(chunkRows) {}

  void read(Lines &lines) {
    lines.batches([&](char *text, size_t length) { line(text, length, lines.lineNumber()); },
                  [&] { sink_.flush(); });
    parser_.finish(lines.lineNumber());
    selection_.checkRowsFound(parser_.rows());
    if (chunkRows_ > 0 && sink_.rowsHeld() > 0) sink_.chunk(0);
  }

 private:
  void line(char *text, size_t length, int number) {
    switch (parser_.line(text, length, number)) {
      case GctParser::Line::kSkipped:
        return;
      case GctParser::Line::kDimensions: {
        const int rows = parser_.rows(), columns = parser_.columns();
        selection_.rows(rows);
        if (rows >= 0 && columns >= 0) return;
        sink_.negativeDimension(columns < 0 ? columns : rows);
        throw FormatError("The 2nd line of GCT declares a negative dimension", number);
      }
      case GctParser::Line::kHeader: {
        const TextSpan *fields = parser_.fields();
        selection_.columns(parser_.columns(), fields + parser_.firstColumn());
        int rows = selection_.rowsToRead(parser_.rows());
        if (chunkRows_ > 0 && rows > chunkRows_) rows = chunkRows_;
        sink_.header(fields, rows);
        return;
      }
      case GctParser::Line::kColumnMeta:
        sink_.columnMeta(parser_.fields(), parser_.columnMetaIndex());
        return;
      case GctParser::Line::kData:
        dataLine(text, length, number);
        return;
    }
  }

  // A data line's texts wait in the sink's spans for their batch to be
  // flushed; its values go straight into the matrix, when the row is kept.
  void dataLine(char *text, size_t length, int number) {
    FieldCursor fields(text, length);
    Array *spans = sink_.spans();
    const int first = spans->count;
    const int row = parser_.rowTexts(&fields, number, spans);
    if (row < 0) return;
    const TextSpan id = values<TextSpan>(spans)[first];
    const bool wanted = sink_.open() && selection_.rowWanted(id, row);
    if (!wanted) spans->count = first;
    double *cells = wanted ? sink_.nextRow() : nullptr;
    parser_.rowValues(fields, selection_.cells(cells, sink_.stride()), row, id, number);
    if (!wanted) return;
    selection_.kept(row);
    if (sink_.keep(first) && chunkRows_ > 0) {
      const int remaining = selection_.rowsToRead(parser_.rows()) - selection_.rowsRead(parser_.dataLines());
      sink_.chunk(remaining < chunkRows_ ? remaining : chunkRows_);
    }
  }

  GctParser &parser_;
  GctSelection &selection_;
  Sink &sink_;
  const int chunkRows_;
};

// --- Writing -----------------------------------------------------------------
//
// The writer's rules, so that every matrix written reads back as itself:
//   - no text (an id, a description, a metadata field's name, a text
//     value) holds a TAB, LF or CR: it would move the fields or lines after
//     it;
//   - an id or a field name is never missing; a missing description or
//     text value is written NA, which reads back as missing;
//   - a text that begins a line (a row id; in 1.3 the name of a
//     column-metadata field) does not begin with '#', which marks a
//     comment;
//   - cells and numeric metadata as writeDoubleField and writeIntField
//     spell them (text/numconv.h);
//   - 1.2: "#1.2", the dimensions, "Name", "Description" and the column
//     ids, then per row its id, its description (its id when the matrix
//     has none) and its values; a row of a matrix without columns ends
//     with a TAB after its description, since the reader passes over a
//     data line of fewer than three fields;
//   - 1.3: "#1.3", the four counts, "id", the row-metadata field names and
//     the column ids, one line per column-metadata field (its name, the
//     filler "na" for each row-metadata field, a value per column), then
//     per row its id, its row-metadata values and its values.
//
// The matrix is the caller's (template parameter M), seen through:
//   int rows(), cols();
//   GctText rowId(int i), colId(int j);
//   bool hasDescriptions(); GctText description(int i);        (1.2)
//   int metaCount(GctSide s); GctText metaName(GctSide s, int k);
//   GctValue metaValue(GctSide s, int k, int i);               (1.3)
//   const double *doubles(); const int *integers();  column-major cells,
//     one of them non-null.

enum class GctSide { kRow, kColumn };

// A text to write; text null when it is missing (R's NA).
struct GctText {
  const char *text;
  size_t length;
};

// One metadata value.
struct GctValue {
  enum class Type { kText, kInteger, kDouble } type;
  GctText text;
  int integer;
  double number;
};

// What keeps a text from reading back as itself.
enum class GctFault { kNone, kMissing, kBreaksLine, kBeginsComment };

// The words after "its id", "its name" ...: "is NA", "contains a TAB or
// newline", "begins with '#', which marks a comment line".
const char *gctFaultText(GctFault fault);

// The first text that breaks a rule, sides in order (rows, then columns),
// within a side the metadata field names, then each row or column: its
// id, its description, its metadata values.
struct GctTextFault {
  enum class What { kFieldName, kId, kDescription, kFieldValue };
  GctFault fault = GctFault::kNone;
  GctSide side = GctSide::kRow;
  What what = What::kId;
  int index = 0;  // the row or column, from 0
  int field = 0;  // the metadata field, from 0
};

namespace gctwrite {

inline bool breaksLine(const GctText &t) {
  for (size_t k = 0; k < t.length; k++)
    if (t.text[k] == '\t' || t.text[k] == '\n' || t.text[k] == '\r') return true;
  return false;
}

// The fault of an id or a field name (never missing).
inline GctFault nameFault(const GctText &t, bool beginsLine) {
  if (t.text == nullptr) return GctFault::kMissing;
  if (breaksLine(t)) return GctFault::kBreaksLine;
  if (beginsLine && t.length > 0 && t.text[0] == '#') return GctFault::kBeginsComment;
  return GctFault::kNone;
}

// The fault of a description or text value (missing is written NA).
inline GctFault valueFault(const GctText &t) {
  return t.text != nullptr && breaksLine(t) ? GctFault::kBreaksLine : GctFault::kNone;
}

template <typename M>
bool sideFault(const M &m, GctSide side, bool version13, GctTextFault *out) {
  const bool rows = side == GctSide::kRow;
  const int n = rows ? m.rows() : m.cols();
  const int fields = version13 ? m.metaCount(side) : 0;
  out->side = side;
  for (int k = 0; k < fields; k++) {
    GctFault f = nameFault(m.metaName(side, k), version13 && !rows);
    if (f != GctFault::kNone) {
      *out = {f, side, GctTextFault::What::kFieldName, 0, k};
      return true;
    }
  }
  const bool descriptions = !version13 && rows && m.hasDescriptions();
  for (int i = 0; i < n; i++) {
    GctFault f = nameFault(rows ? m.rowId(i) : m.colId(i), rows);
    if (f != GctFault::kNone) {
      *out = {f, side, GctTextFault::What::kId, i, 0};
      return true;
    }
    if (descriptions && (f = valueFault(m.description(i))) != GctFault::kNone) {
      *out = {f, side, GctTextFault::What::kDescription, i, 0};
      return true;
    }
    for (int k = 0; k < fields; k++) {
      GctValue v = m.metaValue(side, k, i);
      if (v.type == GctValue::Type::kText && (f = valueFault(v.text)) != GctFault::kNone) {
        *out = {f, side, GctTextFault::What::kFieldValue, i, k};
        return true;
      }
    }
  }
  return false;
}

inline void putText(Sink &out, const GctText &t) {
  if (t.text == nullptr)
    out.put("NA", 2);
  else
    out.put(t.text, t.length);
}

inline void putValue(Sink &out, const GctValue &v) {
  if (v.type == GctValue::Type::kText) {
    out.put('\t');
    putText(out, v.text);
    return;
  }
  char *at = out.room(kNumberRoom);
  *at++ = '\t';
  out.advance(v.type == GctValue::Type::kInteger ? writeIntField(at, v.integer)
                                                 : writeDoubleField(at, v.number));
}

inline void putCounts(Sink &out, const int *counts, int n) {
  char *at = out.room(kNumberRoom * static_cast<size_t>(n));
  for (int k = 0; k < n; k++) {
    if (k > 0) *at++ = '\t';
    at = std::to_chars(at, at + kNumberRoom, counts[k]).ptr;
  }
  *at++ = '\n';
  out.advance(at);
}

// A row's values, each after a TAB, then the line end.
template <typename M>
void putCells(Sink &out, const M &m, int row) {
  const long long stride = m.rows();
  const int cols = m.cols();
  if (const double *doubles = m.doubles()) {
    const double *cell = doubles + row;
    for (int j = 0; j < cols; j++, cell += stride) {
      char *at = out.room(kNumberRoom);
      *at++ = '\t';
      out.advance(writeDoubleField(at, *cell));
    }
  } else {
    const int *cell = m.integers() + row;
    for (int j = 0; j < cols; j++, cell += stride) {
      char *at = out.room(kNumberRoom);
      *at++ = '\t';
      out.advance(writeIntField(at, *cell));
    }
  }
  out.put('\n');
}

}  // namespace gctwrite

// The first text of m that breaks the writer's rules; fault kNone when
// every text reads back as itself.  Checked before anything is written, so
// that a refused matrix leaves the target as it was.
template <typename M>
GctTextFault gctTextFault(const M &m, bool version13) {
  GctTextFault fault;
  if (!gctwrite::sideFault(m, GctSide::kRow, version13, &fault))
    gctwrite::sideFault(m, GctSide::kColumn, version13, &fault);
  return fault;
}

// Writes m, whose texts gctTextFault passed, as GCT 1.2 or 1.3.
template <typename M>
void writeGct(Sink &out, const M &m, bool version13) {
  using namespace gctwrite;
  const int rows = m.rows(), cols = m.cols();
  if (!version13) {
    out.put("#1.2\n");
    const int counts[] = {rows, cols};
    putCounts(out, counts, 2);
    out.put("Name\tDescription");
    for (int j = 0; j < cols; j++) {
      out.put('\t');
      putText(out, m.colId(j));
    }
    out.put('\n');
    const bool descriptions = m.hasDescriptions();
    for (int i = 0; i < rows; i++) {
      GctText id = m.rowId(i);
      putText(out, id);
      out.put('\t');
      putText(out, descriptions ? m.description(i) : id);
      if (cols == 0) out.put('\t');
      putCells(out, m, i);
    }
    return;
  }
  const int rowMeta = m.metaCount(GctSide::kRow), colMeta = m.metaCount(GctSide::kColumn);
  out.put("#1.3\n");
  const int counts[] = {rows, cols, rowMeta, colMeta};
  putCounts(out, counts, 4);
  out.put("id", 2);
  for (int k = 0; k < rowMeta; k++) {
    out.put('\t');
    putText(out, m.metaName(GctSide::kRow, k));
  }
  for (int j = 0; j < cols; j++) {
    out.put('\t');
    putText(out, m.colId(j));
  }
  out.put('\n');
  for (int k = 0; k < colMeta; k++) {
    putText(out, m.metaName(GctSide::kColumn, k));
    for (int r = 0; r < rowMeta; r++) out.put("\tna", 3);
    for (int j = 0; j < cols; j++) putValue(out, m.metaValue(GctSide::kColumn, k, j));
    out.put('\n');
  }
  for (int i = 0; i < rows; i++) {
    putText(out, m.rowId(i));
    for (int k = 0; k < rowMeta; k++) putValue(out, m.metaValue(GctSide::kRow, k, i));
    putCells(out, m, i);
  }
}

}  // namespace norvelio

#endif
