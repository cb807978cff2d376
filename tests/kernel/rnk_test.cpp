// RNK: the lines and the policy of RnkReader (header, comments, empty
// names, missing and infinite metrics, duplicates by each rule, order),
// read through the room's loop (rnk::read) into a plain sink, and the
// number rule of a field.

#include "formats/rnk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "formats/text_index.h"
#include "formats_support.h"
#include "text/numconv.h"

namespace {

using norvelio::FieldValue;
using norvelio::RnkReader;
using Ranked = std::vector<std::pair<std::string, double>>;

Ranked ranked(const RnkReader &r) {
  Ranked out;
  for (size_t i = 0; i < r.size(); i++) out.emplace_back(std::string(r.name(i).text, r.name(i).length), r.value(i));
  return out;
}

RnkReader reader(RnkReader::Duplicates d = RnkReader::Duplicates::kFirst,
                 RnkReader::Header h = RnkReader::Header::kAuto) {
  return RnkReader(h, d);
}

// Reads text through rnk::read, by r's rules, into r as the sink is given
// it; every fault carries the line its text names, and a read that fails
// gives the sink nothing.
std::string feed(RnkReader &r, const std::string &text) {
  KeepFinished<RnkReader> sink{&r};
  int64_t line = -1;
  std::string fault = readText(
      text, [&](TextLines &lines) { norvelio::rnk::read(lines, sink, r.headerRule(), r.duplicatesRule()); }, false,
      &line);
  EXPECT_EQ(line, lineNamed(fault)) << fault;
  EXPECT_EQ(sink.finishes, fault.empty() ? 1 : 0);
  return fault;
}

TEST(Rnk, HeaderCommentsAndOrder) {
  RnkReader r = reader();
  // Blank lines, TABs among their spaces or not, are passed over.
  ASSERT_EQ(feed(r, "# a comment\nGeneName\trank\n\nB\t1\n \t \nA\t3.5\n#C\t9\n   \n\t\t\nC\t-2\t\t\n  D \t 1 \n"), "");
  EXPECT_TRUE(r.hasHeader());
  EXPECT_EQ(r.headerName(), "GeneName");
  EXPECT_EQ(r.headerMetric(), "rank");
  // Equal metrics keep the order of their lines; names lose their spaces.
  EXPECT_EQ(ranked(r), (Ranked{{"A", 3.5}, {"B", 1}, {"D", 1}, {"C", -2}}));
  EXPECT_EQ(r.report(), "");
}

TEST(Rnk, HeaderByArgument) {
  // A first line with a number is data unless told otherwise.
  RnkReader yes = reader(RnkReader::Duplicates::kFirst, RnkReader::Header::kYes);
  ASSERT_EQ(feed(yes, "X\t1\nY\t2\n"), "");
  EXPECT_EQ(ranked(yes), (Ranked{{"Y", 2}}));
  RnkReader no = reader(RnkReader::Duplicates::kFirst, RnkReader::Header::kNo);
  ASSERT_EQ(feed(no, "Name\tScore\nY\t2\n"), "");
  EXPECT_FALSE(no.hasHeader());
  EXPECT_EQ(ranked(no), (Ranked{{"Y", 2}}));
  EXPECT_EQ(no.notNumbers.count, 1);
  // A first line whose metric is missing is data, not a header.
  RnkReader autoMissing = reader();
  ASSERT_EQ(feed(autoMissing, "X\t\nY\t2\n"), "");
  EXPECT_FALSE(autoMissing.hasHeader());
  EXPECT_EQ(autoMissing.missing.count, 1);
}

TEST(Rnk, PolicyCountsEachCaseWithItsFirstLine) {
  RnkReader r = reader();
  ASSERT_EQ(feed(r, "a\t1\n\t5\nb\tNA\nc\t\nd\tnan\ne\t1,5\nf\tinf\ng\t-Infinity\na\t7\nh\t0x10\n"), "");
  EXPECT_EQ(ranked(r), (Ranked{{"f", INFINITY}, {"a", 1}, {"g", -INFINITY}}));
  EXPECT_EQ(r.emptyNames.count, 1);
  EXPECT_EQ(r.emptyNames.line, 2);
  EXPECT_EQ(r.missing.count, 3);
  EXPECT_EQ(r.missing.line, 3);
  EXPECT_EQ(r.missing.text, "b");
  EXPECT_EQ(r.notNumbers.count, 2);  // "1,5" and the hexadecimal "0x10"
  EXPECT_EQ(r.notNumbers.text, "1,5");
  EXPECT_EQ(r.infinite.count, 2);
  EXPECT_EQ(r.duplicates.count, 1);
  EXPECT_EQ(r.duplicates.line, 9);
  EXPECT_EQ(r.report(),
            "1 line without a gene name dropped (first: line 2, metric '5'); "
            "3 missing metrics dropped (first: line 3, gene 'b'); "
            "2 metrics not numbers, read as NA and dropped (first: line 6, text '1,5'); "
            "1 line repeats a gene, the first kept (first: line 9, gene 'a'); "
            "2 infinite metrics kept (first: line 7, gene 'f')");
}

struct DuplicateCase {
  RnkReader::Duplicates rule;
  Ranked expected;
};

class RnkDuplicates : public ::testing::TestWithParam<DuplicateCase> {};

TEST_P(RnkDuplicates, MergeAtThePlaceOfTheFirstLine) {
  RnkReader r = reader(GetParam().rule);
  // x and z tie at 2 when x keeps its first value: x's first line is first.
  ASSERT_EQ(feed(r, "x\t2\nz\t2\nx\t0.1\ny\t0.7\nx\t0.2\n"), "");
  EXPECT_EQ(ranked(r), GetParam().expected);
  EXPECT_EQ(r.duplicates.count, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RnkDuplicates,
    ::testing::Values(
        DuplicateCase{RnkReader::Duplicates::kFirst, {{"x", 2}, {"z", 2}, {"y", 0.7}}},
        DuplicateCase{RnkReader::Duplicates::kMax, {{"x", 2}, {"z", 2}, {"y", 0.7}}},
        DuplicateCase{RnkReader::Duplicates::kMin, {{"z", 2}, {"y", 0.7}, {"x", 0.1}}},
        // The mean as R's mean() gives it for c(2, 0.1, 0.2).
        DuplicateCase{RnkReader::Duplicates::kMean, {{"z", 2}, {"x", 0.76666666666666672}, {"y", 0.7}}}));

TEST(Rnk, DuplicateIsAnErrorUnderTheErrorRule) {
  RnkReader r = reader(RnkReader::Duplicates::kError);
  EXPECT_EQ(feed(r, "a\t1\nb\t2\n\na\t3\n"), "line 4: gene 'a' is ranked again (first on line 1)");
}

// A line dropped for its metric is no line of its gene: the gene's first
// line is its first kept one, under every rule, in a short list and in a
// long one (read on two threads).
TEST(Rnk, LinesDroppedForTheirMetricAreNotTheFirst) {
  for (int filler : {0, 20000}) {
    std::string text = "a\tNA\nb\t1\na\t5\na\tx\na\t7\nc\tnan\nc\t2\n";
    for (int i = 0; i < filler; i++) text += "f" + std::to_string(i) + "\t-" + std::to_string(i + 10) + "\n";
    RnkReader error = reader(RnkReader::Duplicates::kError);
    EXPECT_EQ(feed(error, text), "line 5: gene 'a' is ranked again (first on line 3)");
    RnkReader r = reader(RnkReader::Duplicates::kFirst);
    ASSERT_EQ(feed(r, text), "");
    const Ranked all = ranked(r);
    const Ranked top(all.begin(), all.begin() + 3);
    EXPECT_EQ(top, (Ranked{{"a", 5}, {"c", 2}, {"b", 1}}));
    EXPECT_EQ(r.size(), static_cast<size_t>(3 + filler));
    EXPECT_EQ(r.report(),
              "2 missing metrics dropped (first: line 1, gene 'a'); "
              "1 metric not a number, read as NA and dropped (first: line 4, text 'x'); "
              "1 line repeats a gene, the first kept (first: line 5, gene 'a')");
    RnkReader mean = reader(RnkReader::Duplicates::kMean);
    ASSERT_EQ(feed(mean, text), "");
    EXPECT_EQ(ranked(mean)[0], (std::pair<std::string, double>{"a", 6}));
  }
}

TEST(Rnk, NamesOfEqualHashStayApart) {
  // Two names whose hashes (the one the repeats are found by) agree: each
  // is its own gene, and a repeat of either merges with its own first line
  // only.  "Ez" and "FY" agree in djb2 ('E' * 33 + 'z' == 'F' * 33 + 'Y').
  const std::string a = "geneEz", b = "geneFY";
  ASSERT_EQ(norvelio::tableHash(a.data(), a.size()), norvelio::tableHash(b.data(), b.size()));
  RnkReader r = reader(RnkReader::Duplicates::kMax);
  ASSERT_EQ(feed(r, a + "\t1\n" + b + "\t2\n" + a + "\t3\n" + b + "\t0\n"), "");
  EXPECT_EQ(ranked(r), (Ranked{{a, 3}, {b, 2}}));
  EXPECT_EQ(r.duplicates.count, 2);
}

// A file can make many names share one hash: 64 names of six "Ez" or "FY"
// pairs, some repeated, make one long run of equal hashes, split by the
// names themselves with each repeat merged into its own first line.
TEST(Rnk, ManyNamesOfOneHash) {
  std::vector<std::string> names;
  for (int i = 0; i < 64; i++) {
    std::string name;
    for (int bit = 0; bit < 6; bit++) name += (i >> bit & 1) ? "Ez" : "FY";
    names.push_back(name);
  }
  const uint32_t h = norvelio::tableHash(names[0].data(), names[0].size());
  for (const std::string &name : names) ASSERT_EQ(norvelio::tableHash(name.data(), name.size()), h);
  std::string text;
  Ranked expected;
  for (int i = 0; i < 64; i++) text += names[i] + "\t" + std::to_string(i) + "\n";
  for (int i : {40, 3, 63, 3}) text += names[i] + "\t" + std::to_string(100 + i) + "\n";
  for (int i = 0; i < 64; i++) expected.emplace_back(names[i], i == 3 || i == 40 || i == 63 ? 100 + i : i);
  std::stable_sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
  RnkReader r = reader(RnkReader::Duplicates::kMax);
  ASSERT_EQ(feed(r, text), "");
  EXPECT_EQ(ranked(r), expected);
  EXPECT_EQ(r.duplicates.count, 4);
  EXPECT_EQ(r.duplicates.line, 65);
}

// Under the mean rule, a name whose lines hold both infinities has no
// mean: it is dropped and said so, where one infinity alone is its mean.
TEST(Rnk, AMeanOfBothInfinitiesIsDropped) {
  RnkReader r = reader(RnkReader::Duplicates::kMean);
  ASSERT_EQ(feed(r, "w\t-inf\nx\t1\nw\tinf\nv\tinf\nv\t5\nw\t2\n"), "");
  EXPECT_EQ(ranked(r), (Ranked{{"v", INFINITY}, {"x", 1}}));
  EXPECT_EQ(r.undefinedMeans.count, 1);
  EXPECT_EQ(r.undefinedMeans.line, 1);
  EXPECT_EQ(r.report(),
            "3 lines repeat a gene, their mean kept (first: line 3, gene 'w'); "
            "3 infinite metrics kept (first: line 1, gene 'w'); "
            "1 gene with both infinities among its metrics has no mean, dropped (first: line 1, gene 'w')");
}

TEST(Rnk, MalformedLines) {
  RnkReader noTab = reader();
  EXPECT_EQ(feed(noTab, "a\t1\nb 2\n"), "line 2: no TAB between a gene and its metric: 'b 2'");
  RnkReader third = reader();
  EXPECT_EQ(feed(third, "a\t1\t\nb\t2\tx\n"), "line 2: more than a gene and its metric: 'b\t2\tx'");
}

// Metrics drawn to tie often and to reach every kind of double: both
// zeros, infinities, subnormals, large magnitudes and values a few units
// in the last place apart.
double drawMetric(std::mt19937_64 &draw) {
  const double pool[] = {0.0, -0.0, 1.0, -1.0, INFINITY, -INFINITY, 4.9e-324, -4.9e-324,
                         1e308, -1e308, 0.5, 2.5e-10};
  switch (draw() % 4) {
    case 0: return pool[draw() % 12];
    case 1: return (draw() % 2 ? -1.5 : 1.5) + std::ldexp(static_cast<double>(draw() % 9), -52);
    default: return std::ldexp(static_cast<double>(draw() % 2001) - 1000.0, static_cast<int>(draw() % 40) - 20);
  }
}

TEST(Rnk, SortIsStableAndDecreasingOverAnyDoubles) {
  // The order must be that of a stable sort by decreasing value, in a list
  // long enough to be sorted beside the search for repeated names.
  std::mt19937_64 draw(23);
  std::string text;
  std::vector<double> values;
  for (int i = 0; i < 40000; i++) {
    double v = drawMetric(draw);
    values.push_back(v);
    char line[64];
    snprintf(line, sizeof line, "g%d\t%.17g\n", i, v);
    text += line;
  }
  RnkReader r = reader();
  ASSERT_EQ(feed(r, text), "");
  std::vector<int> order(values.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return values[a] > values[b]; });
  ASSERT_EQ(r.size(), values.size());
  for (size_t i = 0; i < order.size(); i++) {
    ASSERT_EQ(std::string(r.name(i).text, r.name(i).length), "g" + std::to_string(order[i])) << "at " << i;
    ASSERT_EQ(r.value(i), values[order[i]]);
  }
}

// A long list with names met again, under the rules that keep the first
// line's metric or the largest: each name at the place of its first line,
// ordered as a stable sort of those places by decreasing merged metric.
TEST(Rnk, RepeatsInALongListFollowTheirRule) {
  for (RnkReader::Duplicates rule : {RnkReader::Duplicates::kFirst, RnkReader::Duplicates::kMax}) {
    std::mt19937_64 draw(7);
    std::string text;
    std::vector<std::string> names;  // in the order first met
    std::vector<double> merged;
    std::vector<int> index(30000, -1);
    for (int i = 0; i < 40000; i++) {
      const int gene = static_cast<int>(draw() % 30000);
      const double v = drawMetric(draw);
      char line[64];
      snprintf(line, sizeof line, "g%d\t%.17g\n", gene, v);
      text += line;
      if (index[gene] < 0) {
        index[gene] = static_cast<int>(names.size());
        names.push_back("g" + std::to_string(gene));
        merged.push_back(v);
      } else if (rule == RnkReader::Duplicates::kMax) {
        merged[index[gene]] = std::max(merged[index[gene]], v);
      }
    }
    RnkReader r = reader(rule);
    ASSERT_EQ(feed(r, text), "");
    std::vector<int> order(names.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return merged[a] > merged[b]; });
    ASSERT_EQ(r.size(), names.size());
    EXPECT_EQ(r.duplicates.count, static_cast<int64_t>(40000 - names.size()));
    for (size_t i = 0; i < order.size(); i++) {
      ASSERT_EQ(std::string(r.name(i).text, r.name(i).length), names[order[i]]) << "at " << i;
      ASSERT_EQ(r.value(i), merged[order[i]]) << "at " << i;
    }
  }
}

// Line numbers are kept per run of consecutive lines: a repeat names the
// right lines however many comments, blank lines and dropped lines stand
// between the entries.
TEST(Rnk, RepeatsNameTheirLinesAcrossGaps) {
  std::mt19937_64 draw(11);
  std::string text = "Name\tScore\n";
  int64_t line = 1;
  std::vector<int64_t> lineOf;  // of gene i
  for (int i = 0; i < 20000; i++) {
    switch (draw() % 8) {
      case 0: text += "# note\n"; line++; break;
      case 1: text += "\n"; line++; break;
      case 2: text += "dropped" + std::to_string(i) + "\tNA\n"; line++; break;
      default: break;
    }
    text += "g" + std::to_string(i) + "\t" + std::to_string(i) + "\n";
    lineOf.push_back(++line);
  }
  for (int gene : {0, 1, 9999, 19999}) {
    RnkReader r = reader(RnkReader::Duplicates::kError);
    EXPECT_EQ(feed(r, text + "#\ng" + std::to_string(gene) + "\t1\n"),
              "line " + std::to_string(line + 2) + ": gene 'g" + std::to_string(gene) +
                  "' is ranked again (first on line " + std::to_string(lineOf[gene]) + ")");
  }
}

struct NumberCase {
  const char *text;
  FieldValue kind;
  double value;
};

class NumberRule : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberRule, WholeFieldOrNothing) {
  std::string field = GetParam().text;  // NUL-terminated, as in a line
  double v = -999;
  ASSERT_EQ(norvelio::readDoubleField(field.c_str(), field.size(), &v), GetParam().kind) << field;
  if (GetParam().kind == FieldValue::kNumber && !std::isnan(GetParam().value)) {
    double expected = GetParam().value;
    EXPECT_EQ(std::memcmp(&v, &expected, sizeof v), 0) << field << " read as " << v;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, NumberRule,
    ::testing::Values(NumberCase{"1.5", FieldValue::kNumber, 1.5},
                      NumberCase{"  -2e3 ", FieldValue::kNumber, -2000},
                      NumberCase{"+7", FieldValue::kNumber, 7},
                      NumberCase{"-0", FieldValue::kNumber, -0.0},
                      NumberCase{"0.66726400000000010000001", FieldValue::kNumber, 0.6672640000000001},
                      NumberCase{"53.284003129474735", FieldValue::kNumber, 53.284003129474735},
                      // A metric of a real file that fread and R both read one unit off.
                      NumberCase{"-0.168489643906771", FieldValue::kNumber, -0.16848964390677099},
                      NumberCase{"1e400", FieldValue::kNumber, INFINITY},
                      NumberCase{"4.9e-324", FieldValue::kNumber, 4.9e-324},
                      NumberCase{"inf", FieldValue::kNumber, INFINITY},
                      NumberCase{"-Infinity", FieldValue::kNumber, -INFINITY},
                      NumberCase{"0x1p4", FieldValue::kNotNumber, 0},
                      NumberCase{"NaN", FieldValue::kNumber, NAN},
                      NumberCase{"", FieldValue::kMissing, 0},
                      NumberCase{"   ", FieldValue::kMissing, 0},
                      NumberCase{"NA", FieldValue::kMissing, 0},
                      NumberCase{"12abc", FieldValue::kNotNumber, 0},
                      NumberCase{"1,5", FieldValue::kNotNumber, 0},
                      NumberCase{"1.5.2", FieldValue::kNotNumber, 0},
                      NumberCase{"--1", FieldValue::kNotNumber, 0},
                      NumberCase{"1 2", FieldValue::kNotNumber, 0},
                      NumberCase{"\n1", FieldValue::kNumber, 1},
                      NumberCase{"na", FieldValue::kMissing, 0},
                      NumberCase{"e5", FieldValue::kNotNumber, 0}));

// Every name the writer takes reads back as itself, and none it refuses does.
TEST(Rnk, TheWriterRefusesExactlyTheNamesThatDoNotReadBack) {
  for (const std::string &name : writerTexts()) {
    RnkReader r = reader(RnkReader::Duplicates::kFirst, RnkReader::Header::kNo);
    bool back = feed(r, crAsLineEnd(name + "\t1")).empty() && r.size() == 1 &&
                std::string(r.name(0).text, r.name(0).length) == name;
    EXPECT_EQ(norvelio::rnkNameFault(name.data(), name.size()) == norvelio::TextFault::kNone, back)
        << "'" << name << "'";
  }
}

}  // namespace
