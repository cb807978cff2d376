// Sorted Arrays: search probe order and positions, ordered insertion and
// removal, removal of repeats, set operations with the exact -1 test, the
// comparators, and order-keeping removal of repeated texts.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel_test.h"

namespace {

// Lets unique_ptr release an Array through uArrayDestroy, so a test that leaves early on a failed
// ASSERT still frees it. unique_ptr skips the deleter when it holds null.
struct ArrayDeleter {
  void operator()(Array *a) const { uArrayDestroy(a); }
};
using ArrayPtr = std::unique_ptr<Array, ArrayDeleter>;

// With capacity 0 the array is asked for exactly as many slots as there are values, so the next
// append to a non-empty one has to grow it.
ArrayPtr ints(const std::vector<int> &values, int capacity = 0) {
  ArrayPtr a(uArrayCreate(capacity > 0 ? capacity : static_cast<int>(values.size()), sizeof(int)));
  // Asking uArray for the slot at index count extends the array by one, which makes this an
  // append. The address is used at once because a later append may move the data.
  for (int v : values) *static_cast<int *>(uArray(a.get(), a->count)) = v;
  return a;
}

// Reads the data as ints, so it fits only arrays whose elements are ints. The result is a copy and
// stays valid when the array later changes or is destroyed.
std::vector<int> values(const Array *a) {
  const int *p = reinterpret_cast<const int *>(a->data);
  return std::vector<int>(p, p + a->count);
}

// A TextArray built by hand: counted copies, released with the counter.
struct Texts {
  ArrayPtr array;
  explicit Texts(const std::vector<std::string> &texts)
      : array(uArrayCreate(static_cast<int>(texts.size()), sizeof(char *))) {
    for (const std::string &t : texts) {
      // The counter goes up by hand for each copy because textUniqKeepOrder lowers it for each
      // text it frees, and the destructor lowers it for those that remain.
      qlx_allocCnt++;
      *static_cast<char **>(uArray(array.get(), array->count)) = qlx_strdups(t.c_str());
    }
  }
  // Frees only the slots below count, so a text already freed by textUniqKeepOrder is not freed
  // twice. The body runs before the array member is destroyed, so at() can still read the data.
  ~Texts() {
    for (int i = 0; i < array->count; i++) {
      free(at(i));
      qlx_allocCnt--;
    }
  }
  // The text still belongs to the array. The data pointer is read afresh on each call, so growth
  // or sorting in between does no harm.
  char *at(int i) const { return reinterpret_cast<char **>(array->data)[i]; }
  std::vector<std::string> strings() const {
    std::vector<std::string> out;
    for (int i = 0; i < array->count; i++) out.push_back(at(i));
    return out;
  }
};

using SortTest = KernelTest;

// --- arrayFind --------------------------------------------------------------

struct FindCase {
  std::vector<int> array;
  int key;
  int found;
  // On a hit this is the index of the match. On a miss it is the index of the last element below
  // the key, or -1 if there is none: 25 in {10, 20, 30} gives 1.
  int position;
};

class FindTest : public KernelTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindTest, ResultAndPosition) {
  const FindCase &c = GetParam();
  ArrayPtr a = ints(c.array);
  // A start value that no case expects, so a position left unwritten shows up as a failure.
  int position = 12345;
  EXPECT_EQ(arrayFind(a.get(), &c.key, &position, arrayIntcmp), c.found);
  EXPECT_EQ(position, c.position);
  EXPECT_EQ(arrayFind(a.get(), &c.key, nullptr, arrayIntcmp), c.found);
  EXPECT_EQ(values(a.get()), c.array);
}

// The last element is probed before any midpoint, so 7 in {1, 7, 7} is found at 2, not 1. In {1,
// 3, 3, 3, 3, 3, 3, 9} both ends miss and the midpoint (0 + 7) / 2 gives 3.
INSTANTIATE_TEST_SUITE_P(
    Sort, FindTest,
    ::testing::ValuesIn(std::vector<FindCase>{
        {{10, 20, 30}, 20, 1, 1},
        {{10, 20, 30}, 10, 1, 0},
        {{10, 20, 30}, 30, 1, 2},
        {{10, 20, 30}, 5, 0, -1},
        {{10, 20, 30}, 25, 0, 1},
        {{10, 20, 30}, 15, 0, 0},
        {{10, 20, 30}, 35, 0, 2},
        {{}, 1, 0, -1},
        {{5}, 5, 1, 0},
        {{5}, 4, 0, -1},
        {{5}, 6, 0, 0},
        {{1, 3}, 2, 0, 0},
        {{1, 3}, 3, 1, 1},
        // Among equal elements the first probe that matches wins.
        {{7, 7, 7}, 7, 1, 0},
        {{1, 7, 7}, 7, 1, 2},
        {{1, 7, 7, 7, 9}, 7, 1, 2},
        {{1, 3, 3, 3, 3, 3, 3, 9}, 3, 1, 3},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 10, 1, 9},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 2, 1, 1},
        {{2, 4, 6, 8, 10, 12, 14, 16, 18}, 13, 0, 5},
        {{2, 4, 6, 8, 10, 12, 14, 16, 18}, 3, 0, 0},
        {{2, 4, 6, 8, 10, 12, 14, 16, 18}, 17, 0, 7},
    }));

// Shared by all searches that use recordingIntcmp, so it must be cleared before each one.
std::vector<int> probed;
int recordingIntcmp(const void *key, const void *element) {
  // Records the second argument, which relies on arrayFind passing the key first and the element
  // second.
  probed.push_back(*static_cast<const int *>(element));
  return arrayIntcmp(key, element);
}

// For key 6 in 1 to 8, the ends 1 and 8 miss, index (0 + 7) / 2 = 3 holds 4, and index (3 + 7) / 2
// = 5 holds 6. A key below the first element stops after one probe, one above the last after two.
// A single element serves as both ends and is probed twice.
TEST_F(SortTest, FindProbesFirstLastThenMidpoints) {
  struct {
    std::vector<int> array;
    int key;
    std::vector<int> probes;
  } cases[] = {
      {{1, 3}, 2, {1, 3, 1}},  // element 0 is compared a third time
      {{1, 2, 3, 4, 5, 6, 7, 8}, 6, {1, 8, 4, 6}},
      {{1, 2, 3, 4, 5, 6, 7, 8}, 0, {1}},
      {{1, 2, 3, 4, 5, 6, 7, 8}, 9, {1, 8}},
      {{5}, 7, {5, 5}},
  };
  for (const auto &c : cases) {
    ArrayPtr a = ints(c.array);
    probed.clear();
    arrayFind(a.get(), &c.key, nullptr, recordingIntcmp);
    EXPECT_EQ(probed, c.probes) << "key " << c.key;
  }
}

// --- Ordered insertion and removal -------------------------------------------

TEST_F(SortTest, FindInsertKeepsOrderAndRefusesEquals) {
  struct {
    std::vector<int> array;
    int key;
    int inserted;
    // The index where the key stands after the call: the new slot if it was inserted, the equal
    // element already there if it was refused. For 15 in {10, 20} the search misses with 0, so the
    // key goes in at 0 + 1 = 1.
    int position;
    std::vector<int> after;
  } cases[] = {
      {{10, 20}, 15, 1, 1, {10, 15, 20}},
      {{10, 20}, 20, 0, 1, {10, 20}},
      {{10, 20}, 5, 1, 0, {5, 10, 20}},
      {{10, 20}, 25, 1, 2, {10, 20, 25}},
      {{}, 5, 1, 0, {5}},
  };
  for (const auto &c : cases) {
    ArrayPtr a = ints(c.array);
    int position = -7;
    EXPECT_EQ(arrayFindInsert(a.get(), &c.key, &position, arrayIntcmp), c.inserted) << c.key;
    EXPECT_EQ(position, c.position) << c.key;
    EXPECT_EQ(values(a.get()), c.after) << c.key;
  }
}

// Four of the fourteen keys are repeats and are refused, which leaves ten. Starting from one slot,
// ten elements do not fit in 8, and doubling next reaches 16.
TEST_F(SortTest, RepeatedInsertionBuildsASortedSetThroughGrowth) {
  ArrayPtr a = ints({}, 1);
  const int keys[] = {5, 3, 9, 3, 1, 7, 9, 0, 5, 8, 2, 2, 6, 4};
  for (int k : keys) arrayFindInsert(a.get(), &k, nullptr, arrayIntcmp);
  EXPECT_EQ(values(a.get()), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(a->capacity, 16);
}

TEST_F(SortTest, RemoveByKeyAndByIndex) {
  ArrayPtr a = ints({10, 20, 30});
  int key = 25;
  EXPECT_EQ(arrayRemove(a.get(), &key, arrayIntcmp), 0);
  EXPECT_EQ(values(a.get()), (std::vector<int>{10, 20, 30}));
  key = 20;
  EXPECT_EQ(arrayRemove(a.get(), &key, arrayIntcmp), 1);
  EXPECT_EQ(values(a.get()), (std::vector<int>{10, 30}));

  ArrayPtr b = ints({1, 2, 3});
  // An index equal to count is a plain miss that returns 0, whereas a negative index below ends in
  // a fatal error.
  EXPECT_EQ(arrayRemoveD(b.get(), 3), 0);
  EXPECT_EQ(values(b.get()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(arrayRemoveD(b.get(), 0), 1);
  EXPECT_EQ(values(b.get()), (std::vector<int>{2, 3}));
  // Index 1 now means the element 3, since removing index 0 moved the later elements down.
  EXPECT_EQ(arrayRemoveD(b.get(), 1), 1);
  EXPECT_EQ(values(b.get()), (std::vector<int>{2}));
  EXPECT_EQ(dieMessage([&] { arrayRemoveD(b.get(), -1); }), "array: referencing element -1 < 0");
  EXPECT_EQ(values(b.get()), (std::vector<int>{2}));
}

// --- Removal of repeats --------------------------------------------------------

int withinOne(const void *p, const void *q) {
  // This relation is not transitive: 1 matches 2 and 2 matches 3, but 1 does not match 3. That
  // makes the outcome of arrayUniq depend on which element it compares against.
  int d = *static_cast<const int *>(p) - *static_cast<const int *>(q);
  return std::abs(d) <= 1 ? 0 : (d < 0 ? -1 : 1);
}

TEST_F(SortTest, UniqKeepsFirstOfEachRunAndCollectsTheRest) {
  ArrayPtr a = ints({1, 1, 2, 3, 3, 3});
  // Starts with an element of its own to show that arrayUniq appends the repeats to dups and does
  // not clear it first.
  ArrayPtr dups = ints({9});
  arrayUniq(a.get(), dups.get(), arrayIntcmp);
  EXPECT_EQ(values(a.get()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(values(dups.get()), (std::vector<int>{9, 1, 3, 3}));

  // Each element is compared with the last one kept, not with its neighbour.
  ArrayPtr b = ints({1, 2, 3, 4});
  // 2 is dropped against 1, 3 is kept because it differs from 1 by two, and 4 is dropped against
  // 3. Comparing neighbours would have left only 1.
  arrayUniq(b.get(), nullptr, withinOne);
  EXPECT_EQ(values(b.get()), (std::vector<int>{1, 3}));

  ArrayPtr single = ints({4});
  arrayUniq(single.get(), nullptr, arrayIntcmp);
  EXPECT_EQ(values(single.get()), (std::vector<int>{4}));
}

// The three refused calls are a dups array with another element size, a null array, and the same
// array in both roles. The final check shows that the input is refused before anything is removed.
TEST_F(SortTest, UniqRejectsBadInput) {
  ArrayPtr a = ints({1, 1});
  ArrayPtr doubles(uArrayCreate(1, sizeof(double)));
  EXPECT_EQ(dieMessage([&] { arrayUniq(a.get(), doubles.get(), arrayIntcmp); }), "arrayUniq: bad input");
  EXPECT_EQ(dieMessage([] { arrayUniq(nullptr, nullptr, arrayIntcmp); }), "arrayUniq: bad input");
  EXPECT_EQ(dieMessage([&] { arrayUniq(a.get(), a.get(), arrayIntcmp); }), "arrayUniq: bad input");
  EXPECT_EQ(values(a.get()), (std::vector<int>{1, 1}));
}

TEST_F(SortTest, ByteUniqComparesBytes) {
  ArrayPtr s(uArrayCreate(6, 1));
  // Touching index 5 raises count to 6. The memcpy that follows writes only the bytes and would
  // leave the array empty by its count.
  uArray(s.get(), 5);
  memcpy(s->data, "aabccc", 6);
  arrayByteUniq(s.get());
  EXPECT_EQ(std::string(s->data, s->count), "abc");

  // Only adjacent repeats go, so the second 1 survives because a 2 stands between.
  ArrayPtr a = ints({1, 2, 1});
  arrayByteUniq(a.get());
  EXPECT_EQ(values(a.get()), (std::vector<int>{1, 2, 1}));
  arrayByteUniq(nullptr);

  // -0.0 and +0.0 compare equal but differ in their bytes.
  ArrayPtr d(uArrayCreate(3, sizeof(double)));
  const double zeros[] = {-0.0, 0.0, 0.0};
  for (double z : zeros) *static_cast<double *>(uArray(d.get(), d->count)) = z;
  arrayByteUniq(d.get());
  // An ASSERT, because the next lines read elements 0 and 1 and must not run on a shorter array.
  ASSERT_EQ(d->count, 2);
  EXPECT_TRUE(std::signbit(reinterpret_cast<double *>(d->data)[0]));
  EXPECT_FALSE(std::signbit(reinterpret_cast<double *>(d->data)[1]));
  // By value the two zeros left are equal, so the comparator version removes the one that the byte
  // version kept.
  arrayUniq(d.get(), nullptr, arrayDoublecmp);
  EXPECT_EQ(d->count, 1);
}

// --- Set operations ----------------------------------------------------------

int minusTwoIntcmp(const void *p, const void *q) { return 2 * arrayIntcmp(p, q); }

struct SetCase {
  const char *name;
  std::vector<int> a;
  std::vector<int> b;
  ArrayCompareFunc cmp;
  std::vector<int> intersect;
  std::vector<int> minus;
};

// Both operations step through the sorted inputs together, and an equal pair uses up one element
// from each. For {1, 2, 2, 3} and {2}, 1 goes to minus, the first 2 pairs off, b runs out, and the
// second 2 and 3 go to minus as well. With minusTwoIntcmp, 1 against 2 gives -2, so b is used up
// first and the later 2 in a finds no partner.
TEST_F(SortTest, IntersectAndMinusWalkBothInputs) {
  const SetCase cases[] = {
      {"multiset", {1, 2, 2, 3}, {2, 2, 4}, arrayIntcmp, {2, 2}, {1, 3}},
      {"one cancels one", {1, 2, 2, 3}, {2}, arrayIntcmp, {2}, {1, 2, 3}},
      {"disjoint", {1, 2}, {3}, arrayIntcmp, {}, {1, 2}},
      {"b between", {1, 5}, {2, 3, 4}, arrayIntcmp, {}, {1, 5}},
      {"b empty", {1, 2, 3}, {}, arrayIntcmp, {}, {1, 2, 3}},
      {"a empty", {}, {1}, arrayIntcmp, {}, {}},
      // Only exactly -1 advances in a; -2 advances in b.
      {"minus two", {1, 2}, {2}, minusTwoIntcmp, {}, {1, 2}},
      {"minus two equal", {2, 3}, {2, 3}, minusTwoIntcmp, {2, 3}, {}},
  };
  for (const SetCase &c : cases) {
    ArrayPtr a = ints(c.a);
    ArrayPtr b = ints(c.b);
    ArrayPtr in(arrayIntersect(a.get(), b.get(), c.cmp));
    ArrayPtr out(arrayMinus(a.get(), b.get(), c.cmp));
    EXPECT_EQ(values(in.get()), c.intersect) << c.name;
    EXPECT_EQ(values(out.get()), c.minus) << c.name;
    // The result is sized for the largest possible outcome, the shorter input here and all of a
    // for minus, with at least one slot. Naming int in max converts the size_t lengths to match
    // the capacity.
    EXPECT_EQ(in->capacity, std::max<int>(1, std::min(c.a.size(), c.b.size()))) << c.name;
    EXPECT_EQ(out->capacity, std::max<int>(1, c.a.size())) << c.name;
    EXPECT_EQ(values(a.get()), c.a) << c.name;
    EXPECT_EQ(values(b.get()), c.b) << c.name;
  }
}

TEST_F(SortTest, MinusWithoutBCopies) {
  // The unsorted values and the spare capacity show that the copy keeps the order and is sized by
  // count, 3, not by the 10 slots of the source.
  ArrayPtr a = ints({3, 1, 2}, 10);
  ArrayPtr copy(arrayMinus(a.get(), nullptr, arrayIntcmp));
  EXPECT_NE(copy.get(), a.get());
  EXPECT_EQ(values(copy.get()), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(copy->capacity, 3);
}

TEST_F(SortTest, MergeAndUnionSortTheConcatenation) {
  ArrayPtr a = ints({3, 1});
  ArrayPtr b = ints({2, 1});
  ArrayPtr merged(arrayMerge(a.get(), b.get(), arrayIntcmp));
  // The union is the merged array with its repeats removed, so the 1 found in both inputs appears
  // once. Neither input has to be sorted beforehand.
  ArrayPtr united(arrayUnion(a.get(), b.get(), arrayIntcmp));
  EXPECT_EQ(values(merged.get()), (std::vector<int>{1, 1, 2, 3}));
  EXPECT_EQ(merged->capacity, 4);
  EXPECT_EQ(values(united.get()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(values(a.get()), (std::vector<int>{3, 1}));

  ArrayPtr empty = ints({});
  ArrayPtr none(arrayUnion(empty.get(), empty.get(), arrayIntcmp));
  EXPECT_EQ(none->count, 0);
  EXPECT_EQ(none->capacity, 1);
}

TEST_F(SortTest, SetOperationsReportMisuse) {
  ArrayPtr a = ints({1});
  ArrayPtr d(uArrayCreate(1, sizeof(double)));
  struct {
    // The lambdas capture the arrays by reference, so a and d must be declared before this table
    // and outlive it. The arrayUnion rows expect messages that name arrayMerge, because that is
    // where its arguments are checked. A null b for arrayMinus has no row since it is allowed and
    // yields a copy.
    std::function<void()> call;
    const char *message;
  } cases[] = {
      {[&] { arrayIntersect(nullptr, a.get(), arrayIntcmp); }, "arrayIntersect: null argument"},
      {[&] { arrayIntersect(a.get(), nullptr, arrayIntcmp); }, "arrayIntersect: null argument"},
      {[&] { arrayIntersect(a.get(), d.get(), arrayIntcmp); }, "arrayIntersect: arguments of different types"},
      {[&] { arrayMerge(a.get(), nullptr, arrayIntcmp); }, "arrayMerge: null argument"},
      {[&] { arrayMerge(d.get(), a.get(), arrayIntcmp); }, "arrayMerge: arguments of different types"},
      {[&] { arrayUnion(nullptr, a.get(), arrayIntcmp); }, "arrayMerge: null argument"},
      {[&] { arrayUnion(a.get(), d.get(), arrayIntcmp); }, "arrayMerge: arguments of different types"},
      {[&] { arrayMinus(nullptr, a.get(), arrayIntcmp); }, "arrayMinus: null argument"},
      {[&] { arrayMinus(a.get(), d.get(), arrayIntcmp); }, "arrayMinus(size 4,8): type mismatch"},
  };
  for (const auto &c : cases) EXPECT_EQ(dieMessage(c.call), c.message);
}

// --- Sorting and comparators -------------------------------------------------

int comparisons = 0;
int countingIntcmp(const void *p, const void *q) {
  // The counter is global and adds up over calls, so a test must set it to zero before it
  // measures.
  comparisons++;
  return arrayIntcmp(p, q);
}

TEST_F(SortTest, SortOrdersInPlace) {
  // The two extreme values would come out misplaced if the comparator subtracted, since INT_MIN -
  // INT_MAX overflows.
  ArrayPtr a = ints({5, -3, 9, 0, 5, INT_MIN, INT_MAX});
  arraySort(a.get(), arrayIntcmp);
  EXPECT_EQ(values(a.get()), (std::vector<int>{INT_MIN, -3, 0, 5, 5, 9, INT_MAX}));

  comparisons = 0;
  ArrayPtr one = ints({1});
  arraySort(one.get(), countingIntcmp);
  ArrayPtr none = ints({});
  arraySort(none.get(), countingIntcmp);
  EXPECT_EQ(comparisons, 0);

  Texts t({"beta", "Alpha", "alpha", "ALPHA", "_x", "Beta"});
  // Case is ignored first and only breaks ties, which puts ALPHA, Alpha and alpha together in byte
  // order. With arrayStrcmp below, all capitals come before '_' and '_' before the small letters.
  arraySort(t.array.get(), arrayStrcmp2);
  EXPECT_EQ(t.strings(), (std::vector<std::string>{"_x", "ALPHA", "Alpha", "alpha", "Beta", "beta"}));
  arraySort(t.array.get(), arrayStrcmp);
  EXPECT_EQ(t.strings(), (std::vector<std::string>{"ALPHA", "Alpha", "Beta", "_x", "alpha", "beta"}));
}

// The exact values matter, not just the sign: arrayIntersect and arrayMinus advance in a only on
// -1, and a plain strcmp may return other negative numbers.
TEST_F(SortTest, TextComparatorsReturnMinusOneZeroOrOne) {
  struct {
    const char *p;
    const char *q;
    int strcmpResult;
    int caseless;
  } cases[] = {
      {"a", "z", -1, -1},
      {"z", "a", 1, 1},
      {"abc", "abc", 0, 0},
      {"apple", "Banana", 1, -1},
      {"ABC", "abc", -1, -1},
      {"abc", "ABC", 1, 1},
      {"ab", "ABC", 1, -1},
      {"", "a", -1, -1},
      {"_", "A", 1, -1},  // compared in lower case: '_' < 'a'
      {"\xe9", "e", 1, 1},  // bytes compare unsigned
      {"a\xe9", "A", 1, 1},
  };
  for (const auto &c : cases) {
    // The comparators receive the address of an array element. The elements are char pointers, so
    // the address of the pointer is passed, not the text itself.
    EXPECT_EQ(arrayStrcmp(&c.p, &c.q), c.strcmpResult) << c.p << " / " << c.q;
    EXPECT_EQ(arrayStrcmp2(&c.p, &c.q), c.caseless) << c.p << " / " << c.q;
  }
}

TEST_F(SortTest, NumericComparators) {
  struct {
    int p, q, result;
  } intCases[] = {{1, 2, -1}, {2, 1, 1}, {3, 3, 0}, {INT_MIN, INT_MAX, -1}, {INT_MAX, INT_MIN, 1}};
  for (const auto &c : intCases) EXPECT_EQ(arrayIntcmp(&c.p, &c.q), c.result) << c.p << " " << c.q;

  // Any pair with a NaN yields 1 in either order, even NaN against itself. Swapping the arguments
  // therefore does not flip the sign, and NaN never counts as equal.
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  struct {
    double p, q;
    int result;
  } realCases[] = {
      {1.0, 2.0, -1}, {2.0, 1.0, 1},   {1.5, 1.5, 0},  {-0.0, 0.0, 0}, {0.0, -0.0, 0},
      {nan, 1.0, 1},  {1.0, nan, 1},   {nan, nan, 1},  {-inf, 0.0, -1}, {inf, nan, 1},
  };
  for (const auto &c : realCases) {
    EXPECT_EQ(arrayDoublecmp(&c.p, &c.q), c.result) << c.p << " " << c.q;
    // The values in the table, including the infinities and signed zeros, convert to float
    // exactly, so the same expected results hold for both comparators.
    const float fp = static_cast<float>(c.p), fq = static_cast<float>(c.q);
    EXPECT_EQ(arrayFloatcmp(&fp, &fq), c.result) << c.p << " " << c.q;
  }
}

// --- textUniqKeepOrder -------------------------------------------------------

TEST_F(SortTest, TextUniqKeepOrderFreesRepeats) {
  // Repeats need not be adjacent: the later "b" and "a" both go, while the first of each keeps its
  // place. The match is exact, so "A" and "a" both stay.
  struct {
    std::vector<std::string> in;
    std::vector<std::string> out;
  } cases[] = {
      {{"b", "a", "b", "c", "a"}, {"b", "a", "c"}},
      {{"x", "y", "z"}, {"x", "y", "z"}},
      {{"same", "same", "same"}, {"same"}},
      {{"", "", "A", "a"}, {"", "A", "a"}},
      {{}, {}},
  };
  for (const auto &c : cases) {
    Texts t(c.in);
    const int capacity = t.array->capacity;
    // Read after Texts has counted its own copies, so the difference shows only what
    // textUniqKeepOrder frees: 5 texts in and 3 out lower it by 2.
    const int before = qlx_allocCnt;
    textUniqKeepOrder(t.array.get());
    EXPECT_EQ(t.strings(), c.out);
    EXPECT_EQ(qlx_allocCnt, before - static_cast<int>(c.in.size() - c.out.size()));
    // The slots given up hold no stale pointers.
    for (int i = t.array->count; i < static_cast<int>(c.in.size()); i++)
      EXPECT_EQ(reinterpret_cast<char **>(t.array->data)[i], nullptr);
    // The capacity must not shrink, or the slots between the new count and the old one could no
    // longer be read as the loop above does.
    EXPECT_GE(t.array->capacity, capacity);
  }
}

}  // namespace
