// GCT: the header and metadata rules, the values of the data lines, the
// column selection and every fault of a file, read by GctParser as the R
// interface drives it.

#include "formats/gct.h"

#include <cstring>
#include <fstream>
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
  GctRead read;
  EXPECT_EQ(feedGct(parser, c.text, &read), c.error);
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

}  // namespace
