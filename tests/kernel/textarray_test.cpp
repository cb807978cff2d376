// TextArray: ownership and counting of its strings, clone, join, find.

#include <string>
#include <vector>

#include "kernel_test.h"

namespace {

// A TextArray of counted copies; nullptr entries stay null.
Array *makeText(const std::vector<const char *> &items) {
  // The size given here is only capacity: count starts at 0, and each uArray(t, t->count) below
  // adds one slot, for null entries too.
  Array *t = uArrayCreate(static_cast<int>(items.size()), sizeof(char *));
  for (const char *item : items) {
    char *copy = nullptr;
    if (item != nullptr) {
      // The copy is counted by hand, so that its release, which lowers qlx_allocCnt by one, brings
      // the counter back to where it was.
      qlx_allocCnt++;
      copy = qlx_strdups(item);
    }
    *static_cast<char **>(uArray(t, t->count)) = copy;
  }
  return t;
}

// A null entry reads as "<null>", so that comparisons tell it from an empty string.
std::vector<std::string> contents(const Array *t) {
  std::vector<std::string> out;
  for (int i = 0; i < t->count; i++) {
    const char *e = reinterpret_cast<char **>(t->data)[i];
    out.push_back(e != nullptr ? e : "<null>");
  }
  return out;
}

using TextArrayTest = KernelTest;

TEST_F(TextArrayTest, ClearReleasesEachStringAndKeepsTheCapacity) {
  Array *t = makeText({"a", nullptr, "b"});
  int before = qlx_allocCnt;
  int capacity = t->capacity;
  textClear(t);
  // Three entries but only two strings: the null one was never counted and must not be subtracted.
  EXPECT_EQ(qlx_allocCnt, before - 2);
  EXPECT_EQ(t->count, 0);
  EXPECT_EQ(t->capacity, capacity);
  // count is already 0, so the loop runs to the capacity; no slot may keep a pointer to a freed
  // string.
  for (int i = 0; i < capacity; i++) EXPECT_EQ(reinterpret_cast<char **>(t->data)[i], nullptr);
  // Still usable.
  qlx_allocCnt++;
  *static_cast<char **>(uArray(t, 0)) = qlx_strdups("again");
  EXPECT_EQ(contents(t), std::vector<std::string>{"again"});
  textDestroyFunc(t);
}

TEST_F(TextArrayTest, DestroyReleasesStringsAndTheArray) {
  int arrays = arrayNumber();
  Array *t = makeText({"x", "y", nullptr});
  textDestroyFunc(t);
  EXPECT_EQ(arrayNumber(), arrays);
  // Destroying null is allowed and leaves the number of Arrays unchanged.
  textDestroyFunc(nullptr);
  EXPECT_EQ(arrayNumber(), arrays);
}

TEST_F(TextArrayTest, CloneCopiesEveryStringSeparately) {
  Array *t = makeText({"x", nullptr, "y"});
  int before = qlx_allocCnt;
  Array *c = textClone(t);
  EXPECT_EQ(qlx_allocCnt, before + 2);
  EXPECT_EQ(contents(c), (std::vector<std::string>{"x", "<null>", "y"}));
  // The clone's capacity matches the three elements, the null one included.
  EXPECT_EQ(c->capacity, 3);
  char **orig = reinterpret_cast<char **>(t->data), **copy = reinterpret_cast<char **>(c->data);
  EXPECT_NE(orig[0], copy[0]);
  EXPECT_NE(orig[2], copy[2]);
  textDestroyFunc(t);
  // Read again after the original is gone: a string shared between the two would be freed memory
  // by now.
  EXPECT_EQ(contents(c), (std::vector<std::string>{"x", "<null>", "y"}));
  textDestroyFunc(c);
}

TEST_F(TextArrayTest, CloneOfEmptyAndOfNull) {
  EXPECT_EQ(textClone(nullptr), nullptr);
  Array *t = uArrayCreate(8, sizeof(char *));
  int arrays = arrayNumber();
  Array *c = textClone(t);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, t);
  EXPECT_EQ(arrayNumber(), arrays + 1);
  EXPECT_EQ(c->count, 0);
  // The clone is sized by the count of 0, not by the original's capacity of 8, but still gets one
  // slot.
  EXPECT_EQ(c->capacity, 1);
  EXPECT_EQ(c->elementSize, static_cast<int>(sizeof(char *)));
  textDestroyFunc(c);
  textDestroyFunc(t);
}

TEST_F(TextArrayTest, JoinTable) {
  struct Case {
    std::vector<const char *> items;
    const char *separator;
    std::string joined;
  };
  const Case cases[] = {
      {{"a", "b", "c"}, ", ", "a, b, c"},
      {{}, ", ", ""},
      {{"only"}, ", ", "only"},
      {{"", "", ""}, "-", "--"},
      {{"a", "b"}, "", "ab"},
  };
  Array *s = stringCreate(0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.joined);
    // The target starts with old text in each case, so a join that appended instead of replacing
    // would fail.
    stringCpy(s, "stale text");
    Array *t = makeText(c.items);
    textJoin(s, c.separator, t);
    EXPECT_EQ(std::string(s->data), c.joined);
    // count includes the terminating NUL: "a, b, c" has 7 characters and gives 8, and joining
    // nothing gives 1.
    EXPECT_EQ(s->count, static_cast<int>(c.joined.size()) + 1);
    textDestroyFunc(t);
  }
  uArrayDestroy(s);
}

TEST_F(TextArrayTest, FindTable) {
  Array *t = makeText({"Gene", "gene", "x", "gene"});
  EXPECT_EQ(textFind(t, "gene"), 1);  // the first of two equal elements
  EXPECT_EQ(textFind(t, "Gene"), 0);
  EXPECT_EQ(textFind(t, "GENE"), -1);
  EXPECT_EQ(textFind(t, "x"), 2);
  // Only whole elements match, so a prefix of "gene" is not found.
  EXPECT_EQ(textFind(t, "ge"), -1);
  EXPECT_EQ(textFind(t, ""), -1);
  textDestroyFunc(t);
  Array *empty = uArrayCreate(1, sizeof(char *));
  EXPECT_EQ(textFind(empty, ""), -1);
  textDestroyFunc(empty);
}

// One call of textFillG and the lines it must give. The first line may hold width + firstLineExtra
// characters, later ones width: 5 and 4 let "the quick" (9) fit on the first line, while 4 and -2
// cut "abcdef" after "ab". With breaks null, lines break at whitespace; a character listed there
// stays at the end of the line it closes, and a leading space in the list turns whitespace
// breaking off.
struct FillCase {
  const char *id;
  int width;
  int firstLineExtra;
  const char *text;
  const char *breaks;
  std::vector<std::string> lines;
};
// GoogleTest finds this overload by the argument's type and prints the id in place of the struct's
// raw bytes.
void PrintTo(const FillCase &c, std::ostream *os) { *os << c.id; }

// Where no break point fits, a line is cut at its limit: with whitespace off, "ab cdefgh" at width
// 4 becomes "ab c", "defg", "h". A leading run is skipped when the text fits, as in "  lead", but
// when the word after it is too long the run itself is the break, which leaves an empty first
// line. A line feed always ends a line, so a final one adds an empty line.
const std::vector<FillCase> kFillCases = {
    {"BreaksAtSpaces", 9, 0, "the quick brown fox", nullptr, {"the quick", "brown fox"}},
    {"WiderFirstLine", 5, 4, "the quick brown fox", nullptr, {"the quick", "brown", "fox"}},
    {"NarrowerFirstLine", 4, -2, "abcdef", nullptr, {"ab", "cdef"}},
    {"HardBreaks", 4, 0, "abcdefghij", nullptr, {"abcd", "efgh", "ij"}},
    {"ExactMultipleHasNoEmptyTail", 4, 0, "abcdefgh", nullptr, {"abcd", "efgh"}},
    {"BreakCharacterEndsTheLine", 4, 0, "ab-cdefgh", "-", {"ab-", "cdef", "gh"}},
    {"LeadingSpaceOnlyTurnsWhitespaceOff", 4, 0, "ab-cdefgh", " -", {"ab-", "cdef", "gh"}},
    {"WhitespaceBreakingOff", 4, 0, "ab cdefgh", " -", {"ab c", "defg", "h"}},
    {"BreakCharacterAtLineStartIsNotUsed", 3, 0, "-abcdef", "-", {"-ab", "cde", "f"}},
    {"EarlierLineRunIsForgotten", 4, 0, "a b\ncdefgh", nullptr, {"a b", "cdef", "gh"}},
    {"EmptyText", 4, 0, "", nullptr, {""}},
    {"FinalLineFeed", 4, 0, "ab\n", nullptr, {"ab", ""}},
    {"TwoLineFeeds", 4, 0, "ab\n\ncd", nullptr, {"ab", "", "cd"}},
    {"TrailingWhitespaceDropped", 3, 0, "ab  ", nullptr, {"ab"}},
    {"WhitespaceBeforeLineFeedKept", 6, 0, "one   \ntwo", nullptr, {"one   ", "two"}},
    {"LeadingRunIsTheBreakPoint", 4, 0, " abcdefgh", nullptr, {"", "abcd", "efgh"}},
    {"LeadingSpacesSkipped", 10, 0, "  lead", nullptr, {"lead"}},
    {"RunCarriesPastTheLimit", 3, 0, "abc   def", nullptr, {"abc", "def"}},
    {"TabIsWhitespace", 3, 0, "ab\tcd", nullptr, {"ab", "cd"}},
};

// Deriving from KernelTest gives each case the leak checks on blocks and Arrays as well.
class FillTest : public KernelTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, Lines) {
  const FillCase &c = GetParam();
  int before = qlx_allocCnt;
  Array *lines = textFillG(c.width, c.firstLineExtra, c.text, c.breaks);
  EXPECT_EQ(contents(lines), c.lines);
  // Each line is one counted string, empty lines included, so even the empty text raises the
  // counter by one.
  EXPECT_EQ(qlx_allocCnt, before + static_cast<int>(c.lines.size()));
  textDestroyFunc(lines);
}

// The ids become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Texts, FillTest, ::testing::ValuesIn(kFillCases),
                         [](const auto &info) { return std::string(info.param.id); });

// The wider first line applies to the first line only, also when the next
// call begins.
TEST_F(TextArrayTest, FillFirstLineLimitDoesNotCarryOver) {
  // The first limit is 2 + 6 = 8, just enough for "abcdefgh"; the next line is back to 2.
  Array *a = textFillG(2, 6, "abcdefgh ij", nullptr);
  EXPECT_EQ(contents(a), (std::vector<std::string>{"abcdefgh", "ij"}));
  // The same word with no extra must now be cut at every second character.
  Array *b = textFillG(2, 0, "abcdefgh", nullptr);
  EXPECT_EQ(contents(b), (std::vector<std::string>{"ab", "cd", "ef", "gh"}));
  textDestroyFunc(a);
  textDestroyFunc(b);
}

}  // namespace
