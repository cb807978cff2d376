// GCT: the header and metadata rules, the values of the data lines, the
// row and column selection, the chunks, the growth policy and every fault
// of a file, read through the room's own loop with a plain sink.

#include "formats/gct.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "gct_sink.h"
#include "kernel_test.h"
#include "temp_file.h"

namespace {

using norvelio::GctDialect;
using norvelio::GctParser;
using norvelio::MetaType;
using norvelio::GctWanted;
using testsupport::GctTable;
using testsupport::readGctTable;

// File columns (from 0) as the positions a caller asks for.
GctWanted positions(const std::vector<int> &columns) {
  // An empty list returns before w.by is set, so w keeps its default and the read keeps all
  // columns. Otherwise each column moves to counting from 1: {2, 0, 2} becomes 3, 1, 3, with the
  // order and the repeats left for the reader to settle.
  GctWanted w;
  if (columns.empty()) return w;
  w.by = GctWanted::By::kPositions;
  for (int j : columns) w.positions.push_back(j + 1);
  return w;
}

// A finite number that is exact in binary, so EXPECT_EQ can compare whole rows with ==; a NaN in
// its place would differ even from itself. No real value in the tables may equal it.
constexpr double kMissing = -12345.5;  // stands for the caller's NA
constexpr double kInf = std::numeric_limits<double>::infinity();

// One text and what its read must give. An empty warning string is a demand too: the read must
// then have nothing to warn of.
struct ReadCase {
  const char *id;
  GctDialect dialect;
  std::string text;
  std::vector<int> columns;  // empty: all
  std::vector<std::string> columnIds;
  // Per row, the id followed by the description or, in version 1.3, by the row's metadata values;
  // with no metadata fields the id stands alone, as in Version13MarkPadded.
  std::vector<std::vector<std::string>> rowTexts;
  std::vector<std::vector<double>> values;
  std::string notNumbers, shortRows;  // the warnings
};
// GoogleTest finds this by argument-dependent lookup and prints the id in a failure; without it
// the parameter would show as raw bytes. It has to stay in the namespace of its struct.
void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.id; }

// Holds both forms of an absent value, NA in row g1 and an empty field in row g2. Both must read
// as kMissing without counting as something that is not a number.
const std::string kSmall = "#1.2\n2\t3\nName\tDescription\ta\tb\tc\ng1\td1\t1.5\tNA\t-2e-3\ng2\td2\t\t7\tInf\n";
// '#N/A' stands inside its line, so its '#' starts no comment, and "1,5" must not pass as 1.
// Reading all columns counts two faulty values; reading only column c counts none.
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

// WithParamInterface adds the parameter to the KernelTest fixture; TestWithParam would bring a
// second ::testing::Test base and make the fixture ambiguous.
class GctReads : public KernelTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(GctReads, TextsValuesAndWarnings) {
  const ReadCase &c = GetParam();
  // The true asks for metadata types, and kMissing is the number the parser puts where a value is
  // absent.
  GctParser parser(c.dialect, true, kMissing);
  GctTable read;
  // The read returns the text of its fault, "" for none. ASSERT stops here on a fault, since
  // comparing a half-filled table would only add noise.
  ASSERT_EQ(readGctTable(parser, c.text, &read, {}, positions(c.columns)), "");
  EXPECT_EQ(read.columnIds, c.columnIds);
  EXPECT_EQ(read.rowTexts, c.rowTexts);
  EXPECT_EQ(read.values, c.values);
  // Odd values and short rows do not fail the read: the parser gathers them as it goes, so its
  // warnings are asked for once the read has ended.
  EXPECT_EQ(parser.notNumbersWarning(), c.notNumbers);
  EXPECT_EQ(parser.shortRowsWarning(), c.shortRows);
}

// The id becomes part of the test's name, so ids must be unique within the table and hold only
// letters, digits and underscores.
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
  // The first header field names the ids and is no metadata name, so only the two after it are
  // expected.
  EXPECT_EQ(read.rowMetaNames, (std::vector<std::string>{"sym", "n"}));
  EXPECT_EQ(read.columnMetaNames, (std::vector<std::string>{"dose", "clone"}));
  EXPECT_EQ(read.columnMeta,
            (std::vector<std::vector<std::string>>{{"1", "2.5", "NA"}, {"007", "2310009E13", ""}}));
  // sym holds text and n holds 7 and -12. The '-' that the clone line has under n belongs to no
  // row; if it were counted, n would turn into text.
  EXPECT_EQ(parser.rowMetaTypes, (std::vector<MetaType>{MetaType::kText, MetaType::kInteger}));
  // dose goes from integer to number at 2.5, and its NA changes nothing. One "007" is enough to
  // make clone text, because as a number it would lose its zeros.
  EXPECT_EQ(parser.columnMetaTypes, (std::vector<MetaType>{MetaType::kNumber, MetaType::kText}));

  // Not typed when not asked for.
  GctParser untyped(GctDialect::kCurrent, false, kMissing);
  GctTable again;
  ASSERT_EQ(readGctTable(untyped, "#1.3\n1\t1\t1\t1\nid\tm\ts\nc\t\t1\nr\t2\t3\n", &again), "");
  // Without typing the two lists differ: the row list still has one kNone for its one field, while
  // the column list stays empty.
  EXPECT_EQ(untyped.rowMetaTypes, std::vector<MetaType>{MetaType::kNone});
  EXPECT_TRUE(untyped.columnMetaTypes.empty());
}

// A negative dimension of the plain dialect is the caller's to refuse.
TEST_F(KernelTest, GctPlainLeavesNegativeDimensions) {
  // The line goes straight to the parser, without a reader, because the point is what the parser
  // itself does: it reports kDimensions and keeps -2 as it stands instead of raising a fault.
  GctParser parser(GctDialect::kPlain, true, kMissing);
  std::string line = "-2\t1";
  EXPECT_EQ(parser.line(&line[0], line.size(), 1), GctParser::Line::kDimensions);
  EXPECT_EQ(parser.rows(), -2);
  EXPECT_EQ(parser.columns(), 1);
}

// Strings, not pointers to literals as in ReadCase, because the cases are read from a file at run
// time and must own their text.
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
    // For "== Short plain" the second space is at 8, so the id is the 5 characters from 3,
    // "Short", and the rest is "plain". A word other than "plain" gives the current dialect.
    if (line.compare(0, 3, "== ") == 0) {
      size_t space = line.find(' ', 3);
      cases.push_back({line.substr(3, space - 3),
                       line.substr(space + 1) == "plain" ? GctDialect::kPlain : GctDialect::kCurrent, "", ""});
      message = false;
    } else if (cases.empty() || line.empty()) {  // the head, or between cases
      // Blank lines are skipped inside a case too, so a case's text cannot contain an empty line.
      continue;
    } else if (line == "--") {
      // After "--" the lines are the expected message, until the next "== " line clears the flag.
      // Each such line replaces the one before, so a message is a single line.
      message = true;
    } else if (message) {
      cases.back().error = line;
    } else {
      // TABs are written in the data file as a backslash and a t, which keeps them visible. The
      // search starts over after each replacement and ends because a real TAB does not match
      // again.
      for (size_t tab; (tab = line.find("\\t")) != std::string::npos;) line.replace(tab, 2, "\t");
      // getline took the line end off, so it is put back; each text therefore ends with '\n'.
      cases.back().text += line + "\n";
    }
  }
  // If the file could not be opened the loop would simply not run, and with no cases there would
  // be no GctFaults test to fail. This check makes that visible.
  EXPECT_FALSE(cases.empty()) << "no cases in " NORVELIO_TEST_DATA "/gct/faults.txt";
  return cases;
}

class GctFaults : public KernelTest, public ::testing::WithParamInterface<FaultCase> {};

// The whole message is compared, so a change to a fault's wording needs the same change in the
// data file.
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

// A text counts as a number only if the number would not lose something the text says. 2147483647
// is the largest 32-bit int, so one more is a plain number; "-0" is one as well, since an integer
// has no negative zero. "2310009E13" could be read as 2.310009e19 but looks like an identifier,
// and stays text.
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
  // 1 makes the type integer, 2.5 widens it to number, and the 3 that follows must not narrow it
  // again.
  for (const char *v : {"1", "2.5", "3"}) norvelio::widenMetaType(&type, {v, static_cast<int>(strlen(v))});
  EXPECT_EQ(type, MetaType::kNumber);
  // "Na" is not among the spellings of a missing value, so it is ordinary text and widens the type
  // to the last step.
  norvelio::widenMetaType(&type, {"Na", 2});
  EXPECT_EQ(type, MetaType::kText);
}

// Ids asked for, in the caller's order and with repeats kept, since the places reported by
// GctMissing refer to this list.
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

// The row id g1 and the column id a both occur twice, to show which one an id picks. The values
// run from 1 to 12 along the rows, so a value names its cell: 3 * (row - 1) + column, as 8 is row
// 3, column 2.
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
  // File positions from 1. In these cases the list is empty on a side where nothing was selected,
  // and does not name all rows or columns.
  std::vector<int> keptRows, keptColumns;
};
void PrintTo(const SelectCase &c, std::ostream *os) { *os << c.id; }

// In RowsById g1 gives row 1 and not row 3, so 7, 8, 9 do not appear. In ColumnsByPosition the
// second column a, which no id can reach, is found by its position 3.
const std::vector<SelectCase> kSelectCases = {
    {"RowsByPosition", at({4, 2, 4}), {}, {"a", "b", "a"}, {{4, 5, 6}, {10, 11, 12}}, {2, 4}, {}},
    {"RowsById", ids({"g3", "g1"}), {}, {"a", "b", "a"}, {{1, 2, 3}, {10, 11, 12}}, {1, 4}, {}},
    {"ColumnsById", {}, ids({"b", "a"}), {"a", "b"}, {{1, 2}, {4, 5}, {7, 8}, {10, 11}}, {}, {1, 2}},
    {"ColumnsByPosition", {}, at({3, 3}), {"a"}, {{3}, {6}, {9}, {12}}, {}, {3}},
    {"Both", ids({"g2"}), at({2}), {"b"}, {{5}}, {2}, {2}},
};

class GctSelects : public KernelTest, public ::testing::WithParamInterface<SelectCase> {};

// Builds the selection and the reader by hand where other tests call readGctTable, because it has
// to ask the selection afterwards what was kept.
TEST_P(GctSelects, KeptOnceEachInFileOrder) {
  const SelectCase &c = GetParam();
  GctParser parser(GctDialect::kCurrent, true, kMissing);
  norvelio::GctSelection selection(c.rows, c.cols);
  GctTable read;
  testsupport::GctTableSink sink(parser, selection, &read);
  // With two lines to a batch the four data lines need two batches, so both slots are used and the
  // kept rows have to stay in order across them.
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
  // Places count from 0 in the list asked for: in {1, 5, 0, 4} the 5 is past the four rows and the
  // 0 is below the first, giving places 1 and 2. An unknown id asked for twice is reported at both
  // places, as "x" at 1 and 4.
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
      // Reached only when the read ends without throwing; without this line such a read would pass
      // unnoticed.
      ADD_FAILURE() << "no GctMissing for " << c.argument;
    } catch (const norvelio::GctMissing &m) {
      // Compares the characters; EXPECT_EQ on C strings would compare the pointers.
      EXPECT_STREQ(m.argument, c.argument);
      EXPECT_EQ(m.unknown, c.unknown);
      EXPECT_EQ(m.fileCount, c.fileCount);
    }
  }
}

// Chunks of chunkRows rows, the last holding what is left; rows asked for
// count, not the file's.
TEST_F(KernelTest, GctChunks) {
  // The batch size must not show in the result: with 1 a chunk of 3 rows is filled from several
  // batches, with 3 from one. Four rows give chunks of 3 and 1 either way.
  for (int batch : {1, 3}) {
    GctParser parser(GctDialect::kCurrent, true, kMissing);
    GctTable read;
    ASSERT_EQ(readGctTable(parser, kFour, &read, {}, at({2}), 3, false, batch), "");
    EXPECT_EQ(read.chunks, (std::vector<int>{3, 1}));
    EXPECT_EQ(read.values, (std::vector<std::vector<double>>{{2}, {5}, {8}, {11}}));
  }
  GctParser parser(GctDialect::kCurrent, true, kMissing);
  GctTable read;
  // Four rows in chunks of 2 come out even, and no empty chunk may follow the last full one.
  ASSERT_EQ(readGctTable(parser, kFour, &read, {}, {}, 2), "");
  EXPECT_EQ(read.chunks, (std::vector<int>{2, 2}));
}

// The plain dialect's negative dimension goes to the sink before the read
// fails.
TEST_F(KernelTest, GctPlainNegativeDimensionReachesTheSink) {
  GctParser parser(GctDialect::kPlain, true, kMissing);
  GctTable read;
  EXPECT_EQ(readGctTable(parser, "2\t-3\nN\tD\n", &read), "The 2nd line of GCT declares a negative dimension");
  // The read has failed by now, yet the table holds the -3, so the caller can still refuse it in
  // its own way.
  EXPECT_EQ(read.negativeDimension, -3);
}

// The growth policy: whole at once when the text holds a byte per cell,
// else a first 65,536 cells' worth; then doubling, all the declared rows
// once within 8 times the room, or the rows the input's size projects.
TEST(GctGrowth, RoomAsTheInputAllows) {
  // 1,000 rows of 10 columns are 10,000 cells, just covered by 10,000 bytes of text. With -1 for
  // the size, 65,536 / 10 gives 6,553 rows; no columns count as one, and 100,000 columns still get
  // one row rather than none.
  EXPECT_EQ(norvelio::gctFirstRoom(1000, 10, 10000), 1000);
  EXPECT_EQ(norvelio::gctFirstRoom(1000, 10, 9999), 1000);  // 65,536 cells hold them
  EXPECT_EQ(norvelio::gctFirstRoom(100000, 10, -1), 6553);
  EXPECT_EQ(norvelio::gctFirstRoom(100000, 0, -1), 65536);
  EXPECT_EQ(norvelio::gctFirstRoom(10, 100000, -1), 1);
  // From a room of 100, 100,000 declared rows are too far off and it doubles to 200, while 800 is
  // exactly 8 times and is taken whole. With a known size, 100 rows in 10,000 of 1,000,000 bytes
  // project 10,000 rows; the room expected, 20,016, is twice that plus 16, and is cut to the
  // declared rows when they are fewer.
  EXPECT_EQ(norvelio::gctGrownRoom(100, 100000, -1, 5000, 100), 200);
  EXPECT_EQ(norvelio::gctGrownRoom(100, 800, -1, 5000, 100), 800);
  EXPECT_EQ(norvelio::gctGrownRoom(100, 100000, 1000000, 10000, 100), 20016);
  EXPECT_EQ(norvelio::gctGrownRoom(100, 10000, 1000000, 10000, 100), 10000);
  EXPECT_EQ(norvelio::gctGrownRoom(100, 100, -1, 5000, 100), 100);  // full: no more room
}

}  // namespace

// --- The writer ---------------------------------------------------------------

namespace {

using norvelio::GctFault;
using norvelio::GctSide;
using norvelio::GctText;
using norvelio::GctTextFault;
using norvelio::GctValue;

// A matrix as the writer sees one, held in plain C++ (nullptr: missing).
struct PlainMatrix {
  int nrow = 0, ncol = 0;
  std::vector<const char *> rowIdTexts, colIdTexts, descriptions;
  std::vector<double> cells;  // column-major; empty: the integer cells
  std::vector<int> integerCells;
  // Indexed by GctSide: 0 for the rows' fields, 1 for the columns'.
  std::vector<const char *> metaNames[2];
  std::vector<std::vector<GctValue>> metaValues[2];  // by field, then row or column

  // nullptr must be caught before strlen, which may not be given one. It also keeps missing (null,
  // 0) apart from the empty text (not null, 0).
  static GctText text(const char *t) { return {t, t == nullptr ? 0 : strlen(t)}; }
  int rows() const { return nrow; }
  int cols() const { return ncol; }
  GctText rowId(int i) const { return text(rowIdTexts[i]); }
  GctText colId(int j) const { return text(colIdTexts[j]); }
  bool hasDescriptions() const { return !descriptions.empty(); }
  GctText description(int i) const { return text(descriptions[i]); }
  int metaCount(GctSide s) const { return static_cast<int>(metaNames[static_cast<int>(s)].size()); }
  GctText metaName(GctSide s, int k) const { return text(metaNames[static_cast<int>(s)][k]); }
  GctValue metaValue(GctSide s, int k, int i) const { return metaValues[static_cast<int>(s)][k][i]; }
  // A null result sends the writer to integers(). It is spelled out because data() of an empty
  // vector need not be null.
  const double *doubles() const { return cells.empty() ? nullptr : cells.data(); }
  const int *integers() const { return integerCells.data(); }
};

GctValue textValue(const char *t) { return {GctValue::Type::kText, PlainMatrix::text(t), 0, 0}; }
GctValue intValue(int v) { return {GctValue::Type::kInteger, {nullptr, 0}, v, 0}; }
GctValue doubleValue(double v) { return {GctValue::Type::kDouble, {nullptr, 0}, 0, v}; }

// A NaN with one particular bit pattern, which the writer has to spell NA while std::nan("") is
// spelled NaN. No comparison of doubles can tell the two apart, only their bits; memcpy sets them
// without breaking the aliasing rules.
double rNa() {
  const uint64_t bits = 0x7FF00000000007A2ULL;
  double v;
  memcpy(&v, &bits, sizeof v);
  return v;
}

std::string written(const PlainMatrix &m, bool version13) {
  testsupport::TempFile target("");
  {
    norvelio::Sink out(target.path(), "GCT");
    norvelio::writeGct(out, m, version13);
    out.commit();
  }
  // Binary mode, so that line ends are compared byte for byte on platforms that would translate
  // them.
  std::ifstream in(target.path(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(KernelTest, GctWriterSpellsEveryValueAsTheReaderReadsIt) {
  PlainMatrix m;
  m.nrow = 2;
  m.ncol = 3;
  m.rowIdTexts = {"g1", "g2"};
  m.colIdTexts = {"s1", "s2", "s3"};
  // Column by column: the first pair is s1 for g1 and g2. Row g1 therefore takes elements 0, 2 and
  // 4: 0.1, NA, Inf. Without descriptions the row id is written a second time in their place.
  m.cells = {0.1, -0.0, rNa(), std::nan(""), kInf, -kInf};
  EXPECT_EQ(written(m, false),
            "#1.2\n2\t3\nName\tDescription\ts1\ts2\ts3\n"
            "g1\tg1\t0.1\tNA\tInf\n"
            "g2\tg2\t-0\tNaN\t-Inf\n");

  m.descriptions = {"first", nullptr};
  // Emptying cells makes doubles() return null, so the writer turns to the integers, where INT_MIN
  // stands for a missing value.
  m.cells.clear();
  m.integerCells = {1, INT_MIN, 3, 4, -5, 6};
  m.metaNames[0] = {"symbol"};
  m.metaValues[0] = {{textValue("TP53"), textValue(nullptr)}};
  m.metaNames[1] = {"dose", "n"};
  m.metaValues[1] = {{doubleValue(0.5), doubleValue(rNa()), doubleValue(1e-300)},
                     {intValue(1), intValue(INT_MIN), intValue(3)}};
  EXPECT_EQ(written(m, false),
            "#1.2\n2\t3\nName\tDescription\ts1\ts2\ts3\n"
            "g1\tfirst\t1\t3\t-5\n"
            "g2\tNA\tNA\t4\t6\n");
  // In 1.3 the symbol field takes the place of the description, so "first" is not written. The
  // column metadata lines have no value for symbol and fill its place with na.
  EXPECT_EQ(written(m, true),
            "#1.3\n2\t3\t1\t2\nid\tsymbol\ts1\ts2\ts3\n"
            "dose\tna\t0.5\tNA\t1e-300\n"
            "n\tna\t1\tNA\t3\n"
            "g1\tTP53\t1\t3\t-5\n"
            "g2\tNA\tNA\t4\t6\n");
}

TEST_F(KernelTest, GctWriterKeepsARowWithoutColumnsAsARow) {
  PlainMatrix m;
  m.nrow = 1;
  m.rowIdTexts = {"g1"};
  m.cells = {};
  // The TAB at the end gives the line a third, empty field. A line of fewer than three fields is
  // no data line to the reader, so without it the row would be lost.
  EXPECT_EQ(written(m, false), "#1.2\n1\t0\nName\tDescription\ng1\tg1\t\n");
}

struct TextFaultCase {
  const char *id;
  bool version13;
  PlainMatrix m;
  GctFault fault;
  GctSide side;
  GctTextFault::What what;
  int index, field;
};

class GctWriterFaults : public KernelTest, public ::testing::WithParamInterface<TextFaultCase> {};

TEST_P(GctWriterFaults, FindsTheFirstTextThatWouldNotReadBack) {
  const TextFaultCase &c = GetParam();
  GctTextFault f = norvelio::gctTextFault(c.m, c.version13);
  EXPECT_EQ(f.fault, c.fault);
  // Without a fault the other members mean nothing, and the table only fills them with
  // placeholders.
  if (c.fault == GctFault::kNone) return;
  EXPECT_EQ(f.side, c.side);
  EXPECT_EQ(f.what, c.what);
  EXPECT_EQ(f.index, c.index);
  EXPECT_EQ(f.field, c.field);
}

std::vector<TextFaultCase> textFaultCases() {
  using W = GctTextFault::What;
  // The cells are zeros of the right number, since only texts are examined here.
  auto matrix = [](std::vector<const char *> rows, std::vector<const char *> cols) {
    PlainMatrix m;
    m.nrow = static_cast<int>(rows.size());
    m.ncol = static_cast<int>(cols.size());
    m.rowIdTexts = rows;
    m.colIdTexts = cols;
    m.integerCells.assign(rows.size() * cols.size(), 0);
    return m;
  };
  auto withDescriptions = [](PlainMatrix m, std::vector<const char *> d) {
    m.descriptions = d;
    return m;
  };
  // Takes the matrix by value and returns it, so calls can be nested; the innermost call adds
  // field 0. In colValueTab "n" is field 0 and "cell" field 1, and the TAB is in the second
  // column's value: index 1, field 1.
  auto withMeta = [](PlainMatrix m, GctSide s, const char *name, std::vector<GctValue> v) {
    m.metaNames[static_cast<int>(s)].push_back(name);
    m.metaValues[static_cast<int>(s)].push_back(v);
    return m;
  };
  const GctSide R = GctSide::kRow, C = GctSide::kColumn;
  // rowsFirst has three faults at once, in a column id, a row value and a column field's name;
  // only the row value may be reported.
  return {
      {"clean", true, withMeta(matrix({"g1"}, {"s1"}), C, "dose", {textValue("a b")}),
       GctFault::kNone, R, W::kId, 0, 0},
      {"rowIdNA", false, matrix({"g1", nullptr}, {"s1"}), GctFault::kMissing, R, W::kId, 1, 0},
      {"rowIdTab", false, matrix({"g\t1"}, {"s1"}), GctFault::kBreaksLine, R, W::kId, 0, 0},
      {"rowIdComment", false, matrix({"#g1"}, {"s1"}), GctFault::kBeginsComment, R, W::kId, 0, 0},
      // A column id never begins a line.
      {"colIdHashIsFine", false, matrix({"g1"}, {"#s1"}), GctFault::kNone, R, W::kId, 0, 0},
      {"colIdCarriageReturn", false, matrix({"g1"}, {"s\r1"}), GctFault::kBreaksLine, C, W::kId,
       0, 0},
      {"descriptionNewline", false, withDescriptions(matrix({"g1", "g2"}, {"s1"}), {"ok", "a\nb"}),
       GctFault::kBreaksLine, R, W::kDescription, 1, 0},
      {"descriptionNAIsWrittenNA", false, withDescriptions(matrix({"g1"}, {"s1"}), {nullptr}),
       GctFault::kNone, R, W::kId, 0, 0},
      // 1.2 writes no metadata, so it checks none.
      {"metaIgnoredIn12", false, withMeta(matrix({"g1"}, {"s1"}), R, "a\tb", {textValue("x")}),
       GctFault::kNone, R, W::kId, 0, 0},
      {"rowFieldNameNA", true, withMeta(matrix({"g1"}, {"s1"}), R, nullptr, {textValue("x")}),
       GctFault::kMissing, R, W::kFieldName, 0, 0},
      // A row-metadata name stands inside the header line; a column one begins its line.
      {"rowFieldNameHashIsFine", true, withMeta(matrix({"g1"}, {"s1"}), R, "#sym", {textValue("x")}),
       GctFault::kNone, R, W::kId, 0, 0},
      {"colFieldNameComment", true, withMeta(matrix({"g1"}, {"s1"}), C, "#dose", {intValue(1)}),
       GctFault::kBeginsComment, C, W::kFieldName, 0, 0},
      {"colValueTab", true,
       withMeta(withMeta(matrix({"g1"}, {"s1", "s2"}), C, "n", {intValue(1), intValue(2)}), C,
                "cell", {textValue("ok"), textValue("x\ty")}),
       GctFault::kBreaksLine, C, W::kFieldValue, 1, 1},
      // Rows come before columns, names before values.
      {"rowsFirst", true,
       withMeta(withMeta(matrix({"g1"}, {"s\t1"}), R, "sym", {textValue("a\nb")}), C, "#x",
                {intValue(1)}),
       GctFault::kBreaksLine, R, W::kFieldValue, 0, 0},
  };
}

INSTANTIATE_TEST_SUITE_P(Texts, GctWriterFaults, ::testing::ValuesIn(textFaultCases()),
                         [](const ::testing::TestParamInfo<TextFaultCase> &i) { return i.param.id; });
