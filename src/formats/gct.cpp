#include "gct.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rules.h"
#include "text/numconv.h"

namespace norvelio {

namespace {

// At most this much of a field is shown in a message.
constexpr int kShownBytes = 80;

std::string shownText(const TextSpan &t) {
  if (t.length <= kShownBytes) return std::string(t.text, static_cast<size_t>(t.length));
  return std::string(t.text, kShownBytes) + "...";
}

// Throws the whole message as a FormatError on that line (0: none); as
// long as the R interface's own errors hold, so that a message reads the
// same whichever raised it.
[[noreturn]] __attribute__((format(printf, 2, 3))) void gctError(int line, const char *format, ...) {
  char text[8192];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  throw FormatError(text, line);
}

// A declared dimension, read as atoi reads it; a number beyond int's range,
// which atoi would wrap into another number, is refused.
int dimension(const char *field, int line) {
  errno = 0;
  long value = strtol(field, nullptr, 10);
  if (errno == ERANGE || value > INT_MAX || value < INT_MIN)
    gctError(line, "The 2nd line of GCT declares a dimension out of range: '%s'", field);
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
int count13(const TextSpan &field, const char *what, int line) {
  bool digits = field.length > 0;
  for (int i = 0; i < field.length; i++) digits = digits && isDecimalDigit(field.text[i]);
  if (!digits)
    gctError(line,
             "GCT 1.3 format error: line 2 must hold four counts (rows, columns, row-metadata "
             "fields, column-metadata fields); its %s is '%s'",
             what, field.text);
  return dimension(field.text, line);
}

}  // namespace

MetaType metaTypeOf(const TextSpan &v) {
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

bool isMissingMeta(const TextSpan &v) {
  return v.length == 0 || (v.length == 2 && (memcmp(v.text, "NA", 2) == 0 || memcmp(v.text, "na", 2) == 0));
}

void widenMetaType(MetaType *type, const TextSpan &v) {
  if (*type == MetaType::kText || isMissingMeta(v)) return;
  MetaType t = metaTypeOf(v);
  if (t > *type) *type = t;
}

FieldValue metaDouble(const TextSpan &v, double *value) {
  return readDoubleField(v.text, static_cast<size_t>(v.length), value);
}

bool wholeInteger(double v, int *value) {
  // NaN fails every comparison, and the infinities the range.
  if (!(v >= -INT_MAX && v <= INT_MAX) || v != static_cast<double>(static_cast<long long>(v))) return false;
  *value = static_cast<int>(v);
  return true;
}

FieldValue metaInteger(const TextSpan &v, int *value) {
  double d;
  FieldValue kind = metaDouble(v, &d);
  if (kind != FieldValue::kNumber) return kind;
  return wholeInteger(d, value) ? FieldValue::kNumber : FieldValue::kNotNumber;
}

int gctColumnMap(int fileColumns, const std::vector<int> &positions, std::vector<int> *out,
                 std::vector<int> *skip) {
  out->assign(static_cast<size_t>(fileColumns), -1);
  for (int p : positions) (*out)[p] = 0;
  int kept = 0;
  for (int j = 0; j < fileColumns; j++)
    if ((*out)[j] == 0) (*out)[j] = kept++;
  skip->assign(static_cast<size_t>(fileColumns), 0);
  for (int j = fileColumns - 1; j >= 0; j--)
    if ((*out)[j] < 0) (*skip)[j] = 1 + (j + 1 < fileColumns ? (*skip)[j + 1] : 0);
  return kept;
}

GctParser::GctParser(GctDialect dialect, bool typeMeta, double missing)
    : dialect_(dialect), typeMeta_(typeMeta), missing_(missing), fields_(uArrayCreate(64, sizeof(TextSpan))) {}

GctParser::Line GctParser::line(char *text, size_t length, int number) {
  if (part_ == Part::kFirst) {
    part_ = Part::kDimensions;
    if (dialect_ == GctDialect::kCurrent && length >= 4 && memcmp(text, "#1.3", 4) == 0) {
      size_t rest = 4;
      while (rest < length && (text[rest] == ' ' || text[rest] == '\t')) rest++;
      if (rest == length) {
        version13_ = true;
        return Line::kSkipped;
      }
    }
  }
  if (!version13_ && text[0] == '#') {
    // A comment where the dimensions belong that reads as them ("#1203<TAB>18",
    // as some exports write them) is named when the dimensions are missing.
    if (part_ != Part::kHeader && part_ != Part::kData && looksLikeDimensions(text + 1, length - 1))
      dimensionsInComment_ = number;
    return Line::kSkipped;
  }
  switch (part_) {
    case Part::kFirst:
    case Part::kDimensions:
      dimensions(text, length, number);
      part_ = Part::kHeader;
      headerLines_++;
      return Line::kDimensions;
    case Part::kHeader:
      header(text, length, number);
      headerLines_++;
      part_ = version13_ && columnMeta_ > 0 ? Part::kColumnMeta : Part::kData;
      return Line::kHeader;
    case Part::kColumnMeta:
      columnMetaLine(text, length, number);
      if (++columnMetaLines_ == columnMeta_) part_ = Part::kData;
      return Line::kColumnMeta;
    case Part::kData:
      break;
  }
  return Line::kData;
}

// The dimension line of GCT 1.2 as the current dialect takes it: two
// numbers, each at least a leading whole number, neither negative.
void GctParser::checkDimensions(const TextSpan *field, int number) const {
  for (int k = 0; k < 2; k++) {
    const char *p = field[k].text;
    while (*p == ' ' || *p == '\t') p++;
    if (*p == '+' || *p == '-') p++;
    if (isDecimalDigit(*p)) continue;
    std::string comment;
    if (dimensionsInComment_ > 0)
      comment = "; line " + std::to_string(dimensionsInComment_) +
                ", which looks like them, begins with '#' and is a comment line";
    gctError(number, "GCT format error: line %d should declare the numbers of rows and columns; its fields "
             "are '%.40s' and '%.40s'%s",
             number, field[0].text, field[1].text, comment.c_str());
  }
  for (int k = 0; k < 2; k++) {
    const char *p = field[k].text;
    while (*p == ' ' || *p == '\t') p++;
    // A number beyond int's range is refused as such by dimension().
    long value = strtol(p, nullptr, 10);
    if (value < 0 && value >= INT_MIN)
      gctError(number, "GCT format error: line %d declares a negative number of %s: '%.40s'", number,
               k == 0 ? "rows" : "columns", field[k].text);
  }
}

void GctParser::dimensions(char *text, size_t length, int number) {
  dimensionLine_ = number;
  int fieldCount = splitFields(text, length, Tabs::kEach, fields_.get());
  const TextSpan *field = fields();
  if (version13_) {
    if (fieldCount < 4)
      gctError(number,
               "GCT 1.3 format error: line 2 must hold four counts (rows, columns, row-metadata "
               "fields, column-metadata fields); it holds %d field%s",
               fieldCount, fieldCount == 1 ? "" : "s");
    rows_ = count13(field[0], "first (rows)", number);
    columns_ = count13(field[1], "second (columns)", number);
    rowMeta_ = count13(field[2], "third (row-metadata fields)", number);
    columnMeta_ = count13(field[3], "fourth (column-metadata fields)", number);
    if (rows_ < 0 || columns_ < 0) gctError(number, "GCT 1.3 format error: line 2 declares a negative count");
    return;
  }
  if (fieldCount < 2) gctError(number, "The second line of GCT does not have two elements separated by tab");
  if (dialect_ == GctDialect::kCurrent) checkDimensions(field, number);
  rows_ = dimension(field[0].text, number);
  columns_ = dimension(field[1].text, number);
}

void GctParser::header(char *text, size_t length, int number) {
  int fieldCount = splitFields(text, length, Tabs::kEach, fields_.get());
  const long long first = firstColumn();
  if (version13_ && fieldCount != first + columns_)
    gctError(number, "GCT 1.3 format error: line %d, the header, should hold 'id', %d row-metadata field "
             "names and %d column ids (%lld fields); it holds %d fields",
             number, rowMeta_, columns_, first + columns_, fieldCount);
  if (static_cast<long long>(fieldCount) != static_cast<long long>(columns_) + 2 && !version13_)
    gctError(number, "Sample number differs from the specification in the 2nd line (%d), and sample "
             "names in the 3rd line (%d)",
             columns_, fieldCount - 2);
  // The header holds a field for each column and row-metadata field: from
  // here on their counts are the file's, not a claim.
  rowMetaTypes.assign(static_cast<size_t>(rowMeta_), MetaType::kNone);
  columnMetaTypes.clear();
}

void GctParser::columnMetaLine(char *text, size_t length, int number) {
  int fieldCount = splitFields(text, length, Tabs::kEach, fields_.get());
  long long expected = 1LL + rowMeta_ + columns_;
  if (fieldCount != expected)
    gctError(number, "GCT 1.3 format error: line %d, column-metadata line %d of the %d declared, should "
             "hold its name, %d fillers and %d values (%lld fields); it holds %d fields",
             number, columnMetaLines_ + 1, columnMeta_, rowMeta_, columns_, expected, fieldCount);
  if (!typeMeta_) return;
  columnMetaTypes.push_back(MetaType::kNone);
  const TextSpan *value = fields() + firstMetaValue();
  for (int j = 0; j < columns_; j++) widenMetaType(&columnMetaTypes.back(), value[j]);
}

// A data line: its id, then its description (1.2) or row metadata (1.3),
// then the values in column order.
int GctParser::rowTexts(FieldCursor *fields, int number, Array *spans) {
  const int row = dataLines_;
  if (row >= rows_) {
    dataLines_++;
    return -1;
  }
  const int texts = rowTextCount();
  const int spansFirst = spans->count;
  int got = 0;
  for (; got < texts && !fields->done(); got++) appendValue(spans, fields->next());
  if (!version13_ && fields->done()) {  // fewer than three fields
    spans->count = spansFirst;
    return -1;
  }
  if (version13_ && got < texts)
    gctError(number, "GCT 1.3 format error: line %d, data row %d, should begin with its id and %d "
             "row-metadata values; it holds %d field%s",
             number, row + 1, rowMeta_, got, got == 1 ? "" : "s");
  dataLines_++;
  if (version13_ && typeMeta_) {
    const TextSpan *meta = values<TextSpan>(spans) + spansFirst + 1;
    for (int f = 0; f < rowMeta_; f++) widenMetaType(&rowMetaTypes[f], meta[f]);
  }
  return row;
}

// The first `columns` values are stored (when the row is kept), the rest
// must be empty (trailing TABs): a surplus value would be lost, so the read
// is refused.
void GctParser::rowValues(FieldCursor fields, const GctCells cells, int row, const TextSpan &id,
                          int number) {
  // Locals all: a NUL written into the line may not make them be read again.
  const int texts = rowTextCount();
  const int columns = columns_;
  double *const rowCells = cells.row;
  const long long stride = cells.stride;
  int values = 0;
  int lastFilledSurplus = -1;
  while (!fields.done()) {
    if (values >= columns) {
      TextSpan field = fields.next();
      if (field.length > 0) lastFilledSurplus = values;
      values++;
      continue;
    }
    int out = rowCells != nullptr ? cells.out[values] : -1;
    if (out < 0) {
      // Values outside the selection are passed over a run at a time,
      // never converted.
      values += fields.skip(rowCells != nullptr ? cells.skip[values] : columns - values);
      continue;
    }
    double *cell = rowCells + out * stride;
    // The usual field, a plain decimal, is read in one pass.
    if (!fields.nextNumber(cell)) convert(fields.next(), cell, texts + values + 1, number);
    values++;
  }
  if (lastFilledSurplus >= 0)
    gctError(number, "GCT format error: data line %d ('%s') has %d values, while the 2nd line declares %d "
             "samples.",
             row + 1, id.text, lastFilledSurplus + 1, columns);
  if (values < columns && shortRows_++ == 0) {
    firstShortLine_ = number;
    firstShortValues_ = values;
    firstShortId_ = shownText(id);
  }
  if (rowCells == nullptr) return;
  for (int j = values; j < columns; j++)
    if (cells.out[j] >= 0) rowCells[cells.out[j] * stride] = missing_;
}

// column: the field's place in its line, from 1.
void GctParser::convert(const TextSpan &field, double *cell, int column, int number) {
  FieldValue kind = readDoubleField(field.text, static_cast<size_t>(field.length), cell);
  if (kind == FieldValue::kNumber) return;
  *cell = missing_;
  if (kind == FieldValue::kNotNumber && notNumbers_++ == 0) {
    firstNotNumberLine_ = number;
    firstNotNumberColumn_ = column;
    firstNotNumber_ = shownText(field);
  }
}

void GctParser::finish(int lastLine) const {
  if (version13_ && part_ != Part::kData)
    gctError(lastLine, "GCT 1.3 format error: the file ends at line %d, before its %s", lastLine,
             part_ == Part::kColumnMeta ? "column-metadata lines end"
             : part_ == Part::kHeader   ? "header line"
                                        : "dimension line");
  if (version13_ && dataLines_ != rows_)
    gctError(dimensionLine_, "GCT 1.3 format error: line 2 declares %d column-metadata lines and %d data rows "
             "(%lld lines after the header), but the file has %lld lines after the header (it "
             "ends at line %d)",
             columnMeta_, rows_, static_cast<long long>(columnMeta_) + rows_,
             static_cast<long long>(columnMetaLines_) + dataLines_, lastLine);
  if (dialect_ == GctDialect::kCurrent && !version13_) {
    if (headerLines_ == 0 && lastLine == 0) gctError(0, "GCT format error: the file is empty");
    if (headerLines_ < 2)
      gctError(lastLine, "GCT format error: the file ends at line %d, before its %s", lastLine,
               headerLines_ == 0 ? "dimension line (the numbers of rows and columns)"
                                 : "header line (the sample names)");
    if (dataLines_ != rows_)
      gctError(dimensionLine_, "GCT format error: line %d declares %d rows, but the file has %d data line%s",
               dimensionLine_, rows_, dataLines_, dataLines_ == 1 ? "" : "s");
  }
  // The lines after the dimension line, counted from the sample names on.
  if (!version13_ && dataLines_ + headerLines_ - 2 != rows_)
    gctError(dimensionLine_, "GCT format error: feature number differs from the record in the 2nd line (%d) and "
             "rest of the file (%d). Check file consistency.",
             rows_, dataLines_ + headerLines_ - 2);
}

std::string GctParser::notNumbersWarning() const {
  if (notNumbers_ == 0) return "";
  return std::to_string(notNumbers_) + (notNumbers_ == 1 ? " value is" : " values are") +
         " not a number and read as NA; the first, line " + std::to_string(firstNotNumberLine_) +
         ", column " + std::to_string(firstNotNumberColumn_) + ": '" + firstNotNumber_ + "'";
}

std::string GctParser::shortRowsWarning() const {
  if (shortRows_ == 0) return "";
  return std::to_string(shortRows_) + (shortRows_ == 1 ? " row has" : " rows have") +
         " fewer values than the " + std::to_string(columns_) +
         " samples declared (a file cut short?); the values missing read as NA; the first, line " +
         std::to_string(firstShortLine_) + " ('" + firstShortId_ + "'), has " +
         std::to_string(firstShortValues_) + (firstShortValues_ == 1 ? " value" : " values");
}

// --- Selection -----------------------------------------------------------

namespace {

// The positions (from 1) among count: those in range, from 0, into
// *positions; the places of the others into *unknown.
void sortPositions(const std::vector<int> &at, int count, std::vector<int> *positions,
                   std::vector<size_t> *unknown) {
  for (size_t i = 0; i < at.size(); i++) {
    const int p = at[i];
    if (p < 1 || p > count)
      unknown->push_back(i);
    else
      positions->push_back(p - 1);
  }
}

}  // namespace

void GctSelection::rows(int fileRows) {
  if (rows_.by == GctWanted::By::kAll) return;
  if (rows_.by == GctWanted::By::kIds) {
    for (const std::string &id : rows_.ids) rowById_.emplace(id, false);
    rowsWanted_ = static_cast<int>(rowById_.size());
  } else {
    std::vector<size_t> unknown;
    sortPositions(rows_.positions, fileRows, &positionsWanted_, &unknown);
    std::sort(positionsWanted_.begin(), positionsWanted_.end());
    positionsWanted_.erase(std::unique(positionsWanted_.begin(), positionsWanted_.end()), positionsWanted_.end());
    rowsWanted_ = static_cast<int>(positionsWanted_.size());
    if (!unknown.empty()) throw GctMissing{"rows", std::move(unknown), fileRows};
  }
  keptRows_.reserve(static_cast<size_t>(rowsWanted_));
}

void GctSelection::columns(int fileColumns, const TextSpan *ids) {
  columnOut_.assign(static_cast<size_t>(fileColumns), 0);
  outColumns_ = fileColumns;
  if (cols_.by == GctWanted::By::kAll) {
    for (int j = 0; j < fileColumns; j++) columnOut_[j] = j;
    return;
  }
  std::vector<int> positions;
  std::vector<size_t> unknown;
  if (cols_.by == GctWanted::By::kIds) {
    // The first column of each id.
    std::unordered_map<std::string, int> first;
    for (int j = fileColumns - 1; j >= 0; j--)
      first[std::string(ids[j].text, static_cast<size_t>(ids[j].length))] = j;
    for (size_t i = 0; i < cols_.ids.size(); i++) {
      auto found = first.find(cols_.ids[i]);
      if (found == first.end())
        unknown.push_back(i);
      else
        positions.push_back(found->second);
    }
  } else {
    sortPositions(cols_.positions, fileColumns, &positions, &unknown);
  }
  if (!unknown.empty()) throw GctMissing{"cols", std::move(unknown), fileColumns};
  outColumns_ = gctColumnMap(fileColumns, positions, &columnOut_, &skipRun_);
  keptColumns_.assign(static_cast<size_t>(outColumns_), 0);
  for (int j = 0; j < fileColumns; j++)
    if (columnOut_[j] >= 0) keptColumns_[columnOut_[j]] = j + 1;
}

bool GctSelection::rowWanted(const TextSpan &id, int row) {
  if (!selectsRows()) return true;
  if (rows_.by == GctWanted::By::kPositions) {
    // Rows come in ascending order.
    while (nextPosition_ < positionsWanted_.size() && positionsWanted_[nextPosition_] < row) nextPosition_++;
    return nextPosition_ < positionsWanted_.size() && positionsWanted_[nextPosition_] == row;
  }
  auto found = rowById_.find(std::string(id.text, static_cast<size_t>(id.length)));
  if (found == rowById_.end() || found->second) return false;
  found->second = true;
  return true;
}

void GctSelection::checkRowsFound(int fileRows) const {
  if (!selectsRows() || static_cast<int>(keptRows_.size()) >= rowsWanted_) return;
  std::vector<size_t> unknown;
  for (size_t i = 0; i < rows_.ids.size(); i++) {
    auto found = rowById_.find(rows_.ids[i]);
    if (found != rowById_.end() && !found->second) unknown.push_back(i);
  }
  throw GctMissing{"rows", std::move(unknown), fileRows};
}

// --- Growth policy -------------------------------------------------------

namespace {
// A matrix that is grown starts with room for this many cells.
constexpr long long kFirstCells = 1 << 16;
// A growing matrix takes all the rows its header declares once they are at
// most this many times the rows it has room for.
constexpr long long kDeclaredReach = 8;
}  // namespace

int gctFirstRoom(int rows, int columns, long long inputBytes) {
  const long long width = columns > 0 ? columns : 1;
  if (inputBytes >= 0 && static_cast<long long>(rows) * width <= inputBytes) return rows;
  const long long first = kFirstCells / width;
  return first < 1 ? 1 : first < rows ? static_cast<int>(first) : rows;
}

// An input of unknown size (a pipe) whose header is true copies less than
// half its matrix in growing, where doubling all the way copies more than
// the whole; the bytes read run ahead of the rows, so the rate is low at
// first.  A complete file thus grows its matrix once, and one that lies
// costs at most kDeclaredReach times what it holds.
int gctGrownRoom(int room, int rows, long long inputSize, unsigned long long bytesRead, int dataLines) {
  long long wanted = 2LL * room;
  if (rows <= kDeclaredReach * static_cast<long long>(room)) wanted = rows;
  if (inputSize > 0 && bytesRead > 0) {
    const double rate = static_cast<double>(dataLines) / static_cast<double>(bytesRead);
    const double projected = 2 * rate * static_cast<double>(inputSize) + 16;
    if (projected > static_cast<double>(wanted))
      wanted = projected < static_cast<double>(rows) ? static_cast<long long>(projected) : rows;
  }
  return wanted < rows ? static_cast<int>(wanted) : rows;
}

const char *gctFaultText(GctFault fault) {
  switch (fault) {
    case GctFault::kMissing:
      return "is NA";
    case GctFault::kBreaksLine:
      return "contains a TAB or newline";
    case GctFault::kBeginsComment:
      return "begins with '#', which marks a comment line";
    case GctFault::kNone:
      break;
  }
  return "";
}

}  // namespace norvelio
