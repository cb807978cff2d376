// Failed allocation: every operation that allocates is run again and again
// with its first, second, third ... allocation failing (through the seam in
// diagnostics/allocseam.h), until a run needs no more allocations than the
// ones that succeeded.  Each failure must end in die with the reporting
// family's message, leave the counters as the counting convention says (a
// failed counted allocation keeps its raise of qlx_allocCnt, nothing else
// stays), leave the objects it worked on intact, and leave the process-wide
// buffers usable: the next run with one allocation more must go through
// them.  Under AddressSanitizer the same runs show any double free or leak.

#include <unistd.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "diagnostics/allocseam.h"
#include "kernel_test.h"
#include "text/numconv.h"

namespace {

// Matched with regex_match against the whole message, so each pattern must cover it from start to
// end and escape its brackets and dots.
const char kArrayFailed[] = "array: malloc/realloc/calloc failed\\.";
const char kMallocsFailed[] = "qlx_mallocs\\([0-9]+\\)";
const char kStrdupsFailed[] = "qlx_strdups\\(\\[[0-9]+ bytes\\]\\) failed\\.";

// One run of a case: the case builds what it needs, calls attempt() with
// the operation under test, checks the outcome and releases everything.
class Attempt {
 public:
  // failAt counts from 1; 0 lets every allocation through, as the warm-up run does.
  explicit Attempt(int failAt) : failAt_(failAt) {}
  // Runs op with the failAt-th allocation failing; true when op returned.
  bool attempt(const std::function<void()> &op) {
    // Lets the test notice a body that left before it reached its operation.
    attempted_ = true;
    norvelio::failAllocation(failAt_);
    bool returned = true;
    try {
      // As inside a routine, where die keeps its cause for the boundary.
      norvelio::AbandonScope scope;
      op();
    } catch (const norvelio::Abandoned &e) {
      // Message and cause are copied out because the exception is gone once this handler ends.
      returned = false;
      message_ = e.what();
      cause_ = e.cause();
    }
    // The count is read before the seam is disarmed. Disarming has to happen here, so that the
    // checks and the cleanup that follow in the body can allocate freely.
    seen_ = norvelio::allocationsSeen();
    norvelio::failAllocation(0);
    returned_ = returned;
    return returned;
  }
  bool attempted() const { return attempted_; }
  bool returned() const { return returned_; }
  int seen() const { return seen_; }
  const std::string &message() const { return message_; }
  norvelio::AbandonCause cause() const { return cause_; }

 private:
  int failAt_;
  bool attempted_ = false, returned_ = false;
  int seen_ = 0;
  std::string message_;
  norvelio::AbandonCause cause_ = norvelio::AbandonCause::kOther;
};

// The body is run once for the warm-up and once per failing allocation, so it must set up and
// release everything itself each time.
struct FailCase {
  const char *id;
  std::vector<std::string> messages;  // patterns, one of which die must match
  std::function<void(Attempt &)> body;
};
// Makes GoogleTest print a case by its id instead of by its raw bytes.
void PrintTo(const FailCase &c, std::ostream *os) { *os << c.id; }

Array *intArray(std::initializer_list<int> values) {
  Array *a = uArrayCreate(static_cast<int>(values.size()), sizeof(int));
  // Asking for the element just past the end extends the Array by one, which makes this an append.
  for (int v : values) *static_cast<int *>(uArray(a, a->count)) = v;
  return a;
}

std::vector<int> ints(const Array *a) {
  const int *p = reinterpret_cast<const int *>(a->data);
  return std::vector<int>(p, p + a->count);
}

std::vector<std::string> texts(const Array *t) {
  std::vector<std::string> v;
  for (int i = 0; i < t->count; i++) {
    const char *s = reinterpret_cast<char **>(t->data)[i];
    v.emplace_back(s != nullptr ? s : "<null>");
  }
  return v;
}

// Builds the elements the way textDestroyFunc releases them: each copy is counted by hand, because
// qlx_strdups leaves the counter to its caller. A null element is stored as it is and not counted.
Array *textArray(std::initializer_list<const char *> values) {
  Array *t = uArrayCreate(static_cast<int>(values.size()), sizeof(char *));
  for (const char *v : values) {
    char *copy = nullptr;
    if (v != nullptr) {
      qlx_allocCnt++;
      copy = qlx_strdups(v);
    }
    *static_cast<char **>(uArray(t, t->count)) = copy;
  }
  return t;
}

// A proper text's count includes the terminating NUL: "abc" has count 4.
void expectProperStringa(const Array *s, const std::string &text) {
  EXPECT_EQ(s->count, static_cast<int>(text.size()) + 1);
  EXPECT_EQ(std::string(s->data), text);
}

std::string manyWords(int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += (i ? " w" : "w") + std::to_string(i);
  return s;
}

// Far beyond the small sizes the cases create their strings with, so storing it has to allocate.
const std::string kLong(600, 'x');

// The process-wide buffers only grow: each call gives a text longer than
// all before, so that every run has to grow them again.
std::string growingText() {
  // Static and shared by all cases that call this, so the lengths rise across cases as well as
  // runs: 500 words on the first call, then 900, then 1300.
  static int words = 100;
  words += 400;
  return manyWords(words);
}

// In each case only the operation under test runs inside attempt(); setup and checks stay outside,
// where no allocation is made to fail. Results start as null, so that after a failure the release
// at the end gets null and not a wild pointer.
const std::vector<FailCase> kCases = {
    {"ArrayCreate", {kArrayFailed}, [](Attempt &r) {
       Array *a = nullptr;
       if (r.attempt([&] { a = uArrayCreate(4, 8); })) EXPECT_EQ(a->capacity, 4);
       uArrayDestroy(a);
     }},
    {"ArrayGrowthCommitsNothingUntilItSucceeded", {kArrayFailed}, [](Attempt &r) {
       Array *a = intArray({1, 2});
       // Index 100 lies far past the capacity of 2, so the Array must grow; the count then becomes
       // index + 1, that is 101.
       if (r.attempt([&] { *static_cast<int *>(uArray(a, 100)) = 7; })) {
         EXPECT_EQ(a->count, 101);
         EXPECT_EQ(*static_cast<int *>(uArrCheck(a, 100)), 7);
       } else {
         // Capacity and count must be raised only after the new block is there; raised earlier,
         // the Array would claim room it does not have.
         EXPECT_EQ(a->capacity, 2);
         EXPECT_EQ(ints(a), (std::vector<int>{1, 2}));
       }
       *static_cast<int *>(uArray(a, a->count)) = 3;  // still usable
       uArrayDestroy(a);
     }},
    {"ArrayCopy", {kArrayFailed}, [](Attempt &r) {
       Array *a = intArray({4, 5, 6});
       Array *copy = nullptr;
       if (r.attempt([&] { copy = arrayCopy(a); })) EXPECT_EQ(ints(copy), ints(a));
       uArrayDestroy(copy);
       uArrayDestroy(a);
     }},
    {"ArrayMerge", {kArrayFailed}, [](Attempt &r) {
       // Both inputs are already in arrayIntcmp's order, and the merged Array must be too.
       Array *a = intArray({1, 3}), *b = intArray({2});
       Array *merged = nullptr;
       if (r.attempt([&] { merged = arrayMerge(a, b, arrayIntcmp); }))
         EXPECT_EQ(ints(merged), (std::vector<int>{1, 2, 3}));
       uArrayDestroy(merged);
       uArrayDestroy(a);
       uArrayDestroy(b);
     }},
    {"StringCatKeepsTheText", {kArrayFailed}, [](Attempt &r) {
       // "abc" and its NUL fill the 4 bytes exactly, so the appended text cannot fit without
       // growth.
       Array *s = stringCreate(4);
       stringCpy(s, "abc");
       if (r.attempt([&] { stringCat(s, kLong.c_str()); }))
         expectProperStringa(s, "abc" + kLong);
       else
         expectProperStringa(s, "abc");
       uArrayDestroy(s);
     }},
    {"StringPrintfKeepsTheText", {kArrayFailed}, [](Attempt &r) {
       Array *s = stringCreate(4);
       stringCpy(s, "old");
       if (r.attempt([&] { stringPrintf(s, "%s-%d", kLong.c_str(), 5); }))
         expectProperStringa(s, kLong + "-5");
       else
         expectProperStringa(s, "old");
       uArrayDestroy(s);
     }},
    {"PrintBufferStaysUsable", {kArrayFailed}, [](Attempt &r) {
       const std::string longer = growingText();
       const char *text = nullptr;
       if (r.attempt([&] { text = stringPrintBuf("%s", longer.c_str()); }))
         EXPECT_EQ(std::string(text), longer);
       // A short text after the failed growth shows that the shared buffer still holds together.
       EXPECT_STREQ(stringPrintBuf("%d", 12), "12");
     }},
    {"CutBufferStaysUsable", {kArrayFailed}, [](Attempt &r) {
       const std::string longer = growingText();
       Array *s = stringCreate(4);
       stringCpy(s, ("ab" + longer).c_str());
       const char *cut = nullptr;
       // A length of -1 cuts to the end: the part from position 2 is returned and "ab" stays. The
       // buffer must grow before the string is shortened, or a failure would lose the text.
       if (r.attempt([&] { cut = stringCut(s, 2, -1); })) {
         EXPECT_EQ(std::string(cut), longer);
         expectProperStringa(s, "ab");
       } else {
         expectProperStringa(s, "ab" + longer);
       }
       stringCpy(s, "xyz");
       EXPECT_STREQ(stringCut(s, 1, 1), "y");
       uArrayDestroy(s);
     }},
    {"TextClone", {kArrayFailed, kStrdupsFailed}, [](Attempt &r) {
       // The null in the middle must be carried over as null. When the copy of "y" fails, the copy
       // of "x" already made has to be given back, which the counters show.
       Array *t = textArray({"x", nullptr, "y"});
       Array *copy = nullptr;
       if (r.attempt([&] { copy = textClone(t); }))
         EXPECT_EQ(texts(copy), (std::vector<std::string>{"x", "<null>", "y"}));
       textDestroyFunc(copy);
       textDestroyFunc(t);
     }},
    {"TextFill", {kArrayFailed, kMallocsFailed}, [](Attempt &r) {
       Array *lines = nullptr;
       // "the quick" and "brown fox" are exactly 9 wide and fit; "jumps over" would be 10 and is
       // broken in two.
       if (r.attempt([&] { lines = textFillG(9, 0, "the quick brown fox jumps over", nullptr); }))
         EXPECT_EQ(texts(lines), (std::vector<std::string>{"the quick", "brown fox", "jumps", "over"}));
       textDestroyFunc(lines);
     }},
    {"Strtok", {kArrayFailed, kMallocsFailed, kStrdupsFailed}, [](Attempt &r) {
       const std::string text = manyWords(12);
       Array *t = nullptr;
       if (r.attempt([&] { t = textStrtokP(text.c_str(), " "); })) {
         EXPECT_EQ(t->count, 12);
         EXPECT_EQ(texts(t).back(), "w11");
       }
       textDestroyFunc(t);
     }},
    {"Fieldtok", {kArrayFailed, kMallocsFailed, kStrdupsFailed}, [](Attempt &r) {
       std::string text = "a,,b,c,d,e,f,g,h,i,j,k,";
       Array *t = nullptr;
       // Twelve commas make 13 fields, the empty second and the empty last included.
       if (r.attempt([&] { t = textFieldtok(&text[0], ","); })) EXPECT_EQ(t->count, 13);
       textDestroyFunc(t);
     }},
    {"WordIter", {kMallocsFailed}, [](Attempt &r) {
       char text[] = "a b";
       WordIter *it = nullptr;
       if (r.attempt([&] { it = wordIterCreate(text, " ", 1); })) {
         // The length argument may be null when the caller does not want it.
         EXPECT_STREQ(wordNextG(it, nullptr), "a");
         wordIterDestroy_func(it);
       }
     }},
    {"ColonDissect", {kArrayFailed}, [](Attempt &r) {
       // Both strings start too small for what they receive, so the failure can strike at the name
       // or at the value.
       Array *s1 = stringCreate(1), *s2 = stringCreate(1);
       const std::string text = "name:" + kLong;
       if (r.attempt([&] { EXPECT_EQ(colonDissect(text.c_str(), s1, s2), 1); })) {
         expectProperStringa(s1, "name");
         expectProperStringa(s2, kLong);
       }
       uArrayDestroy(s1);
       uArrayDestroy(s2);
     }},
    {"StrReplaceKeepsTheOldText", {kStrdupsFailed}, [](Attempt &r) {
       char *slot = nullptr;
       strReplace(&slot, "old");
       // The copy must succeed before the old text is freed; in the other order a failure would
       // leave slot without a valid text.
       if (r.attempt([&] { strReplace(&slot, "new"); }))
         EXPECT_STREQ(slot, "new");
       else
         EXPECT_STREQ(slot, "old");
       // Replacing by null frees the text and brings the counter back.
       strReplace(&slot, nullptr);
     }},
    {"UniqKeepOrder", {kArrayFailed}, [](Attempt &r) {
       Array *t = textArray({"b", "a", "b", "c", "a"});
       // The Array is changed in place and first occurrences keep their order; on failure all five
       // elements must still be there.
       if (r.attempt([&] { textUniqKeepOrder(t); }))
         EXPECT_EQ(texts(t), (std::vector<std::string>{"b", "a", "c"}));
       else
         EXPECT_EQ(texts(t), (std::vector<std::string>{"b", "a", "b", "c", "a"}));
       textDestroyFunc(t);
     }},
    {"WordGetterBuffers",
     {kMallocsFailed, "wordGet: realloc of the word buffers to [0-9]+ bytes failed"},
     [](Attempt &r) {
       const std::string line = growingText();
       std::string joined;
       bool returned = r.attempt([&] {
         wordSet(line.c_str(), " ");
         for (char *w = wordGet(); w != nullptr; w = wordGet()) joined += w;
       });
       // Separators come out as tokens too, so the tokens joined give back the whole line.
       if (returned) EXPECT_EQ(joined, line);
       // The buffers keep working whatever happened.
       wordSet("a b", " ");
       // wordGetF passes over the blank token between the words: "a", then "b", then null.
       EXPECT_STREQ(wordGetF(), "a");
       EXPECT_STREQ(wordGetF(), "b");
       EXPECT_EQ(wordGetF(), nullptr);
     }},
    {"WarnAdd", {"warnAdd: out of memory"}, [](Attempt &r) {
       // The warnings are process-wide, so each run empties them first and again at its end.
       warnReset();
       if (r.attempt([&] { warnAdd("name", "message"); }))
         EXPECT_EQ(warnCount(nullptr, nullptr), 1);
       else
         EXPECT_EQ(warnCount(nullptr, nullptr), 0);
       EXPECT_EQ(std::string(warnReport()), r.returned() ? "name\tmessage\n" : "");
       warnReset();
     }},
    {"WarnReportKeepsTheLastReport", {"warnReport: out of memory"}, [](Attempt &r) {
       warnReset();
       warnAdd("a", "one");
       // This pointer is read again only if the next report fails, when the old report must still
       // stand. After a success it may no longer be valid.
       const char *before = warnReport();
       warnAdd("b", "two");
       const char *report = nullptr;
       if (r.attempt([&] { report = warnReport(); }))
         EXPECT_STREQ(report, "a\tone\nb\ttwo\n");
       else
         EXPECT_STREQ(before, "a\tone\n");
       // The second warning was added before the failure, so a repeated call must report both.
       EXPECT_STREQ(warnReport(), "a\tone\nb\ttwo\n");
       warnReset();
     }},
    {"LineStreamOverBuffer", {kMallocsFailed}, [](Attempt &r) {
       char text[] = "a\nb\n";
       LineStream *ls = nullptr;
       std::string lines;
       bool returned = r.attempt([&] {
         ls = ls_createFromBuffer(text);
         // Creation and reading are both under test: a failure in the first leaves ls null, a
         // later one leaves a stream that the release below must free.
         for (char *line = ls_nextLine(ls); line != nullptr; line = ls_nextLine(ls)) lines += line;
       });
       if (returned) EXPECT_EQ(lines, "ab");
       ls_destroy_func(ls);
     }},
    {"LineStreamOverFile", {kMallocsFailed, "getLine: realloc"}, [](Attempt &r) {
       char name[] = "/tmp/norvelio-allocfail-XXXXXX";
       int fd = mkstemp(name);
       // An ASSERT here leaves only the body, not the test; the test then stops because
       // attempted() is false.
       ASSERT_GE(fd, 0);
       // The line of 3000 characters is there to make the line buffer grow, and the last line has
       // no newline but must still be delivered.
       const std::string text = "short\n" + std::string(3000, 'y') + "\nlast";
       ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
       close(fd);
       LineStream *ls = nullptr;
       std::vector<std::string> lines;
       bool returned = r.attempt([&] {
         ls = ls_createFromFile(name);
         for (char *line = ls_nextLine(ls); line != nullptr; line = ls_nextLine(ls))
           lines.emplace_back(line);
       });
       if (returned)
         EXPECT_EQ(lines, (std::vector<std::string>{"short", std::string(3000, 'y'), "last"}));
       ls_destroy_func(ls);
       unlink(name);
     }},
    {"FailedOpenWarning", {kMallocsFailed, "warnAdd: out of memory"}, [](Attempt &r) {
       warnReset();
       // A marker that is not null, so that the null expected below must come from the call. It is
       // never used as a stream.
       LineStream *ls = reinterpret_cast<LineStream *>(1);
       if (r.attempt([&] { ls = ls_createFromFile("/nonexistent/norvelio"); }))
         EXPECT_EQ(ls, nullptr);
       // The failed open leaves one warning; when an allocation fails on the way, no half-made
       // warning may remain.
       EXPECT_EQ(warnCount(nullptr, nullptr), r.returned() ? 1 : 0);
       warnReset();
     }},
};

class AllocFailTest : public KernelTest, public ::testing::WithParamInterface<FailCase> {};

// Raises failAt until the operation returns. One that makes three allocations fails in runs 1 to 3
// and returns in run 4, where the seam has seen 3 allocations, fewer than failAt.
TEST_P(AllocFailTest, EveryAllocationFailsCleanly) {
  const FailCase &c = GetParam();
  // A first run without failure makes the process-wide buffers it uses.
  Attempt warmUp(0);
  c.body(warmUp);
  ASSERT_TRUE(warmUp.attempted() && warmUp.returned());
  // The buffers made by the warm-up stay for good, so the counters get a new base only after it.
  rebaseCounters();

  int failAt = 1;
  for (;; failAt++) {
    // Stops an operation that would go on allocating without end.
    ASSERT_LT(failAt, 200) << "no end to the allocations";
    const int allocBefore = qlx_allocCnt, arraysBefore = arrayNumber();
    Attempt run(failAt);
    c.body(run);
    ASSERT_TRUE(run.attempted());
    if (run.returned()) {
      // Had the failing allocation been reached, seen would be at least failAt: the operation
      // would have returned despite it and hidden the failure.
      EXPECT_LT(run.seen(), failAt) << "an allocation failed without being reported";
      EXPECT_EQ(qlx_allocCnt, allocBefore);
      EXPECT_EQ(arrayNumber(), arraysBefore);
      break;
    }
    SCOPED_TRACE("allocation " + std::to_string(failAt) + " failed: " + run.message());
    bool known = false;
    for (const std::string &pattern : c.messages)
      known = known || std::regex_match(run.message(), std::regex(pattern));
    EXPECT_TRUE(known) << "unexpected message";
    // The failed counted allocation keeps the raise its caller made.
    const bool counted = run.message().rfind("qlx_", 0) == 0;
    EXPECT_EQ(qlx_allocCnt, allocBefore + (counted ? 1 : 0));
    // Exactly the allocation helpers' failures say, as data, that memory
    // ran out: the R functions report those as memory errors.
    EXPECT_EQ(run.cause() == norvelio::AbandonCause::kMemory, counted);
    EXPECT_EQ(arrayNumber(), arraysBefore);
    // Takes that raise back, so that the raises do not add up over the runs.
    qlx_allocCnt = allocBefore;
  }
  // If failAt is still 1, the first run returned without meeting a failure, and the case would
  // have tested nothing.
  EXPECT_GT(failAt, 1) << "the operation allocates nothing";
}

INSTANTIATE_TEST_SUITE_P(Operations, AllocFailTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FailCase> &info) {
                           // The id becomes part of the test's name, so ids must be unique and
                           // made of letters and digits.
                           return std::string(info.param.id);
                         });

}  // namespace
