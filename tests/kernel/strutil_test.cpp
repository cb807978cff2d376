// String utilities: suffix test, case mapping and caseless search,
// replacement of an owned copy, extraction, translation, trimming, the
// scramble and the emptiness tests.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel_test.h"

namespace {

// Checks the plain char routines and their Stringa counterparts with tables of input and expected
// result. Translation and trimming run each row through both forms, and the Stringa form must also
// bring its count in line. StringaPtr frees the Arrays at the end of a scope, also when a check
// fails. strReplace is judged by qlx_allocCnt instead, since it owns the copy in the caller's
// slot.
struct ArrayDeleter {
  void operator()(Array *a) const { uArrayDestroy(a); }
};
using StringaPtr = std::unique_ptr<Array, ArrayDeleter>;

StringaPtr stringa(const char *text) {
  StringaPtr s(stringCreate(0));
  stringCpy(s.get(), text);
  return s;
}

// Takes the length from count, so a wrong count shows up in the comparison. At least the
// terminator must be counted: with count 0 the length would wrap to a huge size_t.
std::string text(const Array *s) { return std::string(s->data, s->count - 1); }

using StrutilTest = KernelTest;

TEST_F(StrutilTest, EndsWith) {
  struct {
    const char *s, *t;
    // A suffix longer than the text gives 0, as ".gct" does for "gct"; an empty suffix matches
    // even the empty text.
    int result;
  } cases[] = {
      {"data.gct", ".gct", 1}, {"gct", ".gct", 0}, {"x", "", 1},       {"", "", 1},
      {"", ".", 0},            {"a.GCT", ".gct", 0}, {"abc", "abc", 1}, {"abcx", "abc", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(strEndsWith(c.s, c.t), c.result) << c.s << " / " << c.t;
}

TEST_F(StrutilTest, CaseStrFindsTheFirstCaselessMatch) {
  struct {
    const char *s, *t;
    int offset;  // -1: null
  } cases[] = {
      {"Hello World", "WORLD", 6},
      {"abc", "", 0},
      {"", "", 0},
      {"", "a", -1},
      {"aaab", "AAB", 1},  // a partial match does not skip ahead
      {"abc", "abcd", -1},
      {"xABCabc", "abc", 1},
      {"x\xe9", "\xc9", -1},  // only ASCII letters are folded
  };
  for (const auto &c : cases) {
    // The result points into c.s, so addresses are compared. In "aaab" the try at 0 fails on the
    // third letter and the one at 1 succeeds.
    char *found = strCaseStr(c.s, c.t);
    if (c.offset < 0)
      EXPECT_EQ(found, nullptr) << c.s << " / " << c.t;
    else
      EXPECT_EQ(found, c.s + c.offset) << c.s << " / " << c.t;
  }
}

TEST_F(StrutilTest, CaseMappingTouchesOnlyAsciiLetters) {
  char all[256];
  // Byte i sits at index i - 1; 0 is left out because it would end the string.
  for (int i = 1; i < 256; i++) all[i - 1] = static_cast<char>(i);
  all[255] = '\0';
  char upper[256], lower[256];
  memcpy(upper, all, sizeof all);
  memcpy(lower, all, sizeof all);
  toupperStr(upper);
  tolowerStr(lower);
  for (int i = 1; i < 256; i++) {
    // Plain char may be signed, and bytes from 128 up would then come out negative and never equal
    // i.
    const int u = static_cast<unsigned char>(upper[i - 1]);
    const int l = static_cast<unsigned char>(lower[i - 1]);
    EXPECT_EQ(u, i >= 'a' && i <= 'z' ? i - 32 : i) << i;
    EXPECT_EQ(l, i >= 'A' && i <= 'Z' ? i + 32 : i) << i;
  }
}

TEST_F(StrutilTest, BlankStrKnowsTheSixWhiteSpaceBytes) {
  struct {
    const char *s;
    // The empty text counts as blank; 0xA0 and the control byte 0x1C do not.
    int result;
  } cases[] = {
      {"", 1}, {" \t", 1}, {"\n\v\f\r ", 1}, {" a ", 0}, {"\xa0", 0}, {"\x1c", 0}, {"\t\b", 0},
  };
  // Printed as a number, since white space could not be seen in a failure message.
  for (const auto &c : cases) EXPECT_EQ(isBlankStr(c.s), c.result) << static_cast<int>(c.s[0]);
}

TEST_F(StrutilTest, IsEmptyString) {
  StringaPtr s(stringCreate(4));
  EXPECT_EQ(isEmptyString(s.get()), 1);
  stringCat(s.get(), "a");
  EXPECT_EQ(isEmptyString(s.get()), 0);
  EXPECT_EQ(dieMessage([] { isEmptyString(nullptr); }), "isEmptyString: NULL or corrupt string");
  // Count 0 means that even the terminator is missing, which is an error and not an empty text; an
  // empty Stringa has count 1.
  StringaPtr raw(uArrayCreate(4, 1));
  EXPECT_EQ(dieMessage([&] { isEmptyString(raw.get()); }), "isEmptyString: NULL or corrupt string");
}

TEST_F(StrutilTest, ReplaceKeepsTheCounterBalanced) {
  const int before = qlx_allocCnt;
  // The slot must hold null or a counted copy, because strReplace releases what it finds there.
  char *slot = nullptr;
  strReplace(&slot, "x");
  EXPECT_STREQ(slot, "x");
  EXPECT_EQ(qlx_allocCnt, before + 1);
  strReplace(&slot, "longer text");
  EXPECT_STREQ(slot, "longer text");
  EXPECT_EQ(qlx_allocCnt, before + 1);
  // The copy has to be made before the old block is freed, or it would read released memory.
  // Offset 7 of "longer text" is "text".
  strReplace(&slot, slot + 7);  // the new text lies inside the old copy
  EXPECT_STREQ(slot, "text");
  EXPECT_EQ(qlx_allocCnt, before + 1);
  // Null releases the copy and clears the slot, which is also how this test cleans up.
  strReplace(&slot, nullptr);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(qlx_allocCnt, before);
  strReplace(&slot, nullptr);
  EXPECT_EQ(qlx_allocCnt, before);
  EXPECT_EQ(dieMessage([] { strReplace(nullptr, "x"); }), "strReplace: NULL");
}

TEST_F(StrutilTest, CopySubstrTakesTheBytesBetweenDelimiters) {
  struct {
    const char *s;
    // The first open and the first close after it are used, without counting nesting: "((a))"
    // gives "(a". '\0' matches nothing as a delimiter, so the search fails.
    char open, close;
    const char *out;
    // One past the closing delimiter, where a further search can start: "f(a,b) g" closes at 5 and
    // gives 6.
    int after;  // offset of the result in s; -1: null
  } cases[] = {
      {"f(a,b) g", '(', ')', "a,b", 6},
      {"f(a,b g", '(', ')', "", -1},
      {"()", '(', ')', "", 2},
      {"no open)", '(', ')', "", -1},
      {"x)(y)", '(', ')', "y", 5},  // a close before the open is not used
      {"|a|b|", '|', '|', "a", 3},
      {"((a))", '(', ')', "(a", 4},
      {"ab", '\0', 'b', "", -1},
      {"ab", 'a', '\0', "", -1},
  };
  for (const auto &c : cases) {
    // Filled beforehand, because a failed search must empty the output and not leave the old text.
    StringaPtr out = stringa("junk");
    char *after = strCopySubstr(c.s, c.open, c.close, out.get());
    EXPECT_EQ(text(out.get()), c.out) << c.s;
    if (c.after < 0)
      EXPECT_EQ(after, nullptr) << c.s;
    else
      EXPECT_EQ(after, c.s + c.after) << c.s;
  }
}

TEST_F(StrutilTest, TranslateReplacesOrDeletes) {
  struct {
    // Bytes pair up by position, and those in from without a partner in to are deleted: "lo" with
    // "L" maps l to L and drops o, so "hello" becomes "heLL".
    const char *s, *from, *to, *result;
    // Counts replaced and deleted bytes alike: two l and one o make 3.
    int found;
  } cases[] = {
      {"hello", "lo", "L", "heLL", 3},
      {"hello", "lo", "", "he", 3},
      {"", "a", "b", "", 0},
      {"banana", "an", "A", "bAAA", 5},
      {"abc", "aa", "xy", "xbc", 1},  // the first occurrence in from decides
      {"abc", "xyz", "XYZ", "abc", 0},
      {"a-b_c", "-_", "  ", "a b c", 2},
  };
  for (const auto &c : cases) {
    std::string s = c.s;
    EXPECT_EQ(strTranslate(&s[0], c.from, c.to), c.found) << c.s;
    // Deletion moves the terminator forward while s keeps its old size, so the comparison goes by
    // C string.
    EXPECT_STREQ(s.c_str(), c.result) << c.s;

    StringaPtr st = stringa(c.s);
    EXPECT_EQ(stringTranslate(st.get(), c.from, c.to), c.found) << c.s;
    EXPECT_EQ(st->count, static_cast<int>(strlen(c.result)) + 1) << c.s;
    EXPECT_EQ(text(st.get()), c.result) << c.s;
  }
}

TEST_F(StrutilTest, TrimRemovesTheEndThenTheStart) {
  struct {
    // left and right are sets of bytes: "ab" on both sides reduces "abcba" to "c". Null or an
    // empty set leaves that side alone.
    const char *s, *left, *right, *result;
  } cases[] = {
      {" ab ", " ", " ", "ab"},
      {" ab ", nullptr, " ", " ab"},
      {" ab ", " ", nullptr, "ab "},
      {"xxx", "x", "x", ""},
      {"--a--", "-", "-", "a"},
      {"abcba", "ab", "ab", "c"},
      {"", "x", "x", ""},
      {"a", "", "", "a"},
      {" \t x \t ", " \t", " \t", "x"},
  };
  for (const auto &c : cases) {
    std::string s = c.s;
    EXPECT_EQ(strTrim(&s[0], c.left, c.right), static_cast<int>(strlen(c.result))) << c.s;
    // The remaining text has moved to the start of the buffer, so the caller's pointer stays
    // usable.
    EXPECT_STREQ(s.c_str(), c.result) << c.s;

    StringaPtr st = stringa(c.s);
    EXPECT_EQ(stringTrim(st.get(), c.left, c.right), static_cast<int>(strlen(c.result))) << c.s;
    EXPECT_EQ(st->count, static_cast<int>(strlen(c.result)) + 1) << c.s;
    EXPECT_EQ(text(st.get()), c.result) << c.s;
  }
  EXPECT_EQ(strTrim(nullptr, " ", " "), 0);
}

TEST_F(StrutilTest, ScrambleIsItsOwnInverse) {
  char a[] = "A";
  strScramble(a);
  // 0xBE is the complement of 0x41, and complementing once more gives 'A' back.
  EXPECT_EQ(static_cast<unsigned char>(a[0]), 0xBE);
  strUnscramble(a);
  EXPECT_STREQ(a, "A");

  char empty[] = "";
  strScramble(empty);
  EXPECT_EQ(empty[0], '\0');

  std::string all;
  // Ends at 254, because the complement of 0xFF is 0, which would cut the string short.
  for (int i = 1; i < 255; i++) all += static_cast<char>(i);
  std::string s = all;
  strScramble(&s[0]);
  EXPECT_EQ(strlen(s.c_str()), all.size());
  // 0xFF could come only from a 0 byte, which a string does not contain, so a scrambled text can
  // be passed in again.
  EXPECT_EQ(s.find('\xff'), std::string::npos);
  strUnscramble(&s[0]);
  EXPECT_EQ(s, all);
}

TEST_F(StrutilTest, ScrambleRefusesFFAndLeavesTheStringAlone) {
  char s[] = "ab\xff";
  // The 0xFF comes last, so a routine that stopped halfway would leave "ab" changed; the string
  // must come back whole.
  EXPECT_EQ(dieMessage([&] { strScramble(s); }), "strScramble: cannot scramble 0xFF");
  EXPECT_STREQ(s, "ab\xff");
  EXPECT_EQ(dieMessage([&] { strUnscramble(s); }), "strScramble: cannot scramble 0xFF");
  EXPECT_STREQ(s, "ab\xff");
}

}  // namespace
