// The GCT parser of the formats layer (formats/gct.h), fed line by line as
// the R interface feeds it, in either dialect.  An input either ends in a
// FormatError or gives a matrix whose parts agree with what the file
// declares; read again with a selection of columns, each kept column holds
// the same values; written back in the format with every digit, it reads
// back the same texts, values and metadata types.

#include <cmath>
#include <cstring>

#include "formats/gct.h"
#include "fuzz_support.h"
#include "gct_feed.h"

namespace {

using norvelio::GctDialect;
using norvelio::GctParser;
using testsupport::GctRead;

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
std::string writeBack(const GctParser &p, const GctRead &r) {
  const bool v13 = p.version13();
  std::string out = v13 ? "#1.3\n" : "";
  out += std::to_string(r.rows.size()) + "\t" + std::to_string(r.columnIds.size());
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
  for (size_t i = 0; i < r.rows.size(); i++) {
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

  GctParser parser(dialect, true, kMissing);
  GctRead read;
  std::string fault = testsupport::feedGct(parser, text, &read, nullptr, true);
  if (!fault.empty()) return 0;

  // What the file declares is what it holds.
  FUZZ_CHECK(read.columnIds.size() == static_cast<size_t>(parser.columns()));
  FUZZ_CHECK(read.rows.size() == static_cast<size_t>(parser.rows()));
  for (size_t i = 0; i < read.rows.size(); i++) {
    FUZZ_CHECK(read.rows[i] == static_cast<int>(i));
    FUZZ_CHECK(read.rowTexts[i].size() == static_cast<size_t>(parser.rowTextCount()));
  }
  if (parser.version13()) {
    FUZZ_CHECK(read.columnMeta.size() == static_cast<size_t>(parser.columnMeta()));
    FUZZ_CHECK(parser.columnMetaTypes.size() == read.columnMeta.size());
    FUZZ_CHECK(read.rowMetaNames.size() == static_cast<size_t>(parser.rowMeta()));
  }

  // A selection of columns keeps their values, converted the same way.
  std::vector<int> columns;
  for (int j = 0; j < parser.columns(); j++)
    if (mask >> (j % 8) & 1) columns.push_back(j);
  GctParser again(dialect, true, kMissing);
  GctRead selected;
  FUZZ_CHECK(testsupport::feedGct(again, text, &selected, &columns, true).empty());
  FUZZ_CHECK(selected.rowTexts == read.rowTexts);
  FUZZ_CHECK(selected.columnIds.size() == columns.size());
  for (size_t i = 0; i < selected.values.size(); i++)
    for (size_t k = 0; k < columns.size(); k++) FUZZ_CHECK(same(selected.values[i][k], read.values[i][columns[k]]));

  // Written back, the file reads the same.
  GctParser back(GctDialect::kCurrent, true, kMissing);
  GctRead reread;
  std::string written = writeBack(parser, read);
  std::string backFault = testsupport::feedGct(back, written, &reread);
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
