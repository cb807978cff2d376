// The CHIP room (formats/chip.h): its real reading loop over texts, with a
// plain sink that keeps the rows, checks that every repeat the parser
// points to is the text it stands for, and records the calls it gets.

#include <string>
#include <vector>

#include "formats/chip.h"
#include "formats_support.h"
#include "kernel_test.h"

namespace {

using norvelio::chip::Row;

struct ChipSink {
  std::vector<std::string> kept;  // every kept text, 3 a row, as chip.h numbers them
  int starts = 0, finishes = 0, batches = 0, rows = -1;
  int repeats = 0;

  void start() { starts++; }
  void take(const Row *r, size_t n) {
    batches++;
    for (size_t i = 0; i < n; i++) {
      kept.emplace_back(r[i].id.text, static_cast<size_t>(r[i].id.length));
      add(r[i].symbol, r[i].symbolFirst);
      add(r[i].title, r[i].titleFirst);
    }
  }
  void finish(int n) {
    finishes++;
    rows = n;
  }
  void add(norvelio::TextSpan t, int64_t first) {
    std::string text(t.text, static_cast<size_t>(t.length));
    if (first >= 0) {
      repeats++;
      EXPECT_LT(first, static_cast<int64_t>(kept.size()));
      EXPECT_EQ(kept[static_cast<size_t>(first)], text) << "a repeat points to another text";
    }
    kept.push_back(text);
  }
};

struct ChipCase {
  const char *id;
  std::string text;
  std::vector<std::string> kept;  // when read
  std::string fault;              // else the FormatError's text
};
void PrintTo(const ChipCase &c, std::ostream *os) { *os << c.id; }

const std::vector<ChipCase> kChipCases = {
    {"HeaderOnly", "a\tb\tc", {}, ""},
    {"ThreeColumns", "a\tb\tc\np1\tS\tT\np2\tS\tT",
     {"p1", "S", "T", "p2", "S", "T"}, ""},
    {"ExtraColumnsDropped", "a\tb\tc\td\np1\tS\tT\tx\np2\t\t\t", {"p1", "S", "T", "p2", "", ""}, ""},
    {"EmptyFile", "", {}, "CHIP file must contain at least 3 columns\n"},
    {"TwoColumnHeader", "a\tb\np\tS", {}, "CHIP file must contain at least 3 columns\n"},
    {"ShortLine", "a\tb\tc\np1\tS\tT\np2\tS",
     {}, "Line 3 has 2 columns, while the first line has 3. Exist"},
    {"LongLine", "a\tb\tc\np1\tS\tT\t", {}, "Line 2 has 4 columns, while the first line has 3. Exist"},
    {"EmptyLine", "a\tb\tc\n\n", {}, "Line 2 has 1 columns, while the first line has 3. Exist"},
};

class ChipReadTest : public ::testing::TestWithParam<ChipCase> {};

TEST_P(ChipReadTest, RowsOrFault) {
  const ChipCase &c = GetParam();
  // Batches of one line and of several: the rows do not depend on them.
  for (int batch : {1, 3}) {
    TextLines lines(c.text, false, batch);
    ChipSink sink;
    std::string fault;
    try {
      norvelio::chip::read(lines, sink);
    } catch (const norvelio::FormatError &e) {
      fault = e.what();
    }
    EXPECT_EQ(fault, c.fault);
    if (!c.fault.empty()) {
      EXPECT_EQ(sink.finishes, 0);
      continue;
    }
    EXPECT_EQ(sink.starts, 1);
    EXPECT_EQ(sink.finishes, 1);
    EXPECT_EQ(sink.kept, c.kept);
    EXPECT_EQ(sink.rows * 3, static_cast<int>(c.kept.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ChipReadTest, ::testing::ValuesIn(kChipCases),
                         [](const ::testing::TestParamInfo<ChipCase> &info) { return info.param.id; });

// Symbols and titles that repeat are found by the parser across batches,
// each pointing to the text it stands for (the sink checks that).
TEST(ChipRead, RepeatsPointToTheirFirstText) {
  std::string text = "id\tsymbol\ttitle\n";
  for (int i = 0; i < 40; i++)
    text += "p" + std::to_string(i) + "\tS" + std::to_string(i % 3) + "\tT" + std::to_string(i % 5) + "\n";
  TextLines lines(text, false, 7);
  ChipSink sink;
  norvelio::chip::read(lines, sink);
  EXPECT_EQ(sink.rows, 40);
  EXPECT_EQ(sink.repeats, (40 - 3) + (40 - 5));
  EXPECT_EQ(sink.batches, 6);
}

}  // namespace
