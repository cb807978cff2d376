// The GCT room's reading loop (formats/gct.h) with a plain sink, in either
// dialect.  An input either ends in a FormatError or gives a matrix whose
// parts agree with what the file declares; read again with a selection of
// columns and rows, in chunks, each kept value is the same; written back
// in the format with every digit, it reads back the same texts, values and
// metadata types.

#include <cmath>
#include <cstring>

#include "formats/gct.h"
#include "fuzz_support.h"
#include "gct_sink.h"

namespace {

using norvelio::GctDialect;
using norvelio::GctParser;
using norvelio::GctWanted;
using testsupport::GctTable;

constexpr double kMissing = -1.25e-300;

bool same(double a, double b) { return memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

std::string number(double v) {
  if (v == kMissing) return "NA";
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
  char text[40];
  snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// The file again, from what was read: no comments, the counts the file
// held, fillers empty.
std::string writeBack(const GctParser &p, const GctTable &r) {
  const bool v13 = p.version13();
  std::string out = v13 ? "#1.3\n" : "";
  out += std::to_string(r.rowTexts.size()) + "\t" + std::to_string(r.columnIds.size());
  if (v13) out += "\t" + std::to_string(r.rowMetaNames.size()) + "\t" + std::to_string(r.columnMeta.size());
  out += v13 ? "\nid" : "\nName\tDescription";
  for (const std::string &n : r.rowMetaNames) out += "\t" + n;
  for (const std::string &id : r.columnIds) out += "\t" + id;
  out += "\n";
  for (size_t f = 0; f < r.columnMeta.size(); f++) {
    out += r.columnMetaNames[f] + std::string(r.rowMetaNames.size(), '\t');
    for (const std::string &v : r.columnMeta[f]) out += "\t" + v;
    out += "\n";
  }
  for (size_t i = 0; i < r.rowTexts.size(); i++) {
    for (size_t k = 0; k < r.rowTexts[i].size(); k++) out += (k > 0 ? "\t" : "") + r.rowTexts[i][k];
    for (double v : r.values[i]) out += "\t" + number(v);
    // A 1.2 line needs a third field to be a data line.
    if (!v13 && r.values[i].empty()) out += "\t";
    out += "\n";
  }
  return out;
}

void sameValues(const std::vector<std::vector<double>> &a, const std::vector<std::vector<double>> &b) {
  FUZZ_CHECK(a.size() == b.size());
  for (size_t i = 0; i < a.size(); i++) {
    FUZZ_CHECK(a[i].size() == b[i].size());
    for (size_t j = 0; j < a[i].size(); j++) FUZZ_CHECK(same(a[i][j], b[i][j]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input in(data, size);
  const GctDialect dialect = in.byte() & 1 ? GctDialect::kPlain : GctDialect::kCurrent;
  const uint8_t mask = in.byte();
  const std::string text = in.rest();

  const int batch = 1 + (mask >> 5);
  GctParser parser(dialect, true, kMissing);
  GctTable read;
  std::string fault = testsupport::readGctTable(parser, text, &read, {}, {}, 0, true, batch);
  if (!fault.empty()) return 0;

  // What the file declares is what it holds.
  FUZZ_CHECK(read.columnIds.size() == static_cast<size_t>(parser.columns()));
  FUZZ_CHECK(read.rowTexts.size() == static_cast<size_t>(parser.rows()));
  for (size_t i = 0; i < read.rowTexts.size(); i++)
    FUZZ_CHECK(read.rowTexts[i].size() == static_cast<size_t>(parser.rowTextCount()));
  if (parser.version13()) {
    FUZZ_CHECK(read.columnMeta.size() == static_cast<size_t>(parser.columnMeta()));
    FUZZ_CHECK(parser.columnMetaTypes.size() == read.columnMeta.size());
    FUZZ_CHECK(read.rowMetaNames.size() == static_cast<size_t>(parser.rowMeta()));
  }

  // A selection of columns and of every other row keeps their values,
  // converted the same way, in chunks of a few rows.
  std::vector<int> columns;
  GctWanted cols, rows;
  cols.by = rows.by = GctWanted::By::kPositions;
  for (int j = 0; j < parser.columns(); j++)
    if (mask >> (j % 5) & 1) {
      columns.push_back(j);
      cols.positions.push_back(j + 1);
    }
  for (int i = parser.rows(); i >= 1; i -= 2) rows.positions.push_back(i);
  const int chunkRows = 1 + mask % 3;
  GctParser again(dialect, true, kMissing);
  GctTable selected;
  FUZZ_CHECK(testsupport::readGctTable(again, text, &selected, rows, cols, chunkRows, true, batch).empty());
  const size_t keptRows = static_cast<size_t>(parser.rows() + 1) / 2;
  FUZZ_CHECK(selected.rowTexts.size() == keptRows);
  FUZZ_CHECK(selected.columnIds.size() == columns.size());
  int chunked = 0;
  for (int n : selected.chunks) {
    FUZZ_CHECK(n >= 1 && n <= chunkRows);
    chunked += n;
  }
  FUZZ_CHECK(static_cast<size_t>(chunked) == keptRows);
  const size_t first = parser.rows() % 2 == 0 ? 1 : 0;  // the file row of the first kept row
  for (size_t i = 0; i < keptRows; i++) {
    FUZZ_CHECK(selected.rowTexts[i] == read.rowTexts[first + 2 * i]);
    for (size_t k = 0; k < columns.size(); k++)
      FUZZ_CHECK(same(selected.values[i][k], read.values[first + 2 * i][columns[k]]));
  }

  // Written back, the file reads the same.
  GctParser back(GctDialect::kCurrent, true, kMissing);
  GctTable reread;
  std::string written = writeBack(parser, read);
  std::string backFault = testsupport::readGctTable(back, written, &reread);
  FUZZ_CHECK(backFault.empty());
  FUZZ_CHECK(back.version13() == parser.version13());
  FUZZ_CHECK(reread.columnIds == read.columnIds);
  FUZZ_CHECK(reread.rowTexts == read.rowTexts);
  FUZZ_CHECK(reread.columnMetaNames == read.columnMetaNames);
  FUZZ_CHECK(reread.columnMeta == read.columnMeta);
  FUZZ_CHECK(back.rowMetaTypes == parser.rowMetaTypes);
  FUZZ_CHECK(back.columnMetaTypes == parser.columnMetaTypes);
  sameValues(reread.values, read.values);
  return 0;
}
