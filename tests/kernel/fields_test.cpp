// The fields of a TAB-separated line taken in place: splitFields under both
// TAB rules, and the cursor's numbers and passes over fields (the long
// lines cross the sixteen-byte steps of the pass).

#include "formats/fields.h"

#include <string>
#include <vector>

#include "kernel_test.h"

namespace {

using norvelio::FieldCursor;
using norvelio::Tabs;
using norvelio::TextSpan;

struct SplitCase {
  const char *id;
  std::string line;
  std::vector<std::string> each, runs;
};
void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.id; }

const std::vector<SplitCase> kSplitCases = {
    {"Empty", "", {""}, {}},
    {"OneField", "abc", {"abc"}, {"abc"}},
    {"Fields", "a\tb\tc", {"a", "b", "c"}, {"a", "b", "c"}},
    {"EmptyBetween", "a\t\tb", {"a", "", "b"}, {"a", "b"}},
    {"TabsAtEnds", "\ta\tb\t", {"", "a", "b", ""}, {"a", "b"}},
    {"TabsOnly", "\t\t", {"", "", ""}, {}},
    {"SpacesAreText", " a \t b", {" a ", " b"}, {" a ", " b"}},
};

class FieldsSplit : public KernelTest, public ::testing::WithParamInterface<SplitCase> {};

std::vector<std::string> split(std::string line, Tabs tabs) {
  Array *spans = uArrayCreate(1, sizeof(TextSpan));
  int n = norvelio::splitFields(&line[0], line.size(), tabs, spans);
  std::vector<std::string> out;
  const TextSpan *s = norvelio::values<TextSpan>(spans);
  for (int k = 0; k < n; k++) {
    out.emplace_back(s[k].text, static_cast<size_t>(s[k].length));
    // Each field is NUL-terminated in place.
    EXPECT_EQ(s[k].text[s[k].length], '\0');
  }
  uArrayDestroy(spans);
  return out;
}

TEST_P(FieldsSplit, EachTabOrRunsOfTabs) {
  EXPECT_EQ(split(GetParam().line, Tabs::kEach), GetParam().each);
  EXPECT_EQ(split(GetParam().line, Tabs::kRuns), GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(Lines, FieldsSplit, ::testing::ValuesIn(kSplitCases),
                         [](const ::testing::TestParamInfo<SplitCase> &info) { return info.param.id; });

// A line of many fields grows the spans past their first capacity.
TEST_F(KernelTest, FieldsSplitManyFields) {
  std::string line;
  for (int k = 0; k < 5000; k++) line += std::to_string(k) + "\t";
  std::vector<std::string> fields = split(line, Tabs::kEach);
  ASSERT_EQ(fields.size(), 5001u);
  EXPECT_EQ(fields[4999], "4999");
  EXPECT_EQ(fields[5000], "");
}

// The field after skipping n of a line of 40 one-letter fields, or the
// count of fields passed when the line ends first.
TEST(FieldsCursor, SkipLandsOnTheFieldAfter) {
  std::string base;
  for (int k = 0; k < 40; k++) base += std::string(k > 0 ? "\t" : "") + static_cast<char>('A' + k % 26);
  for (int n = 1; n <= 45; n++) {
    std::string line = base;
    FieldCursor fields(&line[0], line.size());
    int skipped = fields.skip(n);
    if (n < 40) {
      EXPECT_EQ(skipped, n);
      ASSERT_FALSE(fields.done());
      TextSpan next = fields.next();
      EXPECT_EQ(std::string(next.text, static_cast<size_t>(next.length)), std::string(1, 'A' + n % 26)) << n;
    } else {
      EXPECT_EQ(skipped, 40) << n;
      EXPECT_TRUE(fields.done());
    }
  }
}

TEST(FieldsCursor, NumbersTakenOnlyWhenTheWholeFieldIsOne) {
  std::string line = "1.5\t-2e3\t1.5x\t\t7";
  FieldCursor fields(&line[0], line.size());
  double v = 0;
  ASSERT_TRUE(fields.nextNumber(&v));
  EXPECT_EQ(v, 1.5);
  ASSERT_TRUE(fields.nextNumber(&v));
  EXPECT_EQ(v, -2000);
  EXPECT_FALSE(fields.nextNumber(&v));  // "1.5x": nothing taken
  TextSpan t = fields.next();
  EXPECT_EQ(std::string(t.text, static_cast<size_t>(t.length)), "1.5x");
  EXPECT_FALSE(fields.nextNumber(&v));  // an empty field is no number
  fields.next();
  ASSERT_TRUE(fields.nextNumber(&v));  // the last field, ending the line
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(fields.done());
  TextSpan rest = fields.rest();
  EXPECT_EQ(rest.length, 0);
}

// The first TAB, wherever it falls around the sixteen-byte compare, in
// lines of every length up to three such steps; none when there is none.
TEST(FieldsFindTab, FirstTabAtEveryPlace) {
  for (size_t length = 0; length <= 48; length++) {
    std::string line(length, 'x');
    EXPECT_EQ(norvelio::findTab(line.data(), length), nullptr) << length;
    for (size_t at = 0; at < length; at++) {
      std::string t = line;
      t[at] = '\t';
      if (at + 3 < length) t[at + 3] = '\t';
      EXPECT_EQ(norvelio::findTab(t.data(), length), t.data() + at) << length << " " << at;
    }
  }
}

}  // namespace
