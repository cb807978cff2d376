// The RNA-seq table room (formats/varnex.h): its real reading loop over
// texts, with a plain sink that keeps the rows, checks that every repeated
// annotation the parser points to is the text it stands for, and takes the
// warning the summary gives.

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "formats/varnex.h"
#include "formats_support.h"
#include "kernel_test.h"

namespace {

namespace varnex = norvelio::varnex;

// R stores a missing integer as INT_MIN, so no valid count can have this value.
constexpr int kMissingCount = INT_MIN;

// Copies everything out of each batch into its own strings and vectors, so the tests can look at
// the rows once the read has returned. The rows of all batches are appended in order, and starts
// and finishes count the calls that frame them.
struct VarnexSink {
  std::vector<std::string> ids;
  std::vector<std::vector<std::string>> annotations;  // per row
  std::vector<std::string> allAnnotations;            // as varnex.h numbers them
  std::vector<std::vector<double>> numbers;           // per row, the six, counts as doubles
  int starts = 0, finishes = 0;
  varnex::Summary summary;

  void start() { starts++; }
  void take(const varnex::Batch &b) {
    // The texts of a batch lie in one flat list, for each row its id and then its annotations; t
    // walks through it across the rows.
    size_t t = 0;
    for (size_t r = 0; r < b.annotations.size(); r++) {
      std::vector<double> row;
      // Levels and counts alternate in the file but come in two lists of three per row: c = 4 is
      // levels[3 * r + 2] and c = 5 is counts[3 * r + 2].
      for (int c = 0; c < varnex::kNumbers; c++)
        row.push_back(varnex::isCount(c) ? static_cast<double>(b.counts[3 * r + c / 2]) : b.levels[3 * r + c / 2]);
      numbers.push_back(row);
      // An id is never marked as a repeat; only annotations can point back.
      EXPECT_EQ(b.firsts[t], -1);
      ids.push_back(text(b.texts[t++]));
      std::vector<std::string> a;
      for (int k = 0; k < b.annotations[r]; k++, t++) {
        std::string s = text(b.texts[t]);
        if (b.firsts[t] >= 0) {
          // The current text is appended only after this check, so a repeat must point to a
          // strictly earlier annotation. The numbering runs on over all batches, as allAnnotations
          // is never cleared.
          EXPECT_LT(b.firsts[t], static_cast<int64_t>(allAnnotations.size()));
          EXPECT_EQ(allAnnotations[static_cast<size_t>(b.firsts[t])], s) << "a repeat points to another text";
        }
        allAnnotations.push_back(s);
        a.push_back(s);
      }
      annotations.push_back(a);
    }
    // Ids and annotation counts together must account for every text of the batch.
    EXPECT_EQ(t, b.texts.size());
  }
  void finish(const varnex::Summary &s) {
    finishes++;
    summary = s;
  }
  static std::string text(norvelio::TextSpan s) { return std::string(s.text, static_cast<size_t>(s.length)); }
};

// Returns the FormatError's text, or "" when the read succeeds; batch is the number of lines
// handed over at a time. Other exceptions pass through to the test.
std::string readVarnex(const std::string &text, VarnexSink *sink, int batch) {
  TextLines lines(text, false, batch);
  try {
    varnex::read(lines, *sink, {NAN, kMissingCount});
  } catch (const norvelio::FormatError &e) {
    return e.what();
  }
  return "";
}

TEST(VarnexRead, RowsNumbersAndAnnotations) {
  const std::string text =
      "header is never looked at\n"
      "g1\t1.5\t2\t3.5\t4\t0.25\t6\tcoding\tx\n"
      "g2\t\t7\t-inf\t8\t1e3\t9\n"
      "g3\t2\t3\t4\t5\t6\t7\tcoding\ty\tz\n";
  // The three rows are split differently each time, and the result must not depend on where a
  // batch ends.
  for (int batch : {1, 2, 5}) {
    VarnexSink sink;
    ASSERT_EQ(readVarnex(text, &sink, batch), "");
    EXPECT_EQ(sink.starts, 1);
    EXPECT_EQ(sink.finishes, 1);
    EXPECT_EQ(sink.ids, (std::vector<std::string>{"g1", "g2", "g3"}));
    EXPECT_EQ(sink.annotations,
              (std::vector<std::vector<std::string>>{{"coding", "x"}, {}, {"coding", "y", "z"}}));
    EXPECT_EQ(sink.summary.rows, 3);
    // The widest row decides: g1 has two annotations, g2 none and g3 three.
    EXPECT_EQ(sink.summary.annotationColumns, 3);
    // The empty level of g2 is missing but draws no warning.
    EXPECT_EQ(sink.summary.warning, "");
    EXPECT_EQ(sink.numbers[0], (std::vector<double>{1.5, 2, 3.5, 4, 0.25, 6}));
    EXPECT_TRUE(std::isnan(sink.numbers[1][0]));  // a missing level
    EXPECT_EQ(sink.numbers[1][2], -INFINITY);
    EXPECT_EQ(sink.numbers[1][4], 1000);
  }
}

TEST(VarnexRead, HeaderOnlyAndEmptyAreEmptyTables) {
  for (const char *text : {"", "only a header"}) {
    VarnexSink sink;
    ASSERT_EQ(readVarnex(text, &sink, 3), "");
    // finish is called even when there is no row to hand on.
    EXPECT_EQ(sink.finishes, 1);
    EXPECT_EQ(sink.summary.rows, 0);
    EXPECT_EQ(sink.summary.annotationColumns, 0);
  }
}

// The fields that are not numbers are missing, counted, and the first is
// shown (cut at 80 bytes) with its line and column.
struct NotNumberCase {
  const char *id;
  std::string row;
  double level0;   // the first number as read, NaN for missing
  int missingCounts;
  std::string warning;
};
void PrintTo(const NotNumberCase &c, std::ostream *os) { *os << c.id; }

// The column in a warning counts from 1 and includes the id, so the number at index c is in column
// c + 2. Columns 3, 5 and 7 hold counts: "2.5" and "x" both fail there, and 3000000000 is above
// the largest int, 2147483647. The long text stands in a level column, so it adds no missing
// count.
const std::vector<NotNumberCase> kNotNumberCases = {
    {"LevelText", "g\tabc\t1\t2\t3\t4\t5", NAN, 0,
     "1 value is not a number, or in a count column not a whole number an R integer holds, and read as "
     "NA; the first, line 2, column 2 (RPKM_MultiMap): 'abc'"},
    {"CountFraction", "g\t1\t2.5\t2\tx\t4\t5", 1, 2,
     "2 values are not a number, or in a count column not a whole number an R integer holds, and read "
     "as NA; the first, line 2, column 3 (ReadCount_MultiMap): '2.5'"},
    {"CountTooLarge", "g\t1\t2\t2\t3\t4\t3000000000", 1, 1,
     "1 value is not a number, or in a count column not a whole number an R integer holds, and read as "
     "NA; the first, line 2, column 7 (AllMappingReads): '3000000000'"},
    {"LongTextCut", "g\t1\t2\t2\t3\t" + std::string(100, 'q') + "\t5", 1, 0,
     "1 value is not a number, or in a count column not a whole number an R integer holds, and read as "
     "NA; the first, line 2, column 6 (MultiProp): '" + std::string(80, 'q') + "...'"},
    {"EmptyIsMissingNotCounted", "g\t\t\t\t\t\t", NAN, 3, ""},
};

class VarnexNotNumberTest : public ::testing::TestWithParam<NotNumberCase> {};

TEST_P(VarnexNotNumberTest, MissingAndWarned) {
  const NotNumberCase &c = GetParam();
  VarnexSink sink;
  // A good row follows the bad one, which shows that a field that is not a number does not stop
  // the read.
  ASSERT_EQ(readVarnex("h\n" + c.row + "\ng2\t1\t1\t1\t1\t1\t1", &sink, 1), "");
  ASSERT_EQ(sink.numbers.size(), 2u);
  // NaN is unequal to itself, so a missing level needs its own check.
  if (std::isnan(c.level0))
    EXPECT_TRUE(std::isnan(sink.numbers[0][0]));
  else
    EXPECT_EQ(sink.numbers[0][0], c.level0);
  int missingCounts = 0;
  // The three counts sit at the odd places among the six numbers.
  for (int k : {1, 3, 5}) missingCounts += sink.numbers[0][k] == kMissingCount;
  EXPECT_EQ(missingCounts, c.missingCounts);
  EXPECT_EQ(sink.summary.warning, c.warning);
}

INSTANTIATE_TEST_SUITE_P(Fields, VarnexNotNumberTest, ::testing::ValuesIn(kNotNumberCases),
                         [](const ::testing::TestParamInfo<NotNumberCase> &info) { return info.param.id; });

TEST(VarnexRead, ShortLineEndsTheRead) {
  VarnexSink sink;
  // The g2 line has only six fields, one short of the id and six numbers. The error ends the read
  // without a call to finish.
  EXPECT_EQ(readVarnex("h\ng1\t1\t2\t3\t4\t5\t6\ng2\t1\t2\t3\t4\t5\n", &sink, 1),
            "Input file must contain no less than 7 columns");
  EXPECT_EQ(sink.finishes, 0);
}

// Annotations that repeat in their column are found across batches, each
// pointing to the text it stands for (the sink checks that).
TEST(VarnexRead, RepeatedAnnotationsPointToTheirFirstText) {
  std::string text = "h\n";
  // Three kinds and two chr texts repeat over 30 rows. Row i holds annotations 2 * i and 2 * i +
  // 1, so the first "kind0" is number 0 and the first "chr0" number 1.
  for (int i = 0; i < 30; i++)
    text += "g" + std::to_string(i) + "\t1\t1\t1\t1\t1\t1\tkind" + std::to_string(i % 3) + "\tchr" +
            std::to_string(i % 2) + "\n";
  VarnexSink sink;
  // Batches of four lines make the same texts come back in later batches.
  ASSERT_EQ(readVarnex(text, &sink, 4), "");
  EXPECT_EQ(sink.summary.rows, 30);
  // Two per row: a repeat is still handed on with its text, not left out.
  EXPECT_EQ(sink.allAnnotations.size(), 60u);
}

}  // namespace
