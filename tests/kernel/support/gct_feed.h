// Drives the GCT parser of the formats layer over a text as the R
// interface drives it over its input: each line in turn with its number,
// the header's column ids and the metadata kept, each data row's texts and
// values kept for the columns asked for.  Only what the file holds is
// kept, never what it declares.
#ifndef NORVELIO_TEST_GCT_FEED_H
#define NORVELIO_TEST_GCT_FEED_H

#include <string>
#include <vector>

#include "../formats_support.h"
#include "formats/gct.h"
#include "formats/rules.h"

namespace testsupport {

struct GctRead {
  std::vector<std::string> columnIds;  // the kept columns' ids
  std::vector<std::string> rowMetaNames;
  std::vector<std::string> columnMetaNames;
  std::vector<std::vector<std::string>> columnMeta;  // per line, the kept columns' values
  std::vector<int> rows;                              // each kept row's number
  std::vector<std::vector<std::string>> rowTexts;     // its id and description or metadata
  std::vector<std::vector<double>> values;            // its values, kept columns only
};

inline std::string text(const norvelio::TextSpan &s) { return std::string(s.text, static_cast<size_t>(s.length)); }

// The parser and what it read, fed as formats_support.h's feed() feeds a
// reader.
class GctFeeder {
 public:
  GctFeeder(norvelio::GctParser &parser, GctRead *read, const std::vector<int> *columns)
      : parser_(parser), read_(read), columns_(columns), spans_(uArrayCreate(16, sizeof(norvelio::TextSpan))) {}
  ~GctFeeder() { uArrayDestroy(spans_); }
  GctFeeder(const GctFeeder &) = delete;
  GctFeeder &operator=(const GctFeeder &) = delete;

  void line(const char *text, size_t length) {
    line_.assign(text, length);  // the parser splits a writable copy
    char *p = &line_[0];
    number_++;
    switch (parser_.line(p, length, number_)) {
      case norvelio::GctParser::Line::kSkipped:
        return;
      case norvelio::GctParser::Line::kDimensions:
        // The plain dialect leaves a negative dimension to its caller,
        // which refuses it.
        if (parser_.rows() < 0 || parser_.columns() < 0) throw norvelio::FormatError("negative dimension");
        return;
      case norvelio::GctParser::Line::kHeader:
        header();
        return;
      case norvelio::GctParser::Line::kColumnMeta:
        columnMeta();
        return;
      case norvelio::GctParser::Line::kData:
        data(p, length);
        return;
    }
  }
  void finish() { parser_.finish(number_); }

 private:
  void header() {
    const int n = parser_.columns();
    std::vector<int> positions;
    if (columns_ == nullptr)
      for (int j = 0; j < n; j++) positions.push_back(j);
    else
      for (int j : *columns_)
        if (j >= 0 && j < n) positions.push_back(j);
    kept_ = norvelio::gctColumnMap(n, positions, &out_, &skip_);
    read_->columnIds.assign(static_cast<size_t>(kept_), "");
    const norvelio::TextSpan *field = parser_.fields();
    for (int j = 0; j < n; j++)
      if (out_[j] >= 0) read_->columnIds[out_[j]] = text(field[parser_.firstColumn() + j]);
    for (int f = 0; f < parser_.rowMeta() && parser_.version13(); f++) read_->rowMetaNames.push_back(text(field[1 + f]));
  }

  void columnMeta() {
    const norvelio::TextSpan *field = parser_.fields();
    read_->columnMetaNames.push_back(text(field[0]));
    std::vector<std::string> values(static_cast<size_t>(kept_));
    for (int j = 0; j < parser_.columns(); j++)
      if (out_[j] >= 0) values[out_[j]] = text(field[parser_.firstMetaValue() + j]);
    read_->columnMeta.push_back(values);
  }

  void data(char *p, size_t length) {
    norvelio::FieldCursor fields(p, length);
    spans_->count = 0;
    const int row = parser_.rowTexts(&fields, number_, spans_);
    if (row < 0) return;
    const norvelio::TextSpan *t = norvelio::values<norvelio::TextSpan>(spans_);
    std::vector<std::string> texts;
    for (int k = 0; k < spans_->count; k++) texts.push_back(text(t[k]));
    // One cell more, so that the row is never null (null: not kept).
    std::vector<double> cells(static_cast<size_t>(kept_) + 1);
    parser_.rowValues(fields, {cells.data(), 1, out_.data(), skip_.data()}, row, t[0], number_);
    cells.pop_back();
    read_->rows.push_back(row);
    read_->rowTexts.push_back(texts);
    read_->values.push_back(cells);
  }

  norvelio::GctParser &parser_;
  GctRead *read_;
  const std::vector<int> *columns_;
  Array *spans_;
  std::string line_;
  int number_ = 0;
  std::vector<int> out_, skip_;
  int kept_ = 0;
};

// Reads text; returns the FormatError's text, "" when there was none.
// columns: the file columns to keep (from 0), all when null; an entry out
// of range is dropped.  With dropNuls, NUL bytes leave each line first, as
// the line source takes them out.
inline std::string feedGct(norvelio::GctParser &parser, const std::string &input, GctRead *read,
                           const std::vector<int> *columns = nullptr, bool dropNuls = false) {
  GctFeeder feeder(parser, read, columns);
  return feed(feeder, input, dropNuls);
}

}  // namespace testsupport

#endif
