// GCT: the header and metadata rules, the values of the data lines, the
// row and column selection, the chunks, the growth policy and every fault
// of a file, read through the room's own loop with a plain sink.

#include "formats/gct.h"

#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "gct_sink.h"
#include "kernel_test.h"

namespace {

using norvelio::GctDialect;
using norvelio::GctParser;
using norvelio::MetaType;
using norvelio::GctWanted;
using testsupport::GctTable;
using testsupport::readGctTable;

// File columns (from 0) as the positions a caller asks for.
GctWanted positions(const std::vector<int> &columns) {
  GctWanted w;
  if (columns.empty()) return w;
  w.by = GctWanted::By::kPositions;
  for (int j : columns) w.positions.push_back(j + 1);
  return w;
}

constexpr double kMissing = -12345.5;  // stands for the caller's NA
constexpr double kInf = std::numeric_limits<double>::infinity();

struct ReadCase {
  const char *id;
  GctDialect dialect;
  std::string text;
  std::vector<int> columns;  // empty: all
  std::vector<std::string> columnIds;
  std::vector<std::vector<std::string>> rowTexts;
  std::vector<std::vector<double>> values;
  std::string notNumbers, shortRows;  // the warnings
};
void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.id; }

const std::string kSmall = "#1.2\n2\t3\nName\tDescription\ta\tb\tc\ng1\td1\t1.5\tNA\t-2e-3\ng2\td2\t\t7\tInf\n";
const std::string kNotNumbers = "1\t3\nN\tD\ta\tb\tc\ng\td\t#N/A\t1,5\t2\n";

const std::vector<ReadCase> kReadCases = {
    {"Plain12", GctDialect::kCurrent, kSmall, {}, {"a", "b", "c"}, {{"g1", "d1"}, {"g2", "d2"}},
     {{1.5, kMissing, -0.002}, {kMissing, 7, kInf}}, "", ""},
    // Kept once each, in file order, whatever the order and repeats asked.
    {"Selected", GctDialect::kCurrent, kSmall, {2, 0, 2}, {"a", "c"}, {{"g1", "d1"}, {"g2", "d2"}},
     {{1.5, -0.002}, {kMissing, kInf}}, "", ""},
    {"CommentsAnywhere", GctDialect::kCurrent, "#c\n1\t1\n#c2\nName\tDesc\tx\n#skip\ng\td\t3\n", {}, {"x"},
     {{"g", "d"}}, {{3}}, "", ""},
    {"TrailingEmptyValues", GctDialect::kCurrent, "1\t2\nN\tD\ta\tb\ng\td\t1\t2\t\t\n", {}, {"a", "b"},
     {{"g", "d"}}, {{1, 2}}, "", ""},
    // A line of fewer than three fields is no data line.
    {"ShortLineIgnored", GctDialect::kCurrent, "1\t1\nN\tD\ta\nonly\ng\td\t5\n", {}, {"a"}, {{"g", "d"}},
     {{5}}, "", ""},
    {"ShortRow", GctDialect::kCurrent, "2\t2\nN\tD\ta\tb\ng1\td\t1\ng2\td\t1\t2\n", {}, {"a", "b"},
     {{"g1", "d"}, {"g2", "d"}}, {{1, kMissing}, {1, 2}}, "",
     "1 row has fewer values than the 2 samples declared (a file cut short?); the values missing read "
     "as NA; the first, line 3 ('g1'), has 1 value"},
    {"NotNumbers", GctDialect::kCurrent, kNotNumbers, {}, {"a", "b", "c"}, {{"g", "d"}},
     {{kMissing, kMissing, 2}},
     "2 values are not a number and read as NA; the first, line 3, column 3: '#N/A'", ""},
    // Values outside the selection are never converted, so never counted.
    {"NotNumbersUnselected", GctDialect::kCurrent, kNotNumbers, {2}, {"c"}, {{"g", "d"}}, {{2}}, "", ""},
    {"Version13", GctDialect::kCurrent,
     "#1.3\n2\t2\t1\t2\nid\tsym\ts1\ts2\ndose\t\t1\t2.5\nname\tna\tx\ty\nr1\tA\t1\t2\nr2\tNA\t3\t4\n", {},
     {"s1", "s2"}, {{"r1", "A"}, {"r2", "NA"}}, {{1, 2}, {3, 4}}, "", ""},
    {"Version13MarkPadded", GctDialect::kCurrent, "#1.3\t \n1\t1\t0\t0\nid\ts\nr\t-0.5\n", {}, {"s"}, {{"r"}},
     {{-0.5}}, "", ""},
    // The oldest routine's reading: "#1.3" is a comment, a dimension reads
    // as atoi reads it.
    {"PlainVersion13IsComment", GctDialect::kPlain, "#1.3\n1\t1\nN\tD\ta\ng\td\t2\n", {}, {"a"},
     {{"g", "d"}}, {{2}}, "", ""},
    {"PlainDimensionsAsAtoi", GctDialect::kPlain, "x\t1\nN\tD\ta\n", {}, {"a"}, {}, {}, "", ""},
};

class GctReads : public KernelTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(GctReads, TextsValuesAndWarnings) {
  const ReadCase &c = GetParam();
  GctParser parser(c.dialect, true, kMissing);
  GctTable read;
  ASSERT_EQ(readGctTable(parser, c.text, &read, {}, positions(c.columns)), "");
  EXPECT_EQ(read.columnIds, c.columnIds);
  EXPECT_EQ(read.rowTexts, c.rowTexts);
  EXPECT_EQ(read.values, c.values);
  EXPECT_EQ(parser.notNumbersWarning(), c.notNumbers);
  EXPECT_EQ(parser.shortRowsWarning(), c.shortRows);
}

INSTANTIATE_TEST_SUITE_P(Files, GctReads, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase> &info) { return info.param.id; });

TEST_F(KernelTest, GctMetadataNamesValuesAndTypes) {
  GctParser parser(GctDialect::kCurrent, true, kMissing);
  GctTable read;
  ASSERT_EQ(readGctTable(parser,
                    "#1.3\n2\t3\t2\t2\nid\tsym\tn\ts1\ts2\ts3\ndose\t\t\t1\t2.5\tNA\n"
                    "clone\t-\t-\t007\t2310009E13\t\nr1\tA\t7\t1\t2\t3\nr2\tna\t-12\t4\t5\t6\n",
                    &read),
            "");
  EXPECT_EQ(read.rowMetaNames, (std::vector<std::string>{"sym", "n"}));
  EXPECT_EQ(read.columnMetaNames, (std::vector<std::string>{"dose", "clone"}));
  EXPECT_EQ(read.columnMeta,
            (std::vector<std::vector<std::string>>{{"1", "2.5", "NA"}, {"007", "2310009E13", ""}}));
  EXPECT_EQ(parser.rowMetaTypes, (std::vector<MetaType>{MetaType::kText, MetaType::kInteger}));
  EXPECT_EQ(parser.columnMetaTypes, (std::vector<MetaType>{MetaType::kNumber, MetaType::kText}));

  // Not typed when not asked for.
  GctParser untyped(GctDialect::kCurrent, false, kMissing);
  GctTable again;
  ASSERT_EQ(readGctTable(untyped, "#1.3\n1\t1\t1\t1\nid\tm\ts\nc\t\t1\nr\t2\t3\n", &again), "");
  EXPECT_EQ(untyped.rowMetaTypes, std::vector<MetaType>{MetaType::kNone});
  EXPECT_TRUE(untyped.columnMetaTypes.empty());
}

// A negative dimension of the plain dialect is the caller's to refuse.
TEST_F(KernelTest, GctPlainLeavesNegativeDimensions) {
  GctParser parser(GctDialect::kPlain, true, kMissing);
  std::string line = "-2\t1";
  EXPECT_EQ(parser.line(&line[0], line.size(), 1), GctParser::Line::kDimensions);
  EXPECT_EQ(parser.rows(), -2);
  EXPECT_EQ(parser.columns(), 1);
}

struct FaultCase {
  std::string id;
  GctDialect dialect;
  std::string text;
  std::string error;
};
void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.id; }

// The cases of data/gct/faults.txt (its head says how they are written).
std::vector<FaultCase> faultCases() {
  std::ifstream in(NORVELIO_TEST_DATA "/gct/faults.txt");
  std::vector<FaultCase> cases;
  std::string line;
  bool message = false;
  while (std::getline(in, line)) {
    if (line.compare(0, 3, "== ") == 0) {
      size_t space = line.find(' ', 3);
      cases.push_back({line.substr(3, space - 3),
                       line.substr(space + 1) == "plain" ? GctDialect::kPlain : GctDialect::kCurrent, "", ""});
      message = false;
    } else if (cases.empty() || line.empty()) {  // the head, or between cases
      continue;
    } else if (line == "--") {
      message = true;
    } else if (message) {
      cases.back().error = line;
    } else {
      for (size_t tab; (tab = line.find("\\t")) != std::string::npos;) line.replace(tab, 2, "\t");
      cases.back().text += line + "\n";
    }
  }
  EXPECT_FALSE(cases.empty()) << "no cases in " NORVELIO_TEST_DATA "/gct/faults.txt";
  return cases;
}

class GctFaults : public KernelTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(GctFaults, SaysWhatIsWrongWhere) {
  const FaultCase &c = GetParam();
  GctParser parser(c.dialect, true, kMissing);
  GctTable read;
  EXPECT_EQ(readGctTable(parser, c.text, &read), c.error);
}

INSTANTIATE_TEST_SUITE_P(Files, GctFaults, ::testing::ValuesIn(faultCases()),
                         [](const ::testing::TestParamInfo<FaultCase> &info) { return info.param.id; });

struct TypeCase {
  const char *text;
  MetaType type;
};

TEST(GctMetaType, TextSaysMoreThanItsNumber) {
  const std::vector<TypeCase> cases = {
      {"7", MetaType::kInteger},         {"-12", MetaType::kInteger},
      {"2147483647", MetaType::kInteger}, {"2147483648", MetaType::kNumber},
      {"-0", MetaType::kNumber},         {"0.5", MetaType::kNumber},
      {"10.0", MetaType::kNumber},       {"1e-05", MetaType::kNumber},
      {"2.5E-3", MetaType::kNumber},     {"Inf", MetaType::kNumber},
      {"-Inf", MetaType::kNumber},       {"NaN", MetaType::kNumber},
      {"007", MetaType::kText},          {".5", MetaType::kText},
      {"5.", MetaType::kText},           {"+1", MetaType::kText},
      {" 1", MetaType::kText},           {"0x1A", MetaType::kText},
      {"10e5", MetaType::kText},         {"2310009E13", MetaType::kText},
      {"1e", MetaType::kText},           {"inf", MetaType::kText},
  };
  for (const TypeCase &c : cases)
    EXPECT_EQ(norvelio::metaTypeOf({c.text, static_cast<int>(strlen(c.text))}), c.type) << c.text;

  // Missing values leave a field's type as it was; the widest type wins.
  MetaType type = MetaType::kNone;
  for (const char *v : {"", "NA", "na"}) norvelio::widenMetaType(&type, {v, static_cast<int>(strlen(v))});
  EXPECT_EQ(type, MetaType::kNone);
  for (const char *v : {"1", "2.5", "3"}) norvelio::widenMetaType(&type, {v, static_cast<int>(strlen(v))});
  EXPECT_EQ(type, MetaType::kNumber);
  norvelio::widenMetaType(&type, {"Na", 2});
  EXPECT_EQ(type, MetaType::kText);
}

GctWanted ids(std::vector<std::string> v) {
  GctWanted w;
  w.by = GctWanted::By::kIds;
  w.ids = std::move(v);
  return w;
}
GctWanted at(std::vector<int> v) {
  GctWanted w;
  w.by = GctWanted::By::kPositions;
  w.positions = std::move(v);
  return w;
}

const std::string kFour =
    "#1.2\n4\t3\nName\tDescription\ta\tb\ta\ng1\td\t1\t2\t3\ng2\td\t4\t5\t6\n"
    "g1\td\t7\t8\t9\ng3\td\t10\t11\t12\n";

// Rows and columns asked for are kept once each, in file order, with their
// file positions; a row id picks the first row of that id, a column id the
// first column.
struct SelectCase {
  const char *id;
  GctWanted rows, cols;
  std::vector<std::string> columnIds;
  std::vector<std::vector<double>> values;
  std::vector<int> keptRows, keptColumns;
};
void PrintTo(const SelectCase &c, std::ostream *os) { *os << c.id; }

const std::vector<SelectCase> kSelectCases = {
    {"RowsByPosition", at({4, 2, 4}), {}, {"a", "b", "a"}, {{4, 5, 6}, {10, 11, 12}}, {2, 4}, {}},
    {"RowsById", ids({"g3", "g1"}), {}, {"a", "b", "a"}, {{1, 2, 3}, {10, 11, 12}}, {1, 4}, {}},
    {"ColumnsById", {}, ids({"b", "a"}), {"a", "b"}, {{1, 2}, {4, 5}, {7, 8}, {10, 11}}, {}, {1, 2}},
    {"ColumnsByPosition", {}, at({3, 3}), {"a"}, {{3}, {6}, {9}, {12}}, {}, {3}},
    {"Both", ids({"g2"}), at({2}), {"b"}, {{5}}, {2}, {2}},
};

class GctSelects : public KernelTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(GctSelects, KeptOnceEachInFileOrder) {
  const SelectCase &c = GetParam();
  GctParser parser(GctDialect::kCurrent, true, kMissing);
  norvelio::GctSelection selection(c.rows, c.cols);
  GctTable read;
  testsupport::GctTableSink sink(parser, selection, &read);
  TextLines lines(kFour, false, 2);
  norvelio::GctReader<TextLines, testsupport::GctTableSink>(parser, selection, sink, 0).read(lines);
  EXPECT_EQ(read.columnIds, c.columnIds);
  EXPECT_EQ(read.values, c.values);
  EXPECT_EQ(selection.keptRows(), c.keptRows);
  EXPECT_EQ(selection.keptColumns(), c.keptColumns);
}

INSTANTIATE_TEST_SUITE_P(Selections, GctSelects, ::testing::ValuesIn(kSelectCases),
                         [](const ::testing::TestParamInfo<SelectCase> &info) { return info.param.id; });

// What the file does not have ends the read: the places in the list asked
// for, which argument, and the file's count.
TEST_F(KernelTest, GctMissingSelections) {
  struct Case {
    GctWanted rows, cols;
    const char *argument;
    std::vector<size_t> unknown;
    int fileCount;
  };
  const std::vector<Case> cases = {
      {at({1, 5, 0, 4}), {}, "rows", {1, 2}, 4},
      {ids({"g1", "x", "g3", "y", "x"}), {}, "rows", {1, 3, 4}, 4},
      {{}, ids({"c", "a", "z"}), "cols", {0, 2}, 3},
      {{}, at({4}), "cols", {0}, 3},
  };
  for (const Case &c : cases) {
    GctParser parser(GctDialect::kCurrent, true, kMissing);
    norvelio::GctSelection selection(c.rows, c.cols);
    GctTable read;
    testsupport::GctTableSink sink(parser, selection, &read);
    TextLines lines(kFour);
    try {
      norvelio::GctReader<TextLines, testsupport::GctTableSink>(parser, selection, sink, 0).read(lines);
      ADD_FAILURE() << "no GctMissing for " << c.argument;
    } catch (const norvelio::GctMissing &m) {
      EXPECT_STREQ(m.argument, c.argument);
      EXPECT_EQ(m.unknown, c.unknown);
      EXPECT_EQ(m.fileCount, c.fileCount);
    }
  }
}

// Chunks of chunkRows rows, the last holding what is left; rows asked for
// count, not the file's.
TEST_F(KernelTest, GctChunks) {
  for (int batch : {1, 3}) {
    GctParser parser(GctDialect::kCurrent, true, kMissing);
    GctTable read;
    ASSERT_EQ(readGctTable(parser, kFour, &read, {}, at({2}), 3, false, batch), "");
    EXPECT_EQ(read.chunks, (std::vector<int>{3, 1}));
    EXPECT_EQ(read.values, (std::vector<std::vector<double>>{{2}, {5}, {8}, {11}}));
  }
  GctParser parser(GctDialect::kCurrent, true, kMissing);
  GctTable read;
  ASSERT_EQ(readGctTable(parser, kFour, &read, {}, {}, 2), "");
  EXPECT_EQ(read.chunks, (std::vector<int>{2, 2}));
}

// The plain dialect's negative dimension goes to the sink before the read
// fails.
TEST_F(KernelTest, GctPlainNegativeDimensionReachesTheSink) {
  GctParser parser(GctDialect::kPlain, true, kMissing);
  GctTable read;
  EXPECT_EQ(readGctTable(parser, "2\t-3\nN\tD\n", &read), "The 2nd line of GCT declares a negative dimension");
  EXPECT_EQ(read.negativeDimension, -3);
}

// The growth policy: whole at once when the text holds a byte per cell,
// else a first 65,536 cells' worth; then doubling, all the declared rows
// once within 8 times the room, or the rows the input's size projects.
TEST(GctGrowth, RoomAsTheInputAllows) {
  EXPECT_EQ(norvelio::gctFirstRoom(1000, 10, 10000), 1000);
  EXPECT_EQ(norvelio::gctFirstRoom(1000, 10, 9999), 1000);  // 65,536 cells hold them
  EXPECT_EQ(norvelio::gctFirstRoom(100000, 10, -1), 6553);
  EXPECT_EQ(norvelio::gctFirstRoom(100000, 0, -1), 65536);
  EXPECT_EQ(norvelio::gctFirstRoom(10, 100000, -1), 1);
  EXPECT_EQ(norvelio::gctGrownRoom(100, 100000, -1, 5000, 100), 200);
  EXPECT_EQ(norvelio::gctGrownRoom(100, 800, -1, 5000, 100), 800);
  EXPECT_EQ(norvelio::gctGrownRoom(100, 100000, 1000000, 10000, 100), 20016);
  EXPECT_EQ(norvelio::gctGrownRoom(100, 10000, 1000000, 10000, 100), 10000);
  EXPECT_EQ(norvelio::gctGrownRoom(100, 100, -1, 5000, 100), 100);  // full: no more room
}

}  // namespace
