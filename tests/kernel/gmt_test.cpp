// The GMT line rule: how a line splits into a set (a table of lines), what
// the writer refuses (a table of fields), and the promise that ties them:
// every set the rule lets the writer write splits back into the same set.

#include "formats/gmt.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

namespace gmt = norvelio::gmt;
using Fields = std::vector<std::string>;

// The fields of a line as the reader takes them; empty when no set.
Fields split(const std::string &line) {
  // splitLine hands out the fields one by one and returns their number. A line that is no set must
  // hand out none at all, not even its name, or the count would differ.
  Fields fields;
  int n = gmt::splitLine(line.data(), line.size(),
                         [&](gmt::Field f) { fields.emplace_back(f.text, f.length); });
  EXPECT_EQ(static_cast<size_t>(n), fields.size()) << line;
  return fields;
}

struct LineCase {
  const char *line;
  Fields fields;
};

class GmtLine : public ::testing::TestWithParam<LineCase> {};

// An empty second field is kept only right after the name: "S\t\tg1" has an empty description, but
// after a leading TAB the same run is one separator and g1 becomes the description. "S\t" is no
// set, while "S\t\t" is one with no genes.
TEST_P(GmtLine, SplitsAsTheRuleSays) { EXPECT_EQ(split(GetParam().line), GetParam().fields); }

INSTANTIATE_TEST_SUITE_P(
    Lines, GmtLine,
    ::testing::Values(LineCase{"S\td\tg1\tg2", {"S", "d", "g1", "g2"}},
                      LineCase{"S\td", {"S", "d"}},
                      LineCase{"S\t\tg1", {"S", "", "g1"}},   // an empty description
                      LineCase{"S\t\t", {"S", ""}},           // ... and no genes
                      LineCase{"S\t\t\t\tg1", {"S", "", "g1"}},
                      LineCase{"S\td\t\tg1\t\t", {"S", "d", "g1"}},  // runs of TABs are one
                      LineCase{"\tS\t\tg1", {"S", "g1"}},     // not at the start: a run
                      LineCase{"S", {}}, LineCase{"S\t", {}}, LineCase{"", {}},
                      LineCase{"\t\t\t", {}},
                      LineCase{"#S x\td e\tg 1", {"#S x", "d e", "g 1"}}));

// firstSet matters to the name alone, because only the first set's name stands at the very start
// of the file, where a reader would take a byte order mark for the file's own.
struct FaultCase {
  const char *text;
  bool firstSet;
  gmt::Fault name, description, gene;
};

class GmtFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(GmtFault, EachFieldAsTheRuleSays) {
  const FaultCase &c = GetParam();
  gmt::Field f = {c.text, strlen(c.text)};
  EXPECT_EQ(gmt::nameFault(f, c.firstSet), c.name);
  EXPECT_EQ(gmt::descriptionFault(f), c.description);
  EXPECT_EQ(gmt::geneFault(f), c.gene);
}

constexpr gmt::Fault kNone = gmt::Fault::kNone;
constexpr gmt::Fault kEmpty = gmt::Fault::kEmpty;
constexpr gmt::Fault kTab = gmt::Fault::kTab;
constexpr gmt::Fault kLf = gmt::Fault::kLineFeed;
constexpr gmt::Fault kCr = gmt::Fault::kCarriageReturn;
constexpr gmt::Fault kMark = gmt::Fault::kByteOrderMark;
constexpr gmt::Fault kUtf16 = gmt::Fault::kUtf16Mark;

// Only a whole mark counts: "\xFF" or "\xEF\xBB" before a name is accepted. The texts go on with
// 'n', which is no hex digit and so ends the escape.
INSTANTIATE_TEST_SUITE_P(
    Fields, GmtFault,
    ::testing::Values(FaultCase{"TP53", true, kNone, kNone, kNone},
                      FaultCase{"", false, kEmpty, kNone, kEmpty},
                      FaultCase{"a\tb", false, kTab, kTab, kTab},
                      FaultCase{"a\nb", false, kLf, kLf, kLf},
                      FaultCase{"ab\r", false, kCr, kCr, kCr},
                      FaultCase{"\xEF\xBB\xBFname", true, kMark, kNone, kNone},
                      FaultCase{"\xEF\xBB\xBFname", false, kNone, kNone, kNone},
                      FaultCase{"\xFF\xFEname", true, kUtf16, kNone, kNone},
                      FaultCase{"\xFE\xFFname", true, kUtf16, kNone, kNone},
                      FaultCase{"\xFF\xFE", true, kUtf16, kNone, kNone},
                      FaultCase{"\xFF\xFEname", false, kNone, kNone, kNone},
                      FaultCase{"\xFFname", true, kNone, kNone, kNone},
                      FaultCase{"\xEF\xBBname", true, kNone, kNone, kNone},
                      FaultCase{"# x y", true, kNone, kNone, kNone}));

TEST(GmtRule, EverySetTheWriterMayWriteReadsBack) {
  // A fixed seed, so a failing round comes back on the next run.
  std::mt19937 random(3);
  // TAB and the line ends are frequent enough here to meet the refusals, and lengths from 0 to 3
  // make empty fields common.
  const std::string alphabet = "ab#. -\t\n\r";
  auto text = [&](size_t longest) {
    std::string s;
    for (size_t n = random() % (longest + 1); n > 0; n--) s += alphabet[random() % alphabet.size()];
    return s;
  };
  int written = 0;
  for (int round = 0; round < 20000; round++) {
    Fields set = {text(3), text(3)};
    for (unsigned g = random() % 4; g > 0; g--) set.push_back(text(3));
    auto field = [](const std::string &s) { return gmt::Field{s.data(), s.size()}; };
    // The line is split on its own, as the first of a file, so the name is held to the stricter
    // rule.
    bool writable = gmt::nameFault(field(set[0]), true) == kNone &&
                    gmt::descriptionFault(field(set[1])) == kNone;
    for (size_t g = 2; g < set.size(); g++) writable = writable && gmt::geneFault(field(set[g])) == kNone;
    if (!writable) continue;
    written++;
    // The line as the writer forms it.
    std::string line = set[0];
    for (size_t i = 1; i < set.size(); i++) line += "\t" + set[i];
    // With an empty description and no genes the line would be "S\t", which is no set; the extra
    // TAB makes it "S\t\t", which splits into S and "".
    if (gmt::endsWithTab(set[1].size(), set.size() - 2)) line += "\t";
    EXPECT_EQ(split(line), set) << "line: " << line;
  }
  // Guards against an empty proof: if the rule refused nearly everything, the loop would skip its
  // check and still pass.
  EXPECT_GT(written, 1000);
}

}  // namespace
