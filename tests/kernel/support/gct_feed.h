// Drives the GCT parser of the formats layer over a text as the R
// interface drives it over its input: each line in turn ('\n' ends a line)
// with its number, the header's column ids and the metadata kept, each
// data row's texts and values kept for the columns asked for.  Only what
// the file holds is kept, never what it declares.
#ifndef NORVELIO_TEST_GCT_FEED_H
#define NORVELIO_TEST_GCT_FEED_H

#include <algorithm>
#include <string>
#include <vector>

#include "formats/gct.h"
#include "formats/rules.h"

namespace testsupport {

struct GctRead {
  std::vector<std::string> columnIds;   // the kept columns' ids
  std::vector<std::string> rowMetaNames;
  std::vector<std::string> columnMetaNames;
  std::vector<std::vector<std::string>> columnMeta;  // per line, the kept columns' values
  std::vector<int> rows;                              // each kept row's number
  std::vector<std::vector<std::string>> rowTexts;     // its id and description or metadata
  std::vector<std::vector<double>> values;            // its values, kept columns only
  int lines = 0;
};

inline std::string text(const norvelio::TextSpan &s) { return std::string(s.text, static_cast<size_t>(s.length)); }

// Reads text; returns the FormatError's text, "" when there was none.
// columns: the file columns to keep (from 0), all when null; an entry out
// of range is dropped.  With dropNuls, NUL bytes leave each line first, as
// the line source takes them out.
inline std::string feedGct(norvelio::GctParser &parser, const std::string &input, GctRead *read,
                           const std::vector<int> *columns = nullptr, bool dropNuls = false) {
  using norvelio::GctParser;
  std::vector<int> out, skip;
  int kept = 0;
  Array *spans = uArrayCreate(16, sizeof(norvelio::TextSpan));
  std::string fault;
  try {
    size_t at = 0;
    int number = 0;
    while (at < input.size()) {
      size_t end = input.find('\n', at);
      if (end == std::string::npos) end = input.size();
      std::string line = input.substr(at, end - at);
      if (dropNuls) line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
      at = end + 1;
      number++;
      char *p = &line[0];
      switch (parser.line(p, line.size(), number)) {
        case GctParser::Line::kSkipped:
          break;
        case GctParser::Line::kDimensions:
          // The plain dialect leaves a negative dimension to its caller,
          // which refuses it.
          if (parser.rows() < 0 || parser.columns() < 0) throw norvelio::FormatError("negative dimension");
          break;
        case GctParser::Line::kHeader: {
          const int n = parser.columns();
          std::vector<int> positions;
          for (int j = 0; j < n; j++) positions.push_back(j);
          if (columns != nullptr) {
            positions.clear();
            for (int j : *columns)
              if (j >= 0 && j < n) positions.push_back(j);
          }
          kept = norvelio::gctColumnMap(n, positions, &out, &skip);
          read->columnIds.assign(static_cast<size_t>(kept), "");
          for (int j = 0; j < n; j++)
            if (out[j] >= 0) read->columnIds[out[j]] = text(parser.fields()[parser.firstColumn() + j]);
          for (int f = 0; f < parser.rowMeta() && parser.version13(); f++)
            read->rowMetaNames.push_back(text(parser.fields()[1 + f]));
          break;
        }
        case GctParser::Line::kColumnMeta: {
          const norvelio::TextSpan *field = parser.fields();
          read->columnMetaNames.push_back(text(field[0]));
          std::vector<std::string> values(static_cast<size_t>(kept));
          for (int j = 0; j < parser.columns(); j++)
            if (out[j] >= 0) values[out[j]] = text(field[parser.firstMetaValue() + j]);
          read->columnMeta.push_back(values);
          break;
        }
        case GctParser::Line::kData: {
          norvelio::FieldCursor fields(p, line.size());
          spans->count = 0;
          const int row = parser.rowTexts(&fields, number, spans);
          if (row < 0) break;
          const norvelio::TextSpan *t = norvelio::values<norvelio::TextSpan>(spans);
          std::vector<std::string> texts;
          for (int k = 0; k < spans->count; k++) texts.push_back(text(t[k]));
          // One cell more, so that the row is never null (null: not kept).
          std::vector<double> cells(static_cast<size_t>(kept) + 1);
          parser.rowValues(fields, {cells.data(), 1, out.data(), skip.data()}, row, t[0], number);
          cells.pop_back();
          read->rows.push_back(row);
          read->rowTexts.push_back(texts);
          read->values.push_back(cells);
          break;
        }
      }
    }
    read->lines = number;
    parser.finish(number);
  } catch (const norvelio::FormatError &e) {
    fault = e.what();
  }
  uArrayDestroy(spans);
  return fault;
}

}  // namespace testsupport

#endif
