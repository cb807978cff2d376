// Word and field splitting: the WordIter in both modes, the TextArray
// builders, strField, colonDissect and dbseqDissect.

#include <cstring>
#include <string>
#include <vector>

#include "kernel_test.h"

namespace {

// Runs one table of inputs through the iterator and then through the array builders, so both have
// to produce the same tokens; strField, colonDissect and dbseqDissect follow with tables of their
// own. The tests read qlx_allocCnt before and after a call to see how many counted blocks it took
// or gave back. Routines that write into their input get a private copy of the table text. Bad
// arguments go through dieMessage, which hands back the reported text so that the test can go on.
struct Token {
  std::string text;
  // Kept beside text, so the length wordNextG stores is checked by itself and not inferred from
  // the terminator.
  int length;
  bool operator==(const Token &o) const { return text == o.text && length == o.length; }
};

// Used by GoogleTest when a comparison fails; the quotes make an empty field visible as ''/0.
std::ostream &operator<<(std::ostream &os, const Token &t) {
  return os << "'" << t.text << "'/" << t.length;
}

struct IterCase {
  const char *id;
  std::string input;
  // A set of bytes, each separating by itself: " \t" splits at a blank or at a tab.
  const char *separators;
  // Nonzero treats a run of separators as one and yields no empty tokens. With 0 every separator
  // ends a field, so n separators give n + 1 fields: "a,,b" gives "a", "" and "b", and the empty
  // text gives one empty field.
  int merge;
  std::vector<Token> tokens;
};
// GoogleTest finds this by argument-dependent lookup and shows the id instead of dumping the bytes
// of the struct.
void PrintTo(const IterCase &c, std::ostream *os) { *os << c.id; }

const std::vector<IterCase> kIterCases = {
    {"MergeRepeated", "a,,b", ",", 1, {{"a", 1}, {"b", 1}}},
    {"MergeLeadingTrailing", ",a,", ",", 1, {{"a", 1}}},
    {"MergeEmpty", "", ",", 1, {}},
    {"MergeOnlySeparators", ",,", ",", 1, {}},
    {"MergeSetOfSeparators", " \tab\t \tcd ", " \t", 1, {{"ab", 2}, {"cd", 2}}},
    {"FieldsRepeated", "a,,b", ",", 0, {{"a", 1}, {"", 0}, {"b", 1}}},
    {"FieldsLeadingTrailing", ",a,", ",", 0, {{"", 0}, {"a", 1}, {"", 0}}},
    {"FieldsOnlySeparator", ",", ",", 0, {{"", 0}, {"", 0}}},
    {"FieldsEmpty", "", ",", 0, {{"", 0}}},
    {"FieldsNoSeparator", "a b", ",", 0, {{"a b", 3}}},
    {"FieldsTabs", "id\t\t3.5\t", "\t", 0, {{"id", 2}, {"", 0}, {"3.5", 3}, {"", 0}}},
    {"LineKeepsCarriageReturn", "ab\r", "\n", 0, {{"ab\r", 3}}},
    {"Lines", "one\ntwo\n", "\n", 0, {{"one", 3}, {"two", 3}, {"", 0}}},
};

class IterTest : public KernelTest, public ::testing::WithParamInterface<IterCase> {};

// After the last token every call returns null and stores length 0.
TEST_P(IterTest, Tokens) {
  const IterCase &c = GetParam();
  // The iterator needs writable text, and the table is shared with the Builders test, so the split
  // runs on a copy with its terminator added by hand.
  std::vector<char> buffer(c.input.begin(), c.input.end());
  buffer.push_back('\0');
  int before = qlx_allocCnt;
  WordIter *it = wordIterCreate(buffer.data(), c.separators, c.merge);
  // One counted block is the whole cost of an iterator; the tokens point into buffer and are not
  // copies.
  EXPECT_EQ(qlx_allocCnt, before + 1);
  std::vector<Token> tokens;
  // Starts at a value that is no length, so the 0 expected after the loop must have been stored by
  // wordNextG, even if the first call already returns null.
  int length = -1;
  char *token;
  while ((token = wordNextG(it, &length)) != nullptr) {
    EXPECT_GE(token, buffer.data());
    // A trailing empty field lies on the final terminator, which is still inside: for ",a," that
    // is index 3 of 4 bytes.
    EXPECT_LT(token, buffer.data() + buffer.size());
    tokens.push_back({token, length});
  }
  EXPECT_EQ(tokens, c.tokens);
  EXPECT_EQ(length, 0);
  // Spoiled again, or the 0 left by the previous call would satisfy the check.
  length = -1;
  EXPECT_EQ(wordNextG(it, &length), nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(wordNextG(it, nullptr), nullptr);
  wordIterDestroy_func(it);
  EXPECT_EQ(qlx_allocCnt, before);
}

// The builders give the same tokens as counted copies; the P forms leave
// their input alone.
TEST_P(IterTest, Builders) {
  const IterCase &c = GetParam();
  std::vector<std::string> expected;
  for (const Token &t : c.tokens) expected.push_back(t.text);
  // The Strtok forms go with merging, the Fieldtok forms with keeping empty fields.
  Array *(*inPlace)(char *, const char *) = c.merge ? textStrtok : textFieldtok;
  Array *(*onCopy)(const char *, const char *) = c.merge ? textStrtokP : textFieldtokP;

  int before = qlx_allocCnt;
  Array *fromCopy = onCopy(c.input.c_str(), c.separators);
  // Each token is one counted string; the Array that holds them does not show in this counter.
  EXPECT_EQ(qlx_allocCnt, before + static_cast<int>(expected.size()));
  std::vector<std::string> got;
  for (int i = 0; i < fromCopy->count; i++) got.push_back(reinterpret_cast<char **>(fromCopy->data)[i]);
  EXPECT_EQ(got, expected);
  // Has to release the token strings together with the Array, or the leak check of the fixture
  // would fail.
  textDestroyFunc(fromCopy);

  // Splitting in place overwrites separators, so it gets a scratch copy of the const case.
  std::string input = c.input;
  Array *fromInput = inPlace(&input[0], c.separators);
  got.clear();
  for (int i = 0; i < fromInput->count; i++) got.push_back(reinterpret_cast<char **>(fromInput->data)[i]);
  EXPECT_EQ(got, expected);
  textDestroyFunc(fromInput);
}

// The ids become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Modes, IterTest, ::testing::ValuesIn(kIterCases),
                         [](const auto &info) { return std::string(info.param.id); });

using SplitTest = KernelTest;

TEST_F(SplitTest, InPlaceWritesTerminatorsCopyLeavesInputAlone) {
  char line[] = "a,b,,c";
  // Built with sizeof, so the comparison covers the closing NUL and does not stop at NULs written
  // in between.
  const std::string original(line, sizeof line);
  Array *t = textFieldtokP(line, ",");
  EXPECT_EQ(std::string(line, sizeof line), original);
  textDestroyFunc(t);
  t = textStrtok(line, ",");
  // Just the separator that ends a token turns into NUL. The commas at 1 and 3 are overwritten;
  // the one at 4 belongs to the skipped run and stays.
  EXPECT_EQ(std::string(line, sizeof line), std::string("a\0b\0,c\0", 7));
  EXPECT_EQ(t->count, 3);
  textDestroyFunc(t);
}

TEST_F(SplitTest, BadInputIsReportedWithoutLeaks) {
  char s[] = "a,b";
  const std::string message = "wordIterCreate: some null/empty input";
  EXPECT_EQ(dieMessage([&] { wordIterCreate(s, "", 1); }), message);
  EXPECT_EQ(dieMessage([&] { wordIterCreate(s, nullptr, 0); }), message);
  EXPECT_EQ(dieMessage([&] { wordIterCreate(nullptr, ",", 0); }), message);
  // The builders' bad arguments surface under the name of wordIterCreate, not their own.
  EXPECT_EQ(dieMessage([&] { textStrtok(s, ""); }), message);
  EXPECT_EQ(dieMessage([&] { textStrtokP(s, ""); }), message);
  EXPECT_EQ(dieMessage([&] { textFieldtokP(nullptr, ","); }), message);
  EXPECT_EQ(dieMessage([] { wordNextG(nullptr, nullptr); }), "wordNext: null");
  EXPECT_EQ(dieMessage([] { wordIterDestroy_func(nullptr); }), "wordIterDestroy: null");
  // The fixture checks that no counted block or Array was left behind.
}

TEST_F(SplitTest, StrFieldTable) {
  struct Case {
    std::string input;
    // With '\0' no separator is ever found and the whole text is one field.
    char sep;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"a,b,", ',', {"a", "b", ""}},
      {"a,,b", ',', {"a", "", "b"}},
      {",", ',', {"", ""}},
      {"", ',', {""}},
      {"whole", ',', {"whole"}},
      {"x:y", '\0', {"x:y"}},
  };
  for (const Case &c : cases) {
    std::string text = c.input;
    std::vector<std::string> fields;
    // The first call hands over the text; the calls with null continue from the position strField
    // remembers, so two splittings cannot be interleaved.
    for (char *f = strField(&text[0], c.sep); f != nullptr; f = strField(nullptr, c.sep)) {
      fields.push_back(f);
      // Bounds the loop: a strField that failed to end would stop the test at one field too many.
      ASSERT_LE(fields.size(), c.fields.size()) << c.input;
    }
    EXPECT_EQ(fields, c.fields) << c.input;
    EXPECT_EQ(strField(nullptr, c.sep), nullptr);
  }
}

// A new splitting forgets the old string, also when the old one was never
// walked to its end.
TEST_F(SplitTest, StrFieldStartsAfresh) {
  char first[] = "p,q,r";
  EXPECT_STREQ(strField(first, ','), "p");
  char second[] = "single";
  EXPECT_STREQ(strField(second, ','), "single");
  EXPECT_EQ(strField(nullptr, ','), nullptr);
  // Just the comma at index 1 was overwritten. The call with null went on in second, so the rest
  // of first is as it was.
  EXPECT_STREQ(first + 2, "q,r");
}

TEST_F(SplitTest, ColonDissectTable) {
  struct Case {
    const char *text;
    int result;
    // The name is stored before the value is judged: "name:" returns 0 and still leaves "name" in
    // s1.
    const char *name;   // "-": untouched
    // The first colon splits, so "a:b:c" gives "b:c", and a pair of enclosing quotes is dropped.
    // An empty value or a closing quote without its partner gives 0.
    const char *value;  // "-": untouched
  };
  const Case cases[] = {
      {"name:value", 1, "name", "value"},
      {"name:\"a b\"", 1, "name", "a b"},
      {"name:\"x\"", 1, "name", "x"},
      {"a:b:c", 1, "a", "b:c"},
      {"name:x\"y", 1, "name", "x\"y"},
      {"name:", 0, "name", "-"},
      {":x", 0, "-", "-"},
      {"x", 0, "-", "-"},
      {"name:\"\"", 0, "name", "-"},
      {"name:x\"", 0, "name", "-"},
      {"name:\"", 0, "name", "-"},
  };
  Array *s1 = stringCreate(0);
  Array *s2 = stringCreate(0);
  for (const Case &c : cases) {
    stringCpy(s1, "-");
    stringCpy(s2, "-");
    std::string text = c.text;
    EXPECT_EQ(colonDissect(text.c_str(), s1, s2), c.result) << c.text;
    EXPECT_STREQ(s1->data, c.name) << c.text;
    EXPECT_STREQ(s2->data, c.value) << c.text;
    EXPECT_EQ(s1->count, static_cast<int>(strlen(c.name)) + 1);
    EXPECT_EQ(s2->count, static_cast<int>(strlen(c.value)) + 1);
    // The colon is not overwritten here, unlike in dbseqDissect.
    EXPECT_EQ(text, c.text);
  }
  EXPECT_EQ(dieMessage([&] { colonDissect("a:b", s1, nullptr); }), "colonDissect: s1 or s2 missing");
  EXPECT_EQ(dieMessage([&] { colonDissect("a:b", nullptr, s2); }), "colonDissect: s1 or s2 missing");
  uArrayDestroy(s1);
  uArrayDestroy(s2);
}

TEST_F(SplitTest, DbseqDissectTable) {
  struct Case {
    const char *text;
    // Both sides of the colon must be non-empty, else the text stays whole.
    const char *after;  // null: not split
    const char *before;
  };
  const Case cases[] = {
      {"db:seq", "seq", "db"},   {"a:b:c", "b:c", "a"}, {"db:", nullptr, "db:"},
      {":seq", nullptr, ":seq"}, {"dbseq", nullptr, "dbseq"}, {"", nullptr, ""},
  };
  for (const Case &c : cases) {
    std::string text = c.text;
    char *after = dbseqDissect(&text[0]);
    if (c.after == nullptr) {
      EXPECT_EQ(after, nullptr) << c.text;
      EXPECT_EQ(text, c.text);
    } else {
      ASSERT_NE(after, nullptr) << c.text;
      EXPECT_STREQ(after, c.after);
      // The result points into the same text, just behind the colon that became a terminator:
      // index 3 for "db:seq".
      EXPECT_EQ(after, &text[0] + strlen(c.before) + 1);
      EXPECT_STREQ(text.c_str(), c.before);
    }
  }
}

}  // namespace
