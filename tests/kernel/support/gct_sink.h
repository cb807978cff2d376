// A plain sink for the GCT room's reading loop (GctReader, formats/gct.h):
// what a read keeps, as strings and numbers, for the kernel tests and the
// fuzz target to look at.  Only what the file holds is kept, never what it
// declares.
#ifndef NORVELIO_TEST_GCT_SINK_H
#define NORVELIO_TEST_GCT_SINK_H

#include <string>
#include <vector>

#include "../formats_support.h"
#include "formats/gct.h"

namespace testsupport {

struct GctTable {
  std::vector<std::string> columnIds;  // the kept columns' ids
  std::vector<std::string> rowMetaNames;
  std::vector<std::string> columnMetaNames;
  std::vector<std::vector<std::string>> columnMeta;  // per line, the kept columns' values
  std::vector<std::vector<std::string>> rowTexts;     // each kept row's id and description or metadata
  std::vector<std::vector<double>> values;            // its values, kept columns only
  std::vector<int> chunks;                            // the rows of each chunk handed on
  int negativeDimension = 0;
};

inline std::string text(const norvelio::TextSpan &s) { return std::string(s.text, static_cast<size_t>(s.length)); }

class GctTableSink {
 public:
  GctTableSink(const norvelio::GctParser &parser, const norvelio::GctSelection &selection, GctTable *table)
      : parser_(parser), selection_(selection), table_(table), spans_(uArrayCreate(16, sizeof(norvelio::TextSpan))) {}
  ~GctTableSink() { uArrayDestroy(spans_); }
  GctTableSink(const GctTableSink &) = delete;
  GctTableSink &operator=(const GctTableSink &) = delete;

  void negativeDimension(int value) { table_->negativeDimension = value; }
  void header(const norvelio::TextSpan *field, int rows) {
    table_->columnIds.assign(static_cast<size_t>(selection_.outColumns()), "");
    for (int j = 0; j < parser_.columns(); j++)
      if (selection_.outOf(j) >= 0) table_->columnIds[selection_.outOf(j)] = text(field[parser_.firstColumn() + j]);
    for (int f = 0; f < parser_.rowMeta() && parser_.version13(); f++) table_->rowMetaNames.push_back(text(field[1 + f]));
    matrixRows_ = rows;
  }
  void columnMeta(const norvelio::TextSpan *field, int) {
    table_->columnMetaNames.push_back(text(field[0]));
    std::vector<std::string> values(static_cast<size_t>(selection_.outColumns()));
    for (int j = 0; j < parser_.columns(); j++)
      if (selection_.outOf(j) >= 0) values[selection_.outOf(j)] = text(field[parser_.firstMetaValue() + j]);
    table_->columnMeta.push_back(values);
  }
  bool open() const { return !closed_; }
  // One cell more, so that the row is never null (null: not kept).
  double *nextRow() {
    row_.assign(static_cast<size_t>(selection_.outColumns()) + 1, 0);
    return row_.data();
  }
  long long stride() const { return 1; }
  Array *spans() { return spans_; }
  bool keep(int first) {
    const norvelio::TextSpan *t = norvelio::values<norvelio::TextSpan>(spans_) + first;
    std::vector<std::string> texts;
    for (int k = 0; k < parser_.rowTextCount(); k++) texts.push_back(text(t[k]));
    table_->rowTexts.push_back(texts);
    row_.pop_back();
    table_->values.push_back(row_);
    return ++held_ == matrixRows_;
  }
  void flush() { spans_->count = 0; }
  void chunk(int rows) {
    table_->chunks.push_back(held_);
    held_ = 0;
    matrixRows_ = rows;
    closed_ = rows == 0;
  }
  int rowsHeld() const { return held_; }

 private:
  const norvelio::GctParser &parser_;
  const norvelio::GctSelection &selection_;
  GctTable *table_;
  Array *spans_;
  std::vector<double> row_;
  int matrixRows_ = 0;
  int held_ = 0;
  bool closed_ = false;
};

// Reads text through the room's loop in batches of `batch` lines; returns
// the FormatError's text, "missing <argument>" for a GctMissing, "" when
// there was neither.  With dropNuls, NUL bytes leave each line first, as
// the line source takes them out.
inline std::string readGctTable(norvelio::GctParser &parser, const std::string &input, GctTable *table,
                                norvelio::GctWanted rows = {}, norvelio::GctWanted cols = {},
                                int chunkRows = 0, bool dropNuls = false, int batch = 3) {
  norvelio::GctSelection selection(std::move(rows), std::move(cols));
  GctTableSink sink(parser, selection, table);
  TextLines lines(input, dropNuls, batch);
  norvelio::GctReader<TextLines, GctTableSink> reader(parser, selection, sink, chunkRows);
  try {
    reader.read(lines);
  } catch (const norvelio::FormatError &e) {
    return e.what();
  } catch (const norvelio::GctMissing &m) {
    return std::string("missing ") + m.argument;
  }
  return "";
}

}  // namespace testsupport

#endif
