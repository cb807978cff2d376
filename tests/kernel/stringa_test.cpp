// Stringa: creating, filling, lengthening, shortening and repairing, with
// the count always one more than the text length.

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel_test.h"

namespace {

// Builds small Arrays, changes them with one string routine at a time and compares text and count
// through holds. makeString supplies proper strings; rawBytes supplies arrays without a
// terminator, which drive the error reports and stringTerminate. The tests own their Arrays and
// free them by hand with uArrayDestroy. The stringCut tests have a fixture of their own, because
// the buffer behind that routine outlives a single test and would upset the leak counters.
Array *makeString(const char *text) {
  Array *s = stringCreate(0);
  stringCpy(s, text);
  return s;
}

// An Array of bytes filled without a terminator.
Array *rawBytes(const char *bytes) {
  Array *a = uArrayCreate(1, 1);
  // Asking uArray for the element at count extends the array by one. The address is fetched anew
  // for each byte, because growth can move the storage.
  for (const char *p = bytes; *p != '\0'; p++) *static_cast<char *>(uArray(a, a->count)) = *p;
  return a;
}

// Text and count agree: the Stringa invariant.
::testing::AssertionResult holds(const Array *s, const std::string &text) {
  // Comes first, because the comparison below reads count bytes from data.
  if (s->count != static_cast<int>(text.size()) + 1)
    return ::testing::AssertionFailure() << "count " << s->count << " for '" << text << "'";
  // Compares by count and not up to the first NUL, so the terminator must be the last counted byte
  // and an early one is noticed.
  if (std::string(s->data, static_cast<size_t>(s->count)) != text + std::string(1, '\0'))
    return ::testing::AssertionFailure() << "text '" << s->data << "' instead of '" << text << "'";
  return ::testing::AssertionSuccess();
}

using StringaTest = KernelTest;

TEST_F(StringaTest, CreateAndAppend) {
  Array *s = stringCreate(0);
  // Even size 0 gets room for the terminator, which is already in place and counted.
  EXPECT_EQ(s->capacity, 1);
  EXPECT_TRUE(holds(s, ""));
  stringCat(s, "abc");
  EXPECT_TRUE(holds(s, "abc"));
  stringCat(s, "");
  EXPECT_TRUE(holds(s, "abc"));
  // INT_MIN has no positive counterpart in an int, so a conversion that merely flips the sign
  // would fail here.
  stringCatInt(s, INT_MIN);
  EXPECT_TRUE(holds(s, "abc-2147483648"));
  stringCatChar(s, 'x');
  EXPECT_TRUE(holds(s, "abc-2147483648x"));
  stringClear(s);
  EXPECT_TRUE(holds(s, ""));
  // Clearing keeps the storage: "abc-2147483648x" had taken 15 bytes and a terminator, 16 in all.
  EXPECT_GE(s->capacity, 16);
  stringCpy(s, "replaced");
  EXPECT_TRUE(holds(s, "replaced"));
  stringCpy(s, "");
  EXPECT_TRUE(holds(s, ""));
  uArrayDestroy(s);
}

TEST_F(StringaTest, CatCharOnAnArrayWithoutElements) {
  Array *s = uArrayCreate(1, 1);
  // With count 0 there is no terminator to move, so both the character and a terminator are
  // written and count becomes 2. stringCat reports an error for such an array.
  stringCatChar(s, 'x');
  EXPECT_TRUE(holds(s, "x"));
  uArrayDestroy(s);
}

TEST_F(StringaTest, BoundedAppendTable) {
  struct Case {
    const char *start;
    const char *t;
    // An upper limit, not an exact length: 99 appends the 5 bytes of "hello", while 0 and negative
    // values append nothing.
    int n;
    std::string result;
  };
  const Case cases[] = {
      {"", "hello", 2, "he"},         {"x", "hello", 5, "xhello"}, {"x", "hello", 99, "xhello"},
      {"x", "hello", 0, "x"},         {"x", "hello", -3, "x"},     {"", "", 4, ""},
  };
  for (const Case &c : cases) {
    Array *s = makeString(c.start);
    stringNCat(s, c.t, c.n);
    EXPECT_TRUE(holds(s, c.result)) << c.t << " n=" << c.n;
    // Works on the s just filled, so the old text has to go. For n <= 0 the result is empty and
    // not the previous text.
    stringNCpy(s, c.t, c.n);
    EXPECT_TRUE(holds(s, c.n > 0 ? std::string(c.t).substr(0, static_cast<size_t>(c.n)) : ""));
    uArrayDestroy(s);
  }
}

// t needs no terminator within its first n bytes.
TEST_F(StringaTest, BoundedAppendReadsAtMostNBytes) {
  // Allocated at exactly 3 bytes, so that reading a fourth would leave the block and a memory
  // checker could notice.
  char *unterminated = static_cast<char *>(malloc(3));
  memcpy(unterminated, "xyz", 3);
  Array *s = makeString("a");
  stringNCat(s, unterminated, 3);
  EXPECT_TRUE(holds(s, "axyz"));
  uArrayDestroy(s);
  free(unterminated);
}

TEST_F(StringaTest, AppendToAnUnterminatedArrayIsReported) {
  Array *a = rawBytes("ab");
  // The reported i is count - 1, the index where the terminator should be: 1 for the two raw
  // bytes, -1 for an array without elements.
  EXPECT_EQ(dieMessage([&] { stringCat(a, "x"); }), "stringCat: s1 is not null-terminated (i=1)");
  EXPECT_EQ(dieMessage([&] { stringNCat(a, "x", 1); }),
            "stringNCat: s1 is not null-terminated (i=1)");
  stringNCat(a, "x", 0);  // n <= 0 checks nothing
  EXPECT_EQ(a->count, 2);
  Array *empty = uArrayCreate(4, 1);
  EXPECT_EQ(dieMessage([&] { stringCat(empty, "x"); }),
            "stringCat: s1 is not null-terminated (i=-1)");
  // The refused append must not have extended the array.
  EXPECT_EQ(empty->count, 0);
  uArrayDestroy(a);
  uArrayDestroy(empty);
}

TEST_F(StringaTest, InsertTable) {
  struct Case {
    const char *t;
    // Valid from 0 to the text length, where 3 appends to "abc". With an empty t nothing is
    // inserted and pos does not matter, so -5 and 99 pass.
    int pos;
    std::string result;
  };
  const Case cases[] = {
      {"XY", 0, "XYabc"}, {"XY", 1, "aXYbc"}, {"XY", 3, "abcXY"}, {"Q", 2, "abQc"},
      {"", 0, "abc"},     {"", -5, "abc"},    {"", 99, "abc"},
  };
  for (const Case &c : cases) {
    Array *s = makeString("abc");
    stringInsert(s, c.pos, c.t);
    EXPECT_TRUE(holds(s, c.result)) << c.t << " at " << c.pos;
    uArrayDestroy(s);
  }
}

TEST_F(StringaTest, InsertOutsideTheTextIsReported) {
  Array *s = makeString("abc");
  // The numbers fit k = count - pos, the bytes to be moved up including the terminator. "abc" has
  // count 4, so pos 4 gives 0 and pos -1 gives 5; valid values run from 1 to count.
  EXPECT_EQ(dieMessage([&] { stringInsert(s, 4, "XY"); }), "stringInsert: k=0");
  EXPECT_EQ(dieMessage([&] { stringInsert(s, 5, "XY"); }), "stringInsert: k=-1");
  EXPECT_EQ(dieMessage([&] { stringInsert(s, -1, "XY"); }), "stringInsert: k=5");
  EXPECT_TRUE(holds(s, "abc"));
  uArrayDestroy(s);
}

class StringaCutTest : public KernelTest {
 protected:
  // The cut buffer lives for the process: make sure it exists before the
  // counters are taken.
  void SetUp() override {
    KernelTest::SetUp();
    Array *s = makeString("ab");
    stringCut(s, 0, 1);
    uArrayDestroy(s);
    // Has to come last: s is gone by now and the cut buffer remains, so the new baseline includes
    // it. Otherwise the first cut of the process would look like a leak.
    rebaseCounters();
  }
};

TEST_F(StringaCutTest, CutTable) {
  struct Case {
    // A negative pos is taken as 0 with len unchanged, so {-3, 2} cuts "ab". A len that is
    // negative or too large cuts to the end. From the text length on, pos gives null, whereas len
    // 0 gives an empty string.
    int pos, len;
    const char *cut;  // null: nothing cut
    std::string left;
  };
  const Case cases[] = {
      {2, 3, "cde", "abf"},    {2, -1, "cdef", "ab"}, {2, 100, "cdef", "ab"}, {2, 4, "cdef", "ab"},
      {5, 1, "f", "abcde"},    {0, 6, "abcdef", ""},  {2, 0, "", "abcdef"},   {6, 1, nullptr, "abcdef"},
      {9, 1, nullptr, "abcdef"}, {-3, 2, "ab", "cdef"},
  };
  for (const Case &c : cases) {
    Array *s = makeString("abcdef");
    const char *cut = stringCut(s, c.pos, c.len);
    if (c.cut == nullptr)
      EXPECT_EQ(cut, nullptr) << c.pos;
    else
      EXPECT_STREQ(cut, c.cut) << c.pos << "," << c.len;
    EXPECT_TRUE(holds(s, c.left)) << c.pos << "," << c.len;
    uArrayDestroy(s);
  }
}

TEST_F(StringaCutTest, OneBufferForAllCuts) {
  Array *s = makeString("abcdef");
  const char *first = stringCut(s, 0, 2);
  EXPECT_STREQ(first, "ab");
  const char *second = stringCut(s, 1, 3);
  // The result is valid until the next cut. Taking 3 bytes at 1 from the remaining "cdef" makes
  // first read "def", so a caller must copy what it wants to keep.
  EXPECT_EQ(second, first);
  EXPECT_STREQ(first, "def");
  EXPECT_TRUE(holds(s, "c"));
  uArrayDestroy(s);
}

TEST_F(StringaCutTest, ImproperStringaIsReported) {
  Array *raw = rawBytes("ab");
  Array *empty = uArrayCreate(2, 1);
  EXPECT_EQ(dieMessage([&] { stringCut(raw, 0, 1); }), "stringCut: not a proper Stringa");
  EXPECT_EQ(dieMessage([&] { stringCut(empty, 0, 1); }), "stringCut: not a proper Stringa");
  uArrayDestroy(raw);
  uArrayDestroy(empty);
}

TEST_F(StringaTest, ChopTable) {
  struct Case {
    // Counts characters from the end: 5 leaves "a" of "abcdef". The values 6 and 7 are the text
    // length and the count, where an error by one would show; 0 and below change nothing.
    int n;
    std::string left;
  };
  const Case cases[] = {{2, "abcd"}, {5, "a"}, {6, ""}, {7, ""}, {100, ""}, {0, "abcdef"}, {-1, "abcdef"}};
  for (const Case &c : cases) {
    Array *s = makeString("abcdef");
    stringChop(s, c.n);
    EXPECT_TRUE(holds(s, c.left)) << c.n;
    uArrayDestroy(s);
  }
}

TEST_F(StringaTest, TerminateAnArrayOfBytes) {
  Array *a = rawBytes("ab");
  // Appends the missing NUL and takes count from 2 to 3. A second call is refused, so a terminator
  // is not counted twice.
  stringTerminate(a);
  EXPECT_TRUE(holds(a, "ab"));
  EXPECT_EQ(dieMessage([&] { stringTerminate(a); }), "stringTerminate: already terminated");
  EXPECT_EQ(dieMessage([] { stringTerminate(nullptr); }), "stringTerminate: null input");
  Array *empty = uArrayCreate(1, 1);
  stringTerminate(empty);
  EXPECT_TRUE(holds(empty, ""));
  uArrayDestroy(a);
  uArrayDestroy(empty);
}

TEST_F(StringaTest, TerminateAtAnIndexOrPointer) {
  struct Case {
    // The new text length, from 0 up to the present one; 6 puts the terminator where it already
    // is.
    int i;
    std::string left;
  };
  const Case cases[] = {{3, "abc"}, {0, ""}, {6, "abcdef"}};
  for (const Case &c : cases) {
    Array *s = makeString("abcdef");
    stringTerminateI(s, c.i);
    EXPECT_TRUE(holds(s, c.left)) << c.i;
    // The index form has just shortened s, so the text is restored before the pointer form is
    // tried.
    stringCpy(s, "abcdef");
    stringTerminateP(s, s->data + c.i);
    EXPECT_TRUE(holds(s, c.left)) << c.i;
    uArrayDestroy(s);
  }
  Array *s = makeString("abcdef");
  // 7 is the count of "abcdef", the first index outside the array.
  EXPECT_EQ(dieMessage([&] { stringTerminateI(s, 7); }), "stringTerminateI: s='abcdef', i=7");
  EXPECT_EQ(dieMessage([&] { stringTerminateI(s, -1); }), "stringTerminateI: s='abcdef', i=-1");
  // The pointer is turned into an index, and the report names the index form.
  EXPECT_EQ(dieMessage([&] { stringTerminateP(s, s->data + 7); }),
            "stringTerminateI: s='abcdef', i=7");
  EXPECT_TRUE(holds(s, "abcdef"));
  uArrayDestroy(s);
}

TEST_F(StringaTest, AdjustRepairsTheCount) {
  Array *s = makeString("hello");
  // Three bytes include the NUL, so the text is 2 long while count still says 6, which
  // stringAdjust must bring down to 3.
  memcpy(s->data, "xy", 3);
  stringAdjust(s);
  EXPECT_TRUE(holds(s, "xy"));
  stringAdjust(s);  // already right
  EXPECT_TRUE(holds(s, "xy"));
  Array *raw = uArrayCreate(4, 1);
  stringAdjust(raw);
  EXPECT_TRUE(holds(raw, ""));
  EXPECT_EQ(dieMessage([] { stringAdjust(nullptr); }), "stringAdjust: null");
  Array *shortCount = makeString("hello");
  // Now the terminator at index 5 lies beyond the counted bytes. stringAdjust refuses to extend
  // the count over text the array does not know about, and reports lengths without the terminator:
  // 5 against 2.
  shortCount->count = 3;
  EXPECT_EQ(dieMessage([&] { stringAdjust(shortCount); }),
            "stringAdjust: memory allocation error? actual string length is 5, but array knows "
            "only about 2 chars");
  uArrayDestroy(s);
  uArrayDestroy(raw);
  uArrayDestroy(shortCount);
}

// Growth moves the storage; the text survives it intact.
TEST_F(StringaTest, LongAppendsKeepTheInvariant) {
  // Starts small, so that the appends force repeated growth. Every seventh round also calls
  // stringCat, which relies on the terminator stringCatChar left.
  Array *s = stringCreate(1);
  std::string expected;
  for (int i = 0; i < 2000; i++) {
    stringCatChar(s, static_cast<char>('a' + i % 26));
    expected += static_cast<char>('a' + i % 26);
    if (i % 7 == 0) {
      stringCat(s, "--");
      expected += "--";
    }
  }
  EXPECT_TRUE(holds(s, expected));
  uArrayDestroy(s);
}

}  // namespace
