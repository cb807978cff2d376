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
// A fault of the file is a FormatError whose text is the whole message; the
// caller adds nothing.  Nothing here knows of R: the R interface drives the
// parser line by line, and so do the kernel tests and the fuzzers.
#ifndef NORVELIO_FORMATS_GCT_H
#define NORVELIO_FORMATS_GCT_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "fields.h"
#include "io/sink.h"
#include "norvelIO/array.h"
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
