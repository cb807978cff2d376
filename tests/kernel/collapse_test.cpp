// Probe collapse: the CHIP symbol rules, the probe map and the grouping
// under both rules for probes that name several genes, with their counts,
// and the values of every mode against a plain reference, rows in one
// group or in several, on one thread and on two.

#include "formats/collapse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/summary.h"

namespace {

using norvelio::CollapseMode;
using norvelio::MultiGene;
using norvelio::Span;

// The span borrows the string's bytes, so the string must outlive it and stay unchanged. The tests
// below keep their id and symbol vectors fixed once spans point into them.
Span span(const std::string &s) { return {s.data(), s.size()}; }
std::string text(Span s) { return s.text == nullptr ? "<none>" : std::string(s.text, s.length); }

// The first piece alone decides the symbol: "--- /// B" gives none although B follows, where
// chipGenes gives B for the same field. "A ///" is not several, as nothing stands after the
// separator.
TEST(ChipSymbol, FirstOfSeveralAndNoGene) {
  struct Case {
    const char *field;
    const char *symbol;
    bool several;
  } cases[] = {
      {"TP53", "TP53", false},       {" TP53 ", "TP53", false},      {"A /// B", "A", true},
      {"A///B///C", "A", true},      {"A ///", "A", false},          {"---", "", false},
      {" --- ", "", false},          {"", "", false},                {"--- /// B", "", false},
  };
  for (const Case &c : cases) {
    // Starting from the opposite of the expected flag makes the check fail if chipSymbol leaves it
    // unwritten.
    bool several = !c.several;
    Span s = norvelio::chipSymbol(c.field, strlen(c.field), &several);
    EXPECT_EQ(std::string(s.text, s.length), c.symbol) << c.field;
    EXPECT_EQ(several, c.several) << c.field;
  }
  bool several = true;
  EXPECT_EQ(norvelio::chipSymbol(nullptr, 0, &several).length, 0u);  // a missing field
  EXPECT_FALSE(several);
}

// Placeholder and empty pieces are skipped wherever they stand, but repeats are kept: "A /// A"
// gives A twice. Giving a probe to a gene only once is therefore left to the grouping.
TEST(ChipGenes, EveryNamedGeneInOrder) {
  struct Case {
    const char *field;
    std::vector<std::string> genes;
  } cases[] = {
      {"TP53", {"TP53"}},         {" A /// B ", {"A", "B"}},    {"A///B///C", {"A", "B", "C"}},
      {"A ///", {"A"}},           {"--- /// B", {"B"}},         {"A /// --- /// ", {"A"}},
      {"---", {}},                {"", {}},                     {"A /// A", {"A", "A"}},
  };
  for (const Case &c : cases) {
    std::vector<Span> got;
    norvelio::chipGenes(c.field, strlen(c.field), &got);
    std::vector<std::string> texts;
    for (Span s : got) texts.push_back(std::string(s.text, s.length));
    EXPECT_EQ(texts, c.genes) << c.field;
  }
  std::vector<Span> none;
  norvelio::chipGenes(nullptr, 0, &none);
  EXPECT_TRUE(none.empty());
}

// The matrix rows' groups, -1 for none, when each joins one at most.
std::vector<int32_t> singleGroups(const norvelio::Memberships &m) {
  std::vector<int32_t> out;
  // The groups of row i are group[start[i]] up to, but not including, group[start[i + 1]], so
  // start holds one entry more than there are rows and equal neighbours mean no group.
  for (size_t i = 0; i + 1 < m.start.size(); i++) {
    EXPECT_LE(m.start[i + 1] - m.start[i], 1) << "row " << i;
    out.push_back(m.start[i + 1] > m.start[i] ? m.group[m.start[i]] : -1);
  }
  return out;
}

TEST(ProbeGrouping, FirstChipRowWinsAndEveryCaseIsCounted) {
  std::vector<std::string> ids = {"p1", "p2", "p3", "p2", "p4", "p5"};
  std::vector<std::string> symbols = {"B", "A /// C", "B", "Z", "---", ""};
  std::vector<Span> idSpans, symbolSpans;
  for (size_t i = 0; i < ids.size(); i++) idSpans.push_back(span(ids[i])), symbolSpans.push_back(span(symbols[i]));
  norvelio::ProbeMap map(idSpans.data(), symbolSpans.data(), ids.size());
  EXPECT_EQ(map.firstRow("p2", 2), 1);
  EXPECT_EQ(text(map.firstSymbol(1)), "A");
  EXPECT_EQ(map.nextRow(1), 3);
  EXPECT_EQ(map.nextRow(3), -1);
  EXPECT_EQ(map.firstRow("p9", 2), -1);
  EXPECT_EQ(map.duplicateIds.count, 1);
  EXPECT_EQ(map.duplicateIds.line, 4);
  EXPECT_EQ(map.severalSymbols.count, 1);
  EXPECT_EQ(map.severalSymbols.text, "p2");

  std::vector<std::string> probes = {"p3", "p9", "p2", "p4", "p1", "p5", "p2"};
  std::vector<Span> probeSpans;
  for (const std::string &p : probes) probeSpans.push_back(span(p));
  norvelio::Grouping g = norvelio::groupProbes(map, probeSpans.data(), probes.size(), MultiGene::kFirst);
  // Groups in the order their first row appears.
  ASSERT_EQ(g.symbols.size(), 2u);
  EXPECT_EQ(text(g.symbols[0]), "B");
  EXPECT_EQ(text(g.symbols[1]), "A");
  // p3 opens group 0 with B and p2 opens group 1 with A; p1 then joins group 0 through its own B.
  // The unknown p9 and the probes without a symbol, p4 and p5, get -1, and the second p2 joins
  // group 1 again.
  EXPECT_EQ(singleGroups(g.rows), (std::vector<int32_t>{0, -1, 1, -1, 0, -1, 1}));
  // Each group keeps the CHIP row its symbol was first taken from, in matrix order: B comes from
  // p3's row 2, not from p1's earlier row 0.
  EXPECT_EQ(g.symbolRows, (std::vector<int32_t>{2, 1}));
  // C (beside A) and Z (p2's second row) are named for the matrix's probes
  // and in no group.
  EXPECT_EQ(g.leftOut.count, 2);
  // This line is p2's first row in the matrix, counted from 1, not its row in the CHIP. p2's
  // second matrix row adds nothing to the count of two.
  EXPECT_EQ(g.leftOut.line, 3);
  EXPECT_EQ(g.leftOut.text, "C");
  EXPECT_EQ(g.notInChip.count, 1);
  EXPECT_EQ(g.notInChip.text, "p9");
  EXPECT_EQ(g.noSymbol.count, 2);
  EXPECT_EQ(g.noSymbol.line, 4);
  EXPECT_EQ(norvelio::collapseReport(map, g),
            "1 probe of the matrix is not in the CHIP and was dropped (first: row 2, probe 'p9'); "
            "2 probes have no gene symbol in the CHIP and were dropped (first: row 4, probe 'p4'); "
            "1 CHIP row repeats a probe id, the first row of each id kept (first: CHIP data row 4, probe 'p2'); "
            "1 probe is annotated with several symbols, the first taken (first: CHIP data row 2, probe 'p2'); "
            "2 genes the CHIP names for probes of the matrix are left out, each probe given to its first gene "
            "only (first: row 3, gene 'C')");
}

TEST(ProbeGrouping, EveryGeneRuleGivesAProbeToEachGeneOnce) {
  // p2 names A and C on its first row and Z, A on its second; p4's first
  // row names none but its second names D; p5 names none at all.
  std::vector<std::string> ids = {"p1", "p2", "p3", "p2", "p4", "p5", "p4"};
  std::vector<std::string> symbols = {"B", "A /// C", "B", "Z /// A", "---", "", "D"};
  std::vector<Span> idSpans, symbolSpans;
  for (size_t i = 0; i < ids.size(); i++) idSpans.push_back(span(ids[i])), symbolSpans.push_back(span(symbols[i]));
  norvelio::ProbeMap map(idSpans.data(), symbolSpans.data(), ids.size());
  std::vector<std::string> probes = {"p3", "p9", "p2", "p4", "p1", "p5", "p2"};
  std::vector<Span> probeSpans;
  for (const std::string &p : probes) probeSpans.push_back(span(p));
  norvelio::Grouping g = norvelio::groupProbes(map, probeSpans.data(), probes.size(), MultiGene::kAll);
  std::vector<std::string> names;
  for (Span s : g.symbols) names.push_back(text(s));
  // Groups open in the order the matrix meets them: B from p3, then A, C and Z from p2's two CHIP
  // rows, then D from p4's second row. The A repeated on p2's second row opens nothing.
  EXPECT_EQ(names, (std::vector<std::string>{"B", "A", "C", "Z", "D"}));
  EXPECT_EQ(g.symbolRows, (std::vector<int32_t>{2, 1, 1, 3, 6}));
  // The repeated offsets 1, 1 and 6, 6 are the empty ranges of p9 and p5. Each p2 row spans three
  // entries, 1 to 4 and 6 to 9, because its second A is not counted again.
  EXPECT_EQ(g.rows.start, (std::vector<int32_t>{0, 1, 1, 4, 5, 6, 6, 9}));
  EXPECT_EQ(g.rows.group, (std::vector<int32_t>{0, 1, 2, 3, 4, 0, 1, 2, 3}));
  EXPECT_EQ(g.leftOut.count, 0);
  // Matrix rows are counted here, so p2, which stands on two of them, gives 2.
  EXPECT_EQ(g.shared.count, 2);
  // Only p5 is left without a gene: p4's first CHIP row names none, but its second gives D.
  EXPECT_EQ(g.noSymbol.count, 1);
  EXPECT_EQ(norvelio::collapseReport(map, g),
            "1 probe of the matrix is not in the CHIP and was dropped (first: row 2, probe 'p9'); "
            "1 probe has no gene symbol in the CHIP and was dropped (first: row 6, probe 'p5'); "
            "2 probes name several genes and count for each (first: row 3, probe 'p2')");
}

// The value of a group in one column and the row it came from, by the
// plain definition of each mode.
double reference(const std::vector<double> &column, const std::vector<int> &rows, CollapseMode mode,
                 int32_t *from) {
  std::vector<double> v;
  std::vector<int> at;
  for (int r : rows)
    if (!std::isnan(column[r])) v.push_back(column[r]), at.push_back(r);
  *from = norvelio::kNoRow;
  // This must equal the missing value that checkAgainstReference passes to collapse, since a group
  // with only NaN in a column is expected to hold it.
  if (v.empty()) return -777;
  switch (mode) {
    case CollapseMode::kMax:
    case CollapseMode::kAbsMax: {
      size_t best = 0;
      for (size_t k = 1; k < v.size(); k++) {
        double key = mode == CollapseMode::kMax ? v[k] : std::fabs(v[k]);
        double bestKey = mode == CollapseMode::kMax ? v[best] : std::fabs(v[best]);
        // The strict comparison keeps the earliest row on a tie, which relies on the rows being
        // listed in ascending order.
        if (key > bestKey) best = k;
      }
      *from = at[best] + 1;
      // The value keeps its sign even when its magnitude was compared, and its row is counted from
      // 1: a column of 2, -5, 5 under kAbsMax gives -5 from row 2.
      return v[best];
    }
    case CollapseMode::kMedian: {
      std::sort(v.begin(), v.end());
      size_t n = v.size();
      if (n % 2 == 1) return v[n / 2];
      double pair[2] = {v[n / 2 - 1], v[n / 2]};
      return norvelio::meanOf(pair, 2);
    }
    case CollapseMode::kMean:
      // Mean and sum use the library's own helpers on the values in row order, so these modes
      // check which values are gathered and in what order, not the arithmetic of the helpers.
      return norvelio::meanOf(v.data(), v.size());
    case CollapseMode::kSum:
      return norvelio::sumOf(v.data(), v.size());
  }
  return 0;
}

// Builds the same random memberships twice, as offsets for collapse and as row lists for the
// reference, then compares every group, column and mode. The fixed seed makes a failure
// repeatable.
void checkAgainstReference(int64_t rows, int64_t columns, uint64_t seed, bool several) {
  std::mt19937_64 draw(seed);
  const int32_t groups = static_cast<int32_t>(rows / 3 + 1);
  norvelio::Memberships rowGroups;
  std::vector<std::vector<int>> members(static_cast<size_t>(groups));
  for (int64_t i = 0; i < rows; i++) {
    rowGroups.start.push_back(static_cast<int32_t>(rowGroups.group.size()));
    // Group sizes from 1 to many; a row in no group now and then, and, with
    // `several`, a row in two or three.
    int32_t g = draw() % 10 == 0 ? -1 : static_cast<int32_t>(draw() % static_cast<uint64_t>(groups));
    if (draw() % 25 == 0) g = 0;                  // one large group
    // This comes last so that it overrides both draws above. With 300 rows there are 101 groups,
    // and rows 0 to 100 open one each.
    if (i < groups) g = static_cast<int32_t>(i);  // every group has a row
    std::vector<int32_t> joins;
    if (g >= 0) joins.push_back(g);
    if (several && g >= 0 && draw() % 4 == 0) {
      for (int extra = 1 + static_cast<int>(draw() % 2); extra > 0; extra--) {
        int32_t h = static_cast<int32_t>(draw() % static_cast<uint64_t>(groups));
        // A group drawn twice is dropped, so a row never counts twice in one group and may end
        // with fewer extra groups than drawn.
        if (std::find(joins.begin(), joins.end(), h) == joins.end()) joins.push_back(h);
      }
    }
    for (int32_t h : joins) {
      rowGroups.group.push_back(h);
      // Rows are appended in ascending order, as the tie rule of the reference needs.
      members[h].push_back(static_cast<int>(i));
    }
  }
  // The closing offset ends the last row's range.
  rowGroups.start.push_back(static_cast<int32_t>(rowGroups.group.size()));
  // Values lie column after column: row i of column j is at j * rows + i. The results use the same
  // layout with groups in place of rows.
  std::vector<double> x(static_cast<size_t>(rows * columns));
  for (double &v : x) {
    uint64_t r = draw() % 20;
    // Ties, NaN, infinities and both zeros among ordinary values.
    v = r == 0 ? NAN : r == 1 ? INFINITY : r == 2 ? -0.0 : r < 6 ? static_cast<double>(draw() % 4) - 2
                                                              : (static_cast<double>(draw() % 200001) - 100000) / 997;
  }
  for (CollapseMode mode : {CollapseMode::kMax, CollapseMode::kMedian, CollapseMode::kMean, CollapseMode::kSum,
                            CollapseMode::kAbsMax}) {
    std::vector<double> out(static_cast<size_t>(groups * columns));
    std::vector<int32_t> source(out.size());
    // Only the two maximum modes take their value from a single row; the others pass no source
    // array.
    bool sources = mode == CollapseMode::kMax || mode == CollapseMode::kAbsMax;
    norvelio::collapse(x.data(), rows, columns, rowGroups, groups, mode, -777, out.data(),
                       sources ? source.data() : nullptr);
    for (int64_t j = 0; j < columns; j++) {
      std::vector<double> column(x.begin() + j * rows, x.begin() + (j + 1) * rows);
      for (int32_t g = 0; g < groups; g++) {
        int32_t from;
        double expected = reference(column, members[g], mode, &from);
        double got = out[j * groups + g];
        // Values must agree to the last bit, except that any two NaNs match and so do zeros of
        // either sign.
        ASSERT_TRUE(std::memcmp(&got, &expected, sizeof got) == 0 || (std::isnan(got) && std::isnan(expected)) ||
                    (got == 0 && expected == 0))
            << "mode " << static_cast<int>(mode) << " group " << g << " column " << j << ": " << got << " vs "
            << expected;
        if (sources) ASSERT_EQ(source[j * groups + g], from) << "group " << g << " column " << j;
      }
    }
  }
}

TEST(Collapse, EveryModeEqualsThePlainDefinition) { checkAgainstReference(300, 7, 1, false); }

TEST(Collapse, RowsInSeveralGroupsCountInEach) { checkAgainstReference(300, 7, 3, true); }

// Large enough for the second thread: the columns it takes are the same.
TEST(Collapse, TwoThreadsGiveTheSameValues) {
  checkAgainstReference(20000, 60, 2, false);
  checkAgainstReference(20000, 60, 4, true);
}

TEST(Collapse, NoGroupsOrNoColumnsWriteNothing) {
  double x[2] = {1, 2};
  // The -1 marks differ from the missing value -777, so writing even that would show.
  double out[2] = {-1, -1};
  int32_t source[2] = {-1, -1};
  norvelio::collapse(x, 2, 1, {{0, 0, 0}, {}}, 0, CollapseMode::kMax, -777, out, source);
  norvelio::collapse(x, 2, 0, {{0, 1, 2}, {0, 0}}, 1, CollapseMode::kMax, -777, out, source);
  EXPECT_EQ(out[0], -1);
  EXPECT_EQ(source[0], -1);
  // The same arrays with one group and one column do get written: 1 + 2 gives 3 in the first
  // place, and the second keeps its mark.
  norvelio::collapse(x, 2, 1, {{0, 1, 2}, {0, 0}}, 1, CollapseMode::kSum, -777, out, nullptr);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], -1);
}

}  // namespace
