// GCT: the header and metadata rules, the values of the data lines, the
// column selection and every fault of a file, read by GctParser as the R
// interface drives it.

#include "formats/gct.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gct_feed.h"
#include "kernel_test.h"

namespace {

using norvelio::GctDialect;
using norvelio::GctParser;
using norvelio::MetaType;
using testsupport::feedGct;
using testsupport::GctRead;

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
  GctRead read;
  ASSERT_EQ(feedGct(parser, c.text, &read, c.columns.empty() ? nullptr : &c.columns), "");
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
  GctRead read;
  ASSERT_EQ(feedGct(parser,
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
  GctRead again;
  ASSERT_EQ(feedGct(untyped, "#1.3\n1\t1\t1\t1\nid\tm\ts\nc\t\t1\nr\t2\t3\n", &again), "");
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
  const char *id;
  GctDialect dialect;
  std::string text;
  std::string error;
};
void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.id; }

const std::vector<FaultCase> kFaultCases = {
    {"Empty", GctDialect::kCurrent, "", "GCT format error: the file is empty"},
    {"NoDimensions", GctDialect::kCurrent, "#only a comment\n",
     "GCT format error: the file ends at line 1, before its dimension line (the numbers of rows and "
     "columns)"},
    {"NoHeader", GctDialect::kCurrent, "1\t2\n",
     "GCT format error: the file ends at line 1, before its header line (the sample names)"},
    {"DimensionsInComment", GctDialect::kCurrent, "#1203\t18\nx\ty\n",
     "GCT format error: line 2 should declare the numbers of rows and columns; its fields are 'x' and "
     "'y'; line 1, which looks like them, begins with '#' and is a comment line"},
    {"NegativeRows", GctDialect::kCurrent, "-1\t2\n",
     "GCT format error: line 1 declares a negative number of rows: '-1'"},
    {"DimensionOutOfRange", GctDialect::kCurrent, "99999999999\t2\n",
     "The 2nd line of GCT declares a dimension out of range: '99999999999'"},
    {"OneDimension", GctDialect::kCurrent, "12\n",
     "The second line of GCT does not have two elements separated by tab"},
    {"SampleNames", GctDialect::kCurrent, "1\t3\nN\tD\ta\tb\n",
     "Sample number differs from the specification in the 2nd line (3), and sample names in the 3rd "
     "line (2)"},
    {"FewerRows", GctDialect::kCurrent, "2\t1\nN\tD\ta\ng\td\t1\n",
     "GCT format error: line 1 declares 2 rows, but the file has 1 data line"},
    {"SurplusValue", GctDialect::kCurrent, "1\t1\nN\tD\ta\ng\td\t1\t\t2\n",
     "GCT format error: data line 1 ('g') has 3 values, while the 2nd line declares 1 samples."},
    {"PlainFewerRows", GctDialect::kPlain, "2\t1\nN\tD\ta\ng\td\t1\n",
     "GCT format error: feature number differs from the record in the 2nd line (2) and rest of the "
     "file (1). Check file consistency."},
    {"Counts13", GctDialect::kCurrent, "#1.3\n1\t1\t0\n",
     "GCT 1.3 format error: line 2 must hold four counts (rows, columns, row-metadata fields, "
     "column-metadata fields); it holds 3 fields"},
    {"CountNotDigits13", GctDialect::kCurrent, "#1.3\n1\t-1\t0\t0\n",
     "GCT 1.3 format error: line 2 must hold four counts (rows, columns, row-metadata fields, "
     "column-metadata fields); its second (columns) is '-1'"},
    {"Header13", GctDialect::kCurrent, "#1.3\n1\t1\t1\t0\nid\ts\n",
     "GCT 1.3 format error: line 3, the header, should hold 'id', 1 row-metadata field names and 1 "
     "column ids (3 fields); it holds 2 fields"},
    {"ColumnMeta13", GctDialect::kCurrent, "#1.3\n1\t2\t0\t1\nid\ta\tb\nm\t1\n",
     "GCT 1.3 format error: line 4, column-metadata line 1 of the 1 declared, should hold its name, 0 "
     "fillers and 2 values (3 fields); it holds 2 fields"},
    {"DataRow13", GctDialect::kCurrent, "#1.3\n1\t1\t2\t0\nid\tm1\tm2\ta\nr\tx\n",
     "GCT 1.3 format error: line 4, data row 1, should begin with its id and 2 row-metadata values; "
     "it holds 2 fields"},
    {"EndsInColumnMeta13", GctDialect::kCurrent, "#1.3\n1\t1\t0\t2\nid\ta\nm\t1\n",
     "GCT 1.3 format error: the file ends at line 4, before its column-metadata lines end"},
    {"EndsAtMark13", GctDialect::kCurrent, "#1.3\n",
     "GCT 1.3 format error: the file ends at line 1, before its dimension line"},
    {"FewerRows13", GctDialect::kCurrent, "#1.3\n2\t1\t0\t0\nid\ta\nr\t1\n",
     "GCT 1.3 format error: line 2 declares 0 column-metadata lines and 2 data rows (2 lines after the "
     "header), but the file has 1 lines after the header (it ends at line 4)"},
};

class GctFaults : public KernelTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(GctFaults, SaysWhatIsWrongWhere) {
  const FaultCase &c = GetParam();
  GctParser parser(c.dialect, true, kMissing);
  GctRead read;
  EXPECT_EQ(feedGct(parser, c.text, &read), c.error);
}

INSTANTIATE_TEST_SUITE_P(Files, GctFaults, ::testing::ValuesIn(kFaultCases),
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

}  // namespace
