// The warning buffer: recording, the overflow note, counting by prefix,
// the report text, iteration and reset.

#include <string>
#include <utility>
#include <vector>

#include "kernel_test.h"

namespace {

// The buffer is process-wide: every test starts and ends with it empty.
class WarnbufTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    warnReset();
  }
  void TearDown() override {
    // Resets before the base TearDown, the reverse of SetUp, so the buffer is emptied while the
    // base fixture is still in place.
    warnReset();
    KernelTest::TearDown();
  }
  // Numbering starts at 1, so the pair n30/m30 sits at index 29 of what iterate() returns.
  static void addNumbered(int n) {
    for (int i = 1; i <= n; i++) warnAdd(("n" + std::to_string(i)).c_str(), ("m" + std::to_string(i)).c_str());
  }
  // Starts its own pass with warnIterInit and copies each pair into strings, so the result stays
  // usable after later adds or a reset.
  static std::vector<std::pair<std::string, std::string>> iterate() {
    std::vector<std::pair<std::string, std::string>> entries;
    const char *name = nullptr, *message = nullptr;
    warnIterInit();
    while (warnIterNext(&name, &message)) entries.emplace_back(name, message);
    return entries;
  }
};

std::string note(int discarded) {
  return "Warning buffer overflow. Last " + std::to_string(discarded) + " warning(s) discarded.";
}

TEST_F(WarnbufTest, ReportAndCountByPrefix) {
  warnAdd("f", "x");
  warnAdd("g", "y");
  EXPECT_STREQ(warnReport(), "f\tx\ng\ty\n");
  struct Case {
    const char *name, *message;
    int count;
  };
  // A null or empty prefix matches everything, and both prefixes must match within one entry: "g"
  // with "x" gives 0 because "x" was recorded under "f".
  const Case cases[] = {
      {nullptr, nullptr, 2}, {"", "", 2},  {"f", nullptr, 1}, {nullptr, "y", 1},
      {"g", "x", 0},         {"g", "y", 1}, {"ff", nullptr, 0}, {"", "x", 1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(warnCount(c.name, c.message), c.count)
        << (c.name ? c.name : "null") << " / " << (c.message ? c.message : "null");
}

TEST_F(WarnbufTest, PrefixesCompareLeadingBytes) {
  warnAdd("ls_createFromFile", "'a.gct': No such file");
  warnAdd("ls_createFromPipe", "'cmd': failed");
  EXPECT_EQ(warnCount("ls_create", nullptr), 2);
  EXPECT_EQ(warnCount("ls_createFromFile", "'a."), 1);
  EXPECT_EQ(warnCount("ls_createFromFileX", nullptr), 0);
  // A prefix longer than the stored text matches nothing, even when the whole text agrees with its
  // start.
  EXPECT_EQ(warnCount(nullptr, "'cmd': failed!"), 0);
}

TEST_F(WarnbufTest, ThirtyFitWithoutNote) {
  addNumbered(30);
  EXPECT_EQ(warnCount(nullptr, nullptr), 30);
  // The overflow note is stored under the name "warnAdd", so a count of 0 shows that the thirtieth
  // entry did not trigger it.
  EXPECT_EQ(warnCount("warnAdd", nullptr), 0);
  auto entries = iterate();
  ASSERT_EQ(entries.size(), 30u);
  EXPECT_EQ(entries[29], std::make_pair(std::string("n30"), std::string("m30")));
}

TEST_F(WarnbufTest, OverflowTurnsTheLastSlotIntoANote) {
  struct Case {
    int added;
    int discarded;
  };
  // The note takes the slot of the thirtieth warning, which then counts as discarded too. With 31
  // added, 29 survive and 31 - 29 = 2 are lost; with 35, 6 are lost.
  for (const Case &c : {Case{31, 2}, Case{35, 6}}) {
    warnReset();
    addNumbered(c.added);
    // Without prefixes the count is of warnings added, including discarded ones, not of the 30
    // entries held.
    EXPECT_EQ(warnCount(nullptr, nullptr), c.added);
    EXPECT_EQ(warnCount("warnAdd", nullptr), 1);
    EXPECT_EQ(warnCount(nullptr, "Warning buffer overflow."), 1);
    auto entries = iterate();
    ASSERT_EQ(entries.size(), 30u);
    EXPECT_EQ(entries[28], std::make_pair(std::string("n29"), std::string("m29")));
    EXPECT_EQ(entries[29], std::make_pair(std::string("warnAdd"), note(c.discarded)));
    std::string report = warnReport();
    // The 9 is "warnAdd" (7) plus the tab and the newline around the note.
    EXPECT_EQ(report.substr(report.size() - note(c.discarded).size() - 9), "warnAdd\t" + note(c.discarded) + "\n");
  }
}

TEST_F(WarnbufTest, NullArgumentsReportedOnlyWhileThereIsRoom) {
  warnAdd("a", "b");
  EXPECT_EQ(dieMessage([] { warnAdd(nullptr, "x"); }), "warnAdd() with NULL arg");
  EXPECT_EQ(dieMessage([] { warnAdd("x", nullptr); }), "warnAdd() with NULL arg");
  // The two rejected calls left no entry behind.
  EXPECT_EQ(warnCount(nullptr, nullptr), 1);
  // One entry plus 29 fills all 30 slots, so the null call that follows is merely counted as
  // discarded instead of dying.
  addNumbered(29);
  warnAdd(nullptr, nullptr);
  EXPECT_EQ(warnCount(nullptr, nullptr), 31);
  EXPECT_EQ(warnCount("warnAdd", note(2).c_str()), 1);
}

TEST_F(WarnbufTest, ReportOfAnEmptyBufferAndAfterReset) {
  EXPECT_STREQ(warnReport(), "");
  warnAdd("a", "1");
  const char *report = warnReport();
  EXPECT_STREQ(report, "a\t1\n");
  warnReset();
  EXPECT_STREQ(report, "a\t1\n");  // reset leaves the last report alone
  EXPECT_EQ(warnCount(nullptr, nullptr), 0);
  warnAdd("b", "2");
  EXPECT_STREQ(warnReport(), "b\t2\n");
  EXPECT_EQ(iterate(), (std::vector<std::pair<std::string, std::string>>{{"b", "2"}}));
}

TEST_F(WarnbufTest, IterationNeedsAFreshInit) {
  const char *name = "unchanged", *message = "unchanged";
  EXPECT_EQ(dieMessage([&] { warnIterNext(&name, &message); }), "warnIterNext without warnIterInit");
  warnAdd("a", "1");
  warnAdd("b", "2");
  warnIterInit();
  EXPECT_EQ(warnIterNext(&name, &message), 1);
  EXPECT_STREQ(name, "a");
  EXPECT_EQ(warnIterNext(&name, &message), 1);
  EXPECT_STREQ(message, "2");
  // Past the end, repeated calls keep returning 0 and leave both pointers on the last entry.
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(warnIterNext(&name, &message), 0);
    EXPECT_STREQ(name, "b");
    EXPECT_STREQ(message, "2");
  }
  // Adding a warning after warnIterInit invalidates the pass, as does a reset; each needs a new
  // warnIterInit.
  warnIterInit();
  warnAdd("c", "3");
  EXPECT_EQ(dieMessage([&] { warnIterNext(&name, &message); }), "warnIterNext without warnIterInit");
  warnIterInit();
  warnReset();
  EXPECT_EQ(dieMessage([&] { warnIterNext(&name, &message); }), "warnIterNext without warnIterInit");
  warnIterInit();
  // With a fresh init, an empty buffer is a normal end of iteration, not an error.
  EXPECT_EQ(warnIterNext(&name, &message), 0);
}

}  // namespace
