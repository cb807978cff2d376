// Array: creation, the growth rule, checked and growing access, stack use,
// copying, moving ranges and the live-Array count.

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel_test.h"

namespace {

using ArrayTest = KernelTest;

// Reaching for an element is also how these tests write one: uArray raises the count to i + 1 when
// i lies at or beyond it, and enlarges the storage if needed. The reference points into a->data,
// so take it again after a call that may grow the Array.
int &intAt(Array *a, int i) { return *static_cast<int *>(uArray(a, i)); }

// Appends by asking for the element at the current count, which raises the count by one each time.
// From the default capacity of 1, three values leave a capacity of 4 (1, 2, 4), so one slot stays
// spare.
Array *makeInts(const std::vector<int> &values, int capacity = 1) {
  Array *a = uArrayCreate(capacity, sizeof(int));
  for (int v : values) intAt(a, a->count) = v;
  return a;
}

// Needs an Array whose elements are ints, as the bytes are reinterpreted without a look at
// elementSize. A count of 0 gives an empty vector.
std::vector<int> ints(const Array *a) {
  const int *p = reinterpret_cast<const int *>(a->data);
  return std::vector<int>(p, p + a->count);
}

// Starts at element number first and runs to the end of the capacity, not of the count, so it also
// sees stale bytes behind the elements in use. The byte offsets are long long because the products
// could exceed an int. With first equal to the capacity there is nothing to scan and the answer is
// true.
bool zeroFrom(const Array *a, int first) {
  for (long long i = static_cast<long long>(first) * a->elementSize;
       i < static_cast<long long>(a->capacity) * a->elementSize; i++)
    if (a->data[i] != 0) return false;
  return true;
}

TEST_F(ArrayTest, CreateGivesZeroedEmptyStorage) {
  // Counts are compared with a starting value, so Arrays that are already live do not matter.
  int before = arrayNumber();
  Array *a = uArrayCreate(0, 4);
  EXPECT_EQ(arrayNumber(), before + 1);
  EXPECT_EQ(a->capacity, 1);
  EXPECT_EQ(a->count, 0);
  EXPECT_EQ(a->elementSize, 4);
  uArrayDestroy(a);
  // Capacities below 1, negative ones included, are raised to 1 instead of being reported.
  Array *b = uArrayCreate(-7, 3);
  EXPECT_EQ(b->capacity, 1);
  uArrayDestroy(b);
  Array *c = uArrayCreate(64, 8);
  EXPECT_TRUE(zeroFrom(c, 0));
  uArrayDestroy(c);
  EXPECT_EQ(arrayNumber(), before);
}

TEST_F(ArrayTest, CreateRejectsElementSizesBelowOne) {
  EXPECT_EQ(dieMessage([] { uArrayCreate(10, 0); }), "negative size 0 in uArrayCreate");
  EXPECT_EQ(dieMessage([] { uArrayCreate(10, -3); }), "negative size -3 in uArrayCreate");
}

struct GrowCase {
  const char *id;
  int capacity;
  int elementSize;
  int index;
  int newCapacity;
};
// Without this, GoogleTest would print a failing parameter as raw bytes.
void PrintTo(const GrowCase &c, std::ostream *os) { *os << c.id; }

// An index within the capacity changes nothing. Otherwise the capacity doubles below 0x100000 and
// gains 0x100000 from there on; if the index still does not fit, the capacity becomes index + 1.
// At 0x100000 both rules give 0x200000, so only 0x100001 tells them apart: the step gives
// 0x200001, doubling would give 0x200002. The large cases use one-byte elements, so bytes and
// elements coincide there.
const std::vector<GrowCase> kGrowCases = {
    {"IndexZeroFitsCapacityOne", 1, 4, 0, 1},
    {"CapacityOneDoubles", 1, 4, 1, 2},
    {"CapacityTwoDoubles", 2, 4, 2, 4},
    {"JustBelowTheDoubleDoubles", 4, 4, 7, 8},
    {"AtTheDoubleGoesToIndexPlusOne", 4, 4, 8, 9},
    {"FarIndexGoesToIndexPlusOne", 4, 4, 100, 101},
    {"WithinCapacityNoGrowth", 16, 4, 9, 16},
    {"LastDoublingCapacity", 0xFFFFF, 1, 0xFFFFF, 0x1FFFFE},
    {"FirstLinearCapacity", 0x100000, 1, 0x100000, 0x200000},
    {"LinearAboveTheStep", 0x100001, 1, 0x100001, 0x200001},
    {"LinearStepFarIndex", 0x100000, 1, 0x200000, 0x200001},
};

class GrowTest : public KernelTest, public ::testing::WithParamInterface<GrowCase> {};

// The count becomes index + 1; everything beyond the elements carried over
// is zero.
TEST_P(GrowTest, CapacityAndCount) {
  const GrowCase &c = GetParam();
  Array *a = uArrayCreate(c.capacity, c.elementSize);
  char *slot = static_cast<char *>(uArray(a, c.index));
  EXPECT_EQ(a->capacity, c.newCapacity);
  EXPECT_EQ(a->count, c.index + 1);
  // The returned pointer must lie in the storage as it is after the growth.
  EXPECT_EQ(slot, a->data + static_cast<size_t>(c.index) * c.elementSize);
  EXPECT_TRUE(zeroFrom(a, 0));
  uArrayDestroy(a);
}

INSTANTIATE_TEST_SUITE_P(Rule, GrowTest, ::testing::ValuesIn(kGrowCases),
                         [](const auto &info) { return std::string(info.param.id); });

TEST_F(ArrayTest, GrowthCarriesOverOnlyTheElementsInUse) {
  Array *a = makeInts({1, 2, 3, 4}, 4);
  uArrPop(a);
  uArrPop(a);  // elements 2 and 3 keep their bytes beyond the count
  // Index 4 does not fit a capacity of 4, so the storage doubles to 8 while the count is 2. Only 1
  // and 2 are carried over, and slots 2 and 3 read as 0, not as the popped 3 and 4.
  intAt(a, 4) = 9;
  EXPECT_EQ(a->capacity, 8);
  EXPECT_EQ(ints(a), (std::vector<int>{1, 2, 0, 0, 9}));
  EXPECT_TRUE(zeroFrom(a, 5));
  uArrayDestroy(a);
}

TEST_F(ArrayTest, RaisingTheCountWithinCapacityClearsNothing) {
  Array *a = makeInts({1, 2, 3});
  uArrPop(a);
  // Three appends left a capacity of 4, so index 2 needs no growth and the popped 3 shows again. A
  // caller that reuses slots this way must set them itself.
  int *slot = &intAt(a, 2);
  EXPECT_EQ(*slot, 3);
  EXPECT_EQ(a->count, 3);
  uArrayDestroy(a);
}

TEST_F(ArrayTest, SettingTheCountIdiom) {
  Array *a = makeInts({7, 8, 9}, 8);
  uArray(a, 1);  // within the count: nothing changes
  EXPECT_EQ(a->count, 3);
  // Touching index 5 makes the count 6 and ensures the room; the assignment then cuts it to the
  // wanted 5. Elements 3 and 4 are 0 because nothing has written to them since creation.
  uArray(a, 5);
  a->count = 5;
  EXPECT_EQ(ints(a), (std::vector<int>{7, 8, 9, 0, 0}));
  uArrayDestroy(a);
}

// Sizes in bytes are 32-bit; the failed growth leaves the Array as it was.
TEST_F(ArrayTest, ByteSizesBeyond32BitsAreReported) {
  Array *a = uArrayCreate(1, 1);
  // Index INT_MAX needs 2147483648 one-byte elements, one byte more than a signed 32-bit size
  // holds.
  EXPECT_EQ(dieMessage([&] { uArray(a, INT_MAX); }), "arrayExtend: oldsize 0, newsize 2147483648");
  EXPECT_EQ(a->capacity, 1);
  EXPECT_EQ(a->count, 0);
  uArrayDestroy(a);
  Array *b = makeInts({1, 2}, 4);
  // 0x20000000 + 1 elements of 4 bytes make 2147483652. The old size counts the 2 elements in use,
  // 8 bytes, not the capacity of 4.
  EXPECT_EQ(dieMessage([&] { uArray(b, 0x20000000); }),
            "arrayExtend: oldsize 8, newsize 2147483652");
  EXPECT_EQ(ints(b), (std::vector<int>{1, 2}));
  EXPECT_EQ(b->capacity, 4);
  uArrayDestroy(b);
  int arrays = arrayNumber();
  // 0x40000000 * 4 is 4294967296, which would wrap to 0 in 32 bits. A creation that fails this way
  // must not count as a live Array.
  EXPECT_EQ(dieMessage([] { uArrayCreate(0x40000000, 4); }),
            "arrayExtend: oldsize 0, newsize 4294967296");
  EXPECT_EQ(arrayNumber(), arrays);
}

TEST_F(ArrayTest, NegativeIndexIsReported) {
  Array *a = makeInts({1});
  EXPECT_EQ(dieMessage([&] { uArray(a, -1); }), "array: referencing element -1 < 0");
  Array *empty = uArrayCreate(4, 4);
  EXPECT_EQ(dieMessage([&] { uArray(empty, INT_MIN); }),
            "array: referencing element -2147483648 < 0");
  EXPECT_EQ(empty->count, 0);
  uArrayDestroy(a);
  uArrayDestroy(empty);
}

TEST_F(ArrayTest, CheckedAccessTable) {
  Array *a = makeInts({10, 20, 30});
  EXPECT_EQ(*static_cast<int *>(uArrCheck(a, 0)), 10);
  EXPECT_EQ(*static_cast<int *>(uArrCheck(a, 2)), 30);
  // The bound is the count, not the capacity: slot 3 exists in the storage but is refused, and
  // uArrCheck does not grow the Array as uArray would.
  EXPECT_EQ(dieMessage([&] { uArrCheck(a, 3); }), "array index 3 out of bounds [0,2]");
  EXPECT_EQ(dieMessage([&] { uArrCheck(a, -1); }), "array index -1 out of bounds [0,2]");
  Array *empty = uArrayCreate(4, 4);
  // The upper bound is printed as count - 1, hence -1 for an empty Array.
  EXPECT_EQ(dieMessage([&] { uArrCheck(empty, 0); }), "array index 0 out of bounds [0,-1]");
  EXPECT_EQ(a->count, 3);
  EXPECT_EQ(empty->count, 0);
  uArrayDestroy(a);
  uArrayDestroy(empty);
}

TEST_F(ArrayTest, PopGivesTheLastElementUntilEmpty) {
  Array *a = makeInts({1, 2});
  EXPECT_EQ(*static_cast<int *>(uArrPop(a)), 2);
  EXPECT_EQ(*static_cast<int *>(uArrPop(a)), 1);
  EXPECT_EQ(a->count, 0);
  EXPECT_EQ(dieMessage([&] { uArrPop(a); }), "stackPop: empty stack");
  // A refused pop must not take the count to -1.
  EXPECT_EQ(a->count, 0);
  uArrayDestroy(a);
}

TEST_F(ArrayTest, CopyTakesTheElementsInUseOnly) {
  Array *a = makeInts({4, 5, 6}, 50);
  int arrays = arrayNumber();
  Array *c = arrayCopy(a);
  EXPECT_EQ(arrayNumber(), arrays + 1);
  // The copy's capacity is the count of 3, not the source's 50. An empty source gives 1, the
  // smallest capacity there is.
  EXPECT_EQ(c->capacity, 3);
  EXPECT_EQ(c->elementSize, a->elementSize);
  EXPECT_EQ(ints(c), ints(a));
  EXPECT_NE(c->data, a->data);
  // Writing to the source afterwards shows that the two share no storage.
  intAt(a, 0) = 99;
  EXPECT_EQ(ints(c), (std::vector<int>{4, 5, 6}));
  uArrayDestroy(c);

  Array *empty = uArrayCreate(20, 2);
  Array *e = arrayCopy(empty);
  EXPECT_EQ(e->capacity, 1);
  EXPECT_EQ(e->count, 0);
  EXPECT_EQ(e->elementSize, 2);
  uArrayDestroy(e);
  uArrayDestroy(empty);
  EXPECT_EQ(arrayCopy(nullptr), nullptr);
  uArrayDestroy(a);
}

TEST_F(ArrayTest, ClearZeroesTheWholeStorage) {
  Array *a = makeInts({1, 2, 3}, 8);
  // Leaves a stale 3 beyond the count, which a clear limited to the elements in use would miss.
  uArrPop(a);
  arrayClear(a);
  EXPECT_EQ(a->count, 0);
  EXPECT_EQ(a->capacity, 8);
  EXPECT_TRUE(zeroFrom(a, 0));
  uArrayDestroy(a);
}

// Both start and end are inclusive: 1 to 2 of {10, 20, 30, 40} takes 20 and 30, appends them to
// the target and closes the gap before 40. withTo tells an empty target from none at all; without
// a target the range is deleted.
struct MoveCase {
  const char *id;
  std::vector<int> from;
  int start, end;
  bool withTo;
  std::vector<int> to;
  std::vector<int> fromAfter;
  std::vector<int> toAfter;
};
void PrintTo(const MoveCase &c, std::ostream *os) { *os << c.id; }

const std::vector<MoveCase> kMoveCases = {
    {"MiddleToAnother", {10, 20, 30, 40}, 1, 2, true, {5}, {10, 40}, {5, 20, 30}},
    {"FirstDeleted", {1, 2, 3}, 0, 0, false, {}, {2, 3}, {}},
    {"LastDeleted", {1, 2, 3}, 2, 2, false, {}, {1, 2}, {}},
    {"AllToAnEmptyOne", {1, 2, 3}, 0, 2, true, {}, {}, {1, 2, 3}},
    {"TailToAFullOne", {1, 2, 3, 4}, 2, 3, true, {7}, {1, 2}, {7, 3, 4}},
};

class MoveTest : public KernelTest, public ::testing::WithParamInterface<MoveCase> {};

// The vacated slots at the end of from are zeroed.
TEST_P(MoveTest, Range) {
  const MoveCase &c = GetParam();
  Array *from = makeInts(c.from, static_cast<int>(c.from.size()));
  // A capacity of 1 makes the target grow during the move in the cases that end with three
  // elements.
  Array *to = c.withTo ? makeInts(c.to, 1) : nullptr;
  arrayMove(from, c.start, c.end, to);
  EXPECT_EQ(ints(from), c.fromAfter);
  EXPECT_TRUE(zeroFrom(from, from->count));
  if (to != nullptr) EXPECT_EQ(ints(to), c.toAfter);
  uArrayDestroy(from);
  uArrayDestroy(to);
}

INSTANTIATE_TEST_SUITE_P(Ranges, MoveTest, ::testing::ValuesIn(kMoveCases),
                         [](const auto &info) { return std::string(info.param.id); });

// In these messages max is the count of the source, or -1 when the source is null. The 0 to 5 case
// breaks both the range and the size rule, so its message shows which check comes first.
TEST_F(ArrayTest, MoveChecksInOrderAndChangesNothing) {
  Array *a = makeInts({1, 2, 3});
  Array *wide = uArrayCreate(1, 8);
  struct Case {
    std::function<void()> run;
    std::string message;
  };
  const Case cases[] = {
      {[&] { arrayMove(nullptr, 0, 0, a); }, "arrayMove: max=-1 start=0 end=0"},
      {[&] { arrayMove(a, 0, 3, nullptr); }, "arrayMove: max=3 start=0 end=3"},
      {[&] { arrayMove(a, 2, 1, nullptr); }, "arrayMove: max=3 start=2 end=1"},
      {[&] { arrayMove(a, -1, 1, nullptr); }, "arrayMove: max=3 start=-1 end=1"},
      // Range before size, size before sameness.
      {[&] { arrayMove(a, 0, 5, wide); }, "arrayMove: max=3 start=0 end=5"},
      {[&] { arrayMove(a, 0, 1, wide); }, "arrayMove: size mismatch 4/8"},
      {[&] { arrayMove(a, 0, 1, a); }, "arrayMove: from and to are the same."},
  };
  // The cases share the same Arrays, so each one relies on the refused moves before it having
  // changed nothing.
  for (const Case &c : cases) {
    EXPECT_EQ(dieMessage(c.run), c.message);
    EXPECT_EQ(ints(a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(wide->count, 0);
  }
  uArrayDestroy(a);
  uArrayDestroy(wide);
}

TEST_F(ArrayTest, LiveCountFollowsCreateCopyDestroy) {
  int before = arrayNumber();
  Array *a = uArrayCreate(1, 1);
  Array *b = arrayCopy(a);
  EXPECT_EQ(arrayNumber(), before + 2);
  // Destroying null is accepted and leaves the live count alone; MoveTest relies on this when it
  // has no target.
  uArrayDestroy(nullptr);
  EXPECT_EQ(arrayNumber(), before + 2);
  uArrayDestroy(a);
  uArrayDestroy(b);
  EXPECT_EQ(arrayNumber(), before);
}

}  // namespace
