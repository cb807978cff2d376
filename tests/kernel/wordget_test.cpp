// The word getter: words and separator runs, quotes, backslash escapes,
// the filtered form, misuse, buffer growth past 255 and 1279 bytes, and the
// two process-wide counted buffers.

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel_test.h"

namespace {

// The first wordSet of a process allocates the two counted buffers, which
// live on, and no later call allocates.  Any test before this one in the
// process may have made the buffers (the tests run in any order, and the
// allocation failure tests set words too), so the statement runs in a fresh
// run of the test program: the "threadsafe" style starts it again.
TEST(WordGetBuffers, OnlyTheFirstWordSetOfAProcessAllocatesThem) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const int before = qlx_allocCnt;
        wordSet("", " ");
        const int first = qlx_allocCnt - before;
        wordSet("a b", " ");
        std::exit(first == 2 && qlx_allocCnt - before == 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Every test starts with the buffers made and must balance from there.
class WordGetTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    wordSet("", " ");
    rebaseCounters();
  }
};

const char *const kNoLine = "wordGet: no line to get from; use wordSet() first";

// All tokens of line, then checks that the line is used up.
std::vector<std::string> tokens(const std::string &line, const char *separators, bool filtered) {
  std::vector<std::string> out;
  wordSet(line.c_str(), separators);
  while (char *token = filtered ? wordGetF() : wordGet()) out.push_back(token);
  EXPECT_EQ(dieMessage([] { wordGet(); }), kNoLine) << line;
  return out;
}

struct WordCase {
  const char *line;
  const char *separators;
  std::vector<std::string> words;     // wordGet
  std::vector<std::string> filtered;  // wordGetF
};

class WordGetTable : public WordGetTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(WordGetTable, Tokens) {
  const WordCase &c = GetParam();
  EXPECT_EQ(tokens(c.line, c.separators, false), c.words) << c.line;
  EXPECT_EQ(tokens(c.line, c.separators, true), c.filtered) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    WordGet, WordGetTable,
    ::testing::ValuesIn(std::vector<WordCase>{
        {"  a  b ", " ", {"  ", "a", "  ", "b", " "}, {"a", "b"}},
        {"say \"hello world\" now", " ", {"say", " ", "\"hello world\"", " ", "now"},
         {"say", "\"hello world\"", "now"}},
        // Quotes inside a word protect separators too.
        {"a\"b c\"d e", " ", {"a\"b c\"d", " ", "e"}, {"a\"b c\"d", "e"}},
        {"\"a b\" c", " ", {"\"a b\"", " ", "c"}, {"\"a b\"", "c"}},
        {"a \"b", " ", {"a", " ", "\"b"}, {"a", "\"b"}},
        {"\"open to the end", " ", {"\"open to the end"}, {"\"open to the end"}},
        {"x\"y z", " ", {"x\"y z"}, {"x\"y z"}},
        {"a\"\"b c", " ", {"a\"\"b", " ", "c"}, {"a\"\"b", "c"}},
        // An escaped quote is kept and opens nothing; two backslashes stay two.
        {"a\\\"b c", " ", {"a\\\"b", " ", "c"}, {"a\\\"b", "c"}},
        {"a\\\\\"b c\"", " ", {"a\\\\\"b c\""}, {"a\\\\\"b c\""}},
        {"\\\\", " ", {"\\\\"}, {"\\\\"}},
        {"ab\\", " ", {"ab\\"}, {"ab\\"}},
        // Every escape stays verbatim in the token it meets and never ends it.
        {"a\\ b c", " ", {"a\\ b", " ", "c"}, {"a\\ b", "c"}},
        {"x \\a", " ", {"x", " \\a"}, {"x", " \\a"}},
        {"\\ x", " ", {"\\ ", "x"}, {"\\ ", "x"}},
        {"\"a\\\"b\" c", " ", {"\"a\\\"b\"", " ", "c"}, {"\"a\\\"b\"", "c"}},
        {"\\\"x y", " ", {"\\\"", "x", " ", "y"}, {"\\\"", "x", "y"}},
        {"a \\\"b", " ", {"a", " \\\"", "b"}, {"a", " \\\"", "b"}},
        {"a \\", " ", {"a", " \\"}, {"a", " \\"}},
        {"\\", " ", {"\\"}, {"\\"}},
        {"", " ", {}, {}},
        {"   ", " ", {"   "}, {}},
        // Several separators; wordGetF skips only white-space tokens.
        {"a,;b", ",;", {"a", ",;", "b"}, {"a", ",;", "b"}},
        {" \t a \t", " ", {" ", "\t", " ", "a", " ", "\t"}, {"a"}},
        {"k\tv w", "\t", {"k", "\t", "v w"}, {"k", "v w"}},
    }));

TEST_F(WordGetTest, MisuseIsReported) {
  wordSet("", " ");
  EXPECT_EQ(wordGet(), nullptr);
  EXPECT_EQ(dieMessage([] { wordGet(); }), kNoLine);
  EXPECT_EQ(dieMessage([] { wordGetF(); }), kNoLine);
  EXPECT_EQ(dieMessage([] { wordSet(nullptr, " "); }), "wordSet: null line or separator set");
  EXPECT_EQ(dieMessage([] { wordSet("a", nullptr); }), "wordSet: null line or separator set");
}

TEST_F(WordGetTest, NewLineAbandonsTheOneInProgress) {
  wordSet("a b", " ");
  EXPECT_STREQ(wordGet(), "a");
  wordSet("c \"d", " ");
  EXPECT_STREQ(wordGet(), "c");
  EXPECT_STREQ(wordGet(), " ");
  EXPECT_STREQ(wordGet(), "\"d");
  EXPECT_EQ(wordGet(), nullptr);
}

// Lengths in ascending order: the buffers start at 255 bytes and grow by
// 1024 while they are not larger than the line, and never shrink.
TEST_F(WordGetTest, LongLinesComeOutWhole) {
  const int lengths[] = {254, 255, 256, 1278, 1279, 1280, 2303, 2304, 5000};
  for (int n : lengths) {
    const std::string word(n, 'w');
    EXPECT_EQ(tokens(word, " ", false), std::vector<std::string>{word}) << n;

    const std::string run(n, ' ');
    EXPECT_EQ(tokens(run, " ", false), std::vector<std::string>{run}) << n;

    std::string escapes;  // backslash pairs, plus a lone one at the end when n is odd
    escapes.assign(n, '\\');
    EXPECT_EQ(tokens(escapes, " ", false), std::vector<std::string>{escapes}) << n;

    const std::string split = std::string(n - 2, 'w') + " x";
    EXPECT_EQ(tokens(split, " ", false),
              (std::vector<std::string>{std::string(n - 2, 'w'), " ", "x"}))
        << n;
  }
  EXPECT_EQ(tokens("a b", " ", false), (std::vector<std::string>{"a", " ", "b"}));
}

}  // namespace
