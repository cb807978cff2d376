// Formatted output into a Stringa: the length predictor, the bounded write
// and the failure messages.

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel_test.h"
#include "text/format_internal.h"
#include "predict.h"

// Some rows pass formats the compiler rightly frowns upon.
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
#pragma GCC diagnostic ignored "-Wformat-zero-length"

namespace {

using testsupport::predict;

// Held in one place because the overflow test compares it twice: as the message itself, and
// wrapped in "PROBLEM: " and a newline as the console output. Both comparisons are exact, so a
// change of wording in the formatter must be repeated here to the letter.
const std::string kPrintfFailure =
    "stringPrintf(): result length prediction failed. Memory corrupted. Abort for safety. "
    "Possible cause: %f specified and printed representation of numeric value requires more "
    "then deflength = 18 bytes. Possible fix: use %g as format string.";

// The lengths of these two strings enter the expected numbers. In QuotedPair each string counts
// its length plus 2 for "%s", and the quotes, colon and space count 4: 10 + 27 + 4 = 41.
const char kEightBytes[] = "abcdefgh";
const char kTwentyFive[] = "0123456789012345678901234";

// One format with its arguments and the length predicted for it. The arguments differ in number
// and type from row to row, so they are bound inside a callable instead of being stored as data.
struct PredictCase {
  const char *id;
  // The predicted room, not the printed length: "%d" with INT_MIN prints 11 bytes but is given 20.
  // For some rows, such as "%.2f" with 1e30, the real text would be longer than this number.
  int expected;
  // Runs the prediction when the test body calls it, not while the table is being built, so its
  // console output falls inside the test that checks it.
  std::function<int()> run;
};
// GoogleTest finds this overload by argument-dependent lookup and shows the id in its output
// instead of a dump of the struct's bytes. It must stay in the same namespace as the struct.
void PrintTo(const PredictCase &c, std::ostream *os) { *os << c.id; }

// Plain bytes count 1, a doubled '%' 2; numeric conversions max(width,
// precision) + 18 + 1 for the letter + 1 for the '%'.
const std::vector<PredictCase> kPredictCases = {
    {"EmptyFormat", 0, [] { return predict(""); }},
    {"PlainText", 5, [] { return predict("hello"); }},
    {"IntAnyValue", 20, [] { return predict("%d", INT_MIN); }},
    {"AnnotationColumn", 30, [] { return predict("Annotation%d", 7); }},
    {"QuotedPair", 41, [] { return predict("'%s': %s", kEightBytes, kTwentyFive); }},
    {"DoubledPercent", 5, [] { return predict("100%%"); }},
    {"WidthAndPrecisionFloat", 25, [] { return predict("%5.2f", 3.14159); }},
    {"PrecisionFloatHugeValue", 22, [] { return predict("%.2f", 1e30); }},
    {"NullString", 8, [] { return predict("%s", static_cast<const char *>(nullptr)); }},
    {"StringPrecisionWins", 5, [] { return predict("%.3s", "abcdef"); }},
    {"StringWidthWins", 12, [] { return predict("%10s", "ab"); }},
    {"StringLengthWins", 9, [] { return predict("%3s", "abcdefg"); }},
    {"StringZeroPrecisionUsesLength", 8, [] { return predict("%.0s", "abcdef"); }},
    {"MinusFlagMakesWidthNegative", 4, [] { return predict("%-10s", "ab"); }},
    {"CharIgnoresWidth", 3, [] { return predict("%5c", 'x'); }},
    {"StarWidth", 50, [] { return predict("%*d", 30, 1); }},
    {"StarWidthAfterZeroFlag", 50, [] { return predict("%0*d", 30, 1); }},
    {"StarsAfterSignAndZeroFlags", 30, [] { return predict("%+0*.*d", 10, 2, 5); }},
    {"NegativeStarsNeverGoBelowTheAllowance", 20, [] { return predict("%*.*d", -40, -38, 5); }},
    {"StarPrecisionOfString", 22, [] { return predict("%5.*s", 20, "abc"); }},
    {"StarIsZeroForFloat", 20, [] { return predict("%.*f", 40, 1.0); }},
    {"TwoStarsString", 12, [] { return predict("%*.*s", 10, 3, "abcdef"); }},
    {"TwoStarsFloatUsePrecision", 24, [] { return predict("%*.*f", 30, 4, 2.5); }},
    {"StarsKeepArgumentsInStep", 27, [] { return predict("%.*f %s", 40, 2.5, "abcd"); }},
    {"LongLong", 20, [] { return predict("%lld", 1LL << 40); }},
    {"LongLongThenString", 26, [] { return predict("%lld %s", 1LL << 40, "abc"); }},
    {"LongDoubleThenString", 26, [] { return predict("%Lf %s", 2.5L, "abc"); }},
    {"SizeModifier", 20, [] { return predict("%zu", static_cast<size_t>(7)); }},
    {"CharModifierTwice", 20, [] { return predict("%hhd", 7); }},
    {"WindowsModifierReadAsWidth", 84, [] { return predict("%I64d", 7); }},
    {"ZeroFlagIsPartOfWidth", 25, [] { return predict("%05d", 7); }},
    {"Pointer", 20, [] { return predict("%p", static_cast<void *>(nullptr)); }},
};

// The parameter interface is added to the KernelTest fixture. TestWithParam would bring in a
// second ::testing::Test base.
class PredictTest : public KernelTest, public ::testing::WithParamInterface<PredictCase> {};

TEST_P(PredictTest, Allowance) {
  EXPECT_EQ(GetParam().run(), GetParam().expected);
  // A prediction must also be silent: a row that gave the right number along with a warning would
  // fail here.
  EXPECT_EQ(testsupport::errConsole(), "");
}

// The id becomes part of the test name, so ids must be unique within a table and made of letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(Formats, PredictTest, ::testing::ValuesIn(kPredictCases),
                         [](const auto &info) { return std::string(info.param.id); });

using FormatTest = KernelTest;

TEST_F(FormatTest, PositionalArgumentWarnsOnceAndGoesOn) {
  // The 1 before the '$' is counted like a width: 1 + 18 + 1 + 1 = 21.
  EXPECT_EQ(predict("%1$d", 5), 21);
  // The whole console text is compared, so a second copy of the warning would fail as surely as
  // none.
  EXPECT_EQ(testsupport::errConsole(),
            "WARNING: stringPrintf(): argument position manipulation not supported\n");
}

// A format that the predictor must refuse, with the complete message it gives. Where the message
// quotes the format, it quotes all of it, including the plain text before the faulty conversion,
// as in "ab%5".
struct RejectCase {
  const char *id;
  std::string message;
  std::function<void()> run;
};
void PrintTo(const RejectCase &c, std::ostream *os) { *os << c.id; }

// The rows that end inside a conversion pass no argument at all, so the predictor has to notice
// the end of the string before it fetches one.
const std::vector<RejectCase> kRejectCases = {
    {"TrailingWidth", "stringPrintf(): format string ends inside a conversion specification: ab%5",
     [] { predict("ab%5"); }},
    {"TrailingPercent", "stringPrintf(): format string ends inside a conversion specification: x%",
     [] { predict("x%"); }},
    {"TrailingLengthModifier",
     "stringPrintf(): format string ends inside a conversion specification: %ll",
     [] { predict("%ll"); }},
    {"TrailingFlagsAndDot",
     "stringPrintf(): format string ends inside a conversion specification: %-.",
     [] { predict("%-."); }},
    {"ThreeStars", "stringPrintf(): cannot handle format string %***d", [] { predict("%***d", 1, 2, 3); }},
    {"WideString", "stringPrintf(): wide character strings not handled", [] { predict("%S", L"x"); }},
    {"WideStringWithL", "stringPrintf(): wide character strings not handled", [] { predict("%ls", L"x"); }},
    {"WideChar", "stringPrintf(): wide characters not handled", [] { predict("%C", 65); }},
    {"WideCharWithL", "stringPrintf(): wide characters not handled", [] { predict("%lc", 65); }},
    {"HugeWidth", "stringPrintf(): predicted length too large for format string %99999999999d",
     [] { predict("%99999999999d", 1); }},
};

class RejectTest : public KernelTest, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(RejectTest, ReportedThroughDie) {
  // The callable is handed over unrun, because dieMessage has to be in place around the call to
  // catch the message.
  EXPECT_EQ(dieMessage(GetParam().run), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Formats, RejectTest, ::testing::ValuesIn(kRejectCases),
                         [](const auto &info) { return std::string(info.param.id); });

// The unfinished conversion is caught by stringPrintf before any write.
TEST_F(FormatTest, StringPrintfRejectsAnUnfinishedConversion) {
  Array *s = stringCreate(0);
  // A known text, so that any write made before the rejection would show in the checks below.
  stringCpy(s, "keep");
  EXPECT_EQ(dieMessage([&] { stringPrintf(s, "%5"); }),
            "stringPrintf(): format string ends inside a conversion specification: %5");
  EXPECT_STREQ(s->data, "keep");
  // The count includes the terminating NUL: four letters and one more.
  EXPECT_EQ(s->count, 5);
  uArrayDestroy(s);
}

struct PrintCase {
  const char *id;
  // Serves three checks: the returned length, the bytes in the Stringa, and the count, which is
  // one more than the length.
  std::string text;
  std::function<int(Array *)> run;
};
void PrintTo(const PrintCase &c, std::ostream *os) { *os << c.id; }

// FloatExactlyAtAllowance marks the inclusive limit. "%.2f" is allowed 2 + 18 + 2 = 22 bytes, and
// 1e18 prints 19 digits, a point and 2 decimals, which is exactly 22.
const std::vector<PrintCase> kPrintCases = {
    {"Empty", "", [](Array *s) { return stringPrintf(s, ""); }},
    {"PercentSign", "100%", [](Array *s) { return stringPrintf(s, "100%%"); }},
    {"Negative", "-42", [](Array *s) { return stringPrintf(s, "%d", -42); }},
    {"QuotedPair", "'abcdefgh': x", [](Array *s) { return stringPrintf(s, "'%s': %s", kEightBytes, "x"); }},
    {"NullString", "(null)", [](Array *s) { return stringPrintf(s, "%s", static_cast<const char *>(nullptr)); }},
    {"FloatWithinAllowance", "3.14", [](Array *s) { return stringPrintf(s, "%.2f", 3.14159); }},
    {"WidestInt", "-2147483648", [](Array *s) { return stringPrintf(s, "%d", INT_MIN); }},
    {"FloatExactlyAtAllowance", "1000000000000000000.00",
     [](Array *s) { return stringPrintf(s, "%.2f", 1e18); }},
    {"StarWidth", std::string(29, ' ') + "1", [](Array *s) { return stringPrintf(s, "%*d", 30, 1); }},
    {"StarWidthAfterZeroFlag", "00042", [](Array *s) { return stringPrintf(s, "%0*d", 5, 42); }},
};

class PrintTest : public KernelTest, public ::testing::WithParamInterface<PrintCase> {};

// The old text is replaced whatever its length.
TEST_P(PrintTest, ReplacesTheText) {
  Array *s = stringCreate(0);
  // These 48 bytes exceed the longest result in the table, the 30 of StarWidth, so a count left
  // over from the old text would be noticed.
  stringCpy(s, "a previous text that is longer than every result");
  EXPECT_EQ(GetParam().run(s), static_cast<int>(GetParam().text.size()));
  EXPECT_EQ(std::string(s->data), GetParam().text);
  EXPECT_EQ(s->count, static_cast<int>(GetParam().text.size()) + 1);
  uArrayDestroy(s);
}

INSTANTIATE_TEST_SUITE_P(Formats, PrintTest, ::testing::ValuesIn(kPrintCases),
                         [](const auto &info) { return std::string(info.param.id); });

// A call whose text outgrows its prediction. FloatOneByteOver is the nearest miss: 1e19 prints 23
// bytes where 22 are allowed. MinusWidth prints 10 against 4, and CharWidth 5 against 3.
struct OverflowCase {
  const char *id;
  std::function<void(Array *)> run;
};
void PrintTo(const OverflowCase &c, std::ostream *os) { *os << c.id; }

// Each result is longer than its allowance; nothing is written beyond it.
const std::vector<OverflowCase> kOverflowCases = {
    {"HugeFloat", [](Array *s) { stringPrintf(s, "%.2f", 1e30); }},
    {"FloatOneByteOver", [](Array *s) { stringPrintf(s, "%.2f", 1e19); }},
    {"MinusWidth", [](Array *s) { stringPrintf(s, "%-10s", "ab"); }},
    {"CharWidth", [](Array *s) { stringPrintf(s, "%5c", 'x'); }},
    {"StarPrecisionFloat", [](Array *s) { stringPrintf(s, "%.*f", 40, 1.0); }},
};

class OverflowTest : public KernelTest, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(OverflowTest, ReportedAndTheStringaStaysProper) {
  Array *s = stringCreate(0);
  stringCpy(s, "old");
  EXPECT_EQ(dieMessage([&] { GetParam().run(s); }), kPrintfFailure);
  EXPECT_EQ(testsupport::errConsole(), "PROBLEM: " + kPrintfFailure + "\n");
  // Only the terminator is left. The old text is lost here, unlike after a rejected format, where
  // it survives, and after a failed append, which restores it.
  EXPECT_EQ(s->count, 1);
  EXPECT_STREQ(s->data, "");
  uArrayDestroy(s);
}

INSTANTIATE_TEST_SUITE_P(Formats, OverflowTest, ::testing::ValuesIn(kOverflowCases),
                         [](const auto &info) { return std::string(info.param.id); });

// Room is made for exactly the prediction, its terminator and one byte more.
TEST_F(FormatTest, StringPrintfGrowsToPredictionPlusTwo) {
  // Starts with room for a single byte so that the call has to grow it. "%d" predicts 20, which
  // gives the capacity of 22 expected below.
  Array *s = stringCreate(1);
  EXPECT_EQ(stringPrintf(s, "%d", 5), 1);
  EXPECT_EQ(s->capacity, 22);
  EXPECT_EQ(s->count, 2);
  uArrayDestroy(s);
}

TEST_F(FormatTest, AppendfAppendsAndReturnsTheBytesAdded) {
  Array *s = stringCreate(0);
  stringCpy(s, "ab");
  EXPECT_EQ(stringAppendf(s, "%d", 7), 1);
  EXPECT_STREQ(s->data, "ab7");
  // An append starts on the old terminator, so the count rises by just the bytes added: 3 becomes
  // 4, and later 4 + 5 gives 9.
  EXPECT_EQ(s->count, 4);
  // An empty format is a valid append of nothing: it returns 0 and leaves the terminator counted
  // once.
  EXPECT_EQ(stringAppendf(s, ""), 0);
  EXPECT_EQ(s->count, 4);
  EXPECT_EQ(stringAppendf(s, "-%s-%d", "x", 10), 5);
  EXPECT_STREQ(s->data, "ab7-x-10");
  EXPECT_EQ(s->count, 9);
  uArrayDestroy(s);
}

TEST_F(FormatTest, AppendfFailureLeavesTheOldText) {
  Array *s = stringCreate(0);
  stringCpy(s, "ab");
  EXPECT_EQ(dieMessage([&] { stringAppendf(s, "%.2f", 1e30); }), "stringAppendf(): oops");
  // The text and its count must both be as they were before the call, although the formatted
  // output starts where the old terminator stood.
  EXPECT_STREQ(s->data, "ab");
  EXPECT_EQ(s->count, 3);
  // Negative star arguments print 40 bytes on a prediction of 20: reported,
  // and nothing is written beyond the storage (a negative prediction once
  // handed the formatter a huge size behind a text this long).
  const std::string text(30, 'a');
  stringCpy(s, text.c_str());
  // A negative star width means left-justified in 40 columns and a negative precision counts as
  // none given, so the output is "5" followed by 39 spaces.
  EXPECT_EQ(dieMessage([&] { stringAppendf(s, "%*.*d", -40, -38, 5); }), "stringAppendf(): oops");
  EXPECT_EQ(std::string(s->data), text);
  uArrayDestroy(s);
}

// An Array of bytes that never held an element counts as the empty text.
TEST_F(FormatTest, AppendfOnAnArrayWithoutElements) {
  // With a count of 0 there is no terminator to step back over. The append must start at the first
  // byte, and the count then becomes 3 + 1.
  Array *s = uArrayCreate(4, 1);
  EXPECT_EQ(stringAppendf(s, "%s", "xyz"), 3);
  EXPECT_STREQ(s->data, "xyz");
  EXPECT_EQ(s->count, 4);
  uArrayDestroy(s);
}

TEST_F(FormatTest, PrintBufReusesOneBuffer) {
  const char *first = stringPrintBuf("%s=%d", "a", 1);
  rebaseCounters();  // the buffer lives for the process
  EXPECT_STREQ(first, "a=1");
  const char *second = stringPrintBuf("'%s': %s", "file", "gone");
  // Compares addresses, not text. The second call needs less room than the first (16 predicted
  // against 24), and its result appears through the first pointer as well, so a caller who wants
  // to keep a result must copy it before the next call.
  EXPECT_EQ(second, first);
  EXPECT_STREQ(first, "'file': gone");
  EXPECT_EQ(dieMessage([] { stringPrintBuf("%.2f", 1e30); }), "stringPrintBuf(): oops");
  // A failed call must leave the shared buffer usable for the next one.
  EXPECT_STREQ(stringPrintBuf("%d", 3), "3");
}

}  // namespace
