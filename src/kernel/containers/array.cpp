// Array: the kernel's one container.

#include "norvelIO/array.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "norvelIO/log.h"
#include "diagnostics/allocseam.h"

namespace {

// Stores elements of one fixed byte size in a single heap block that grows on demand. uArray is
// the access that extends: it raises count to cover the index and calls grow when capacity is too
// small, while uArrCheck and uArrPop stay within count. Growth replaces the block, so element
// pointers obtained earlier dangle afterwards. Failures leave through die, and liveArrays holds
// creations less destructions.
int liveArrays = 0;

constexpr int kLinearStep = 0x100000;

[[noreturn]] void allocFailed() { die("array: malloc/realloc/calloc failed."); }

// Moves the storage to a fresh block able to hold element index; the
// capacity is committed only after the allocation succeeded.
void grow(Array *a, int index) {
  // Capacity doubles below kLinearStep elements and then rises by that fixed step; an index beyond
  // the result gets just enough room. Capacity 8 becomes 16 for index 8, but 41 for index 40.
  long long newCapacity = a->capacity < kLinearStep ? 2LL * a->capacity
                                                    : static_cast<long long>(a->capacity) + kLinearStep;
  if (index >= newCapacity) newCapacity = static_cast<long long>(index) + 1;
  long long oldBytes = static_cast<long long>(a->count) * a->elementSize;
  long long newBytes = newCapacity * a->elementSize;
  if (newBytes <= oldBytes || newBytes > INT_MAX)
    die("arrayExtend: oldsize %lld, newsize %lld", oldBytes, newBytes);
  char *storage = static_cast<char *>(norvelio::heapMalloc(static_cast<size_t>(newBytes)));
  if (storage == nullptr) allocFailed();
  memcpy(storage, a->data, static_cast<size_t>(oldBytes));
  // uArray can raise count over several slots at once, so the added ones must read as zero.
  memset(storage + oldBytes, 0, static_cast<size_t>(newBytes - oldBytes));
  free(a->data);
  a->data = storage;
  a->capacity = static_cast<int>(newCapacity);
}

}  // namespace

Array *uArrayCreate(int capacity, int elementSize) {
  Array *a = static_cast<Array *>(norvelio::heapMalloc(sizeof(Array)));
  if (a == nullptr) allocFailed();
  if (elementSize <= 0) {
    // die does not return, so the header has to be released before it.
    free(a);
    die("negative size %d in uArrayCreate", elementSize);
  }
  if (capacity <= 0) capacity = 1;
  long long bytes = static_cast<long long>(capacity) * elementSize;
  if (bytes > INT_MAX) {
    free(a);
    die("arrayExtend: oldsize %d, newsize %lld", 0, bytes);
  }
  a->data = static_cast<char *>(norvelio::heapCalloc(static_cast<size_t>(bytes), 1));
  if (a->data == nullptr) {
    free(a);
    allocFailed();
  }
  // Counted only after both allocations succeeded, so a failed creation leaves the number
  // unchanged.
  liveArrays++;
  a->capacity = capacity;
  a->elementSize = elementSize;
  a->count = 0;
  return a;
}

void uArrayDestroy(Array *a) {
  // Null is ignored and not counted. Memory that elements point to is not released here.
  if (a == nullptr) return;
  free(a->data);
  free(a);
  liveArrays--;
}

void arrayClear(Array *a) {
  // Covers the whole capacity, not just count, because popped slots keep their old bytes.
  memset(a->data, 0, static_cast<size_t>(a->capacity) * a->elementSize);
  a->count = 0;
}

int arrayNumber(void) { return liveArrays; }

void *uArray(Array *a, int index) {
  // count is never below zero, so a negative index always lands in this branch and appends need no
  // test for it.
  if (index < a->count) {
    if (index < 0) die("array: referencing element %d < 0", index);
    return a->data + static_cast<size_t>(index) * a->elementSize;
  }
  if (index >= a->capacity) grow(a, index);
  a->count = index + 1;
  return a->data + static_cast<size_t>(index) * a->elementSize;
}

void *uArrCheck(Array *a, int index) {
  if (index < 0 || index >= a->count)
    die("array index %d out of bounds [0,%d]", index, a->count - 1);
  return a->data + static_cast<size_t>(index) * a->elementSize;
}

void *uArrPop(Array *a) {
  if (a->count <= 0) die("stackPop: empty stack");
  // The bytes stay in place, so the returned pointer holds until the slot is reused or the storage
  // replaced.
  a->count--;
  return a->data + static_cast<size_t>(a->count) * a->elementSize;
}

Array *arrayCopy(const Array *a) {
  if (a == nullptr || a->elementSize == 0) return nullptr;
  // Capacity is fitted to count, with 1 for an empty source. Pointers inside elements are copied
  // as they are, so both arrays share their targets.
  Array *copy = uArrayCreate(a->count, a->elementSize);
  memcpy(copy->data, a->data, static_cast<size_t>(a->count) * a->elementSize);
  copy->count = a->count;
  return copy;
}

void arrayMove(Array *from, int start, int end, Array *to) {
  if (from == nullptr) die("arrayMove: max=%d start=%d end=%d", -1, start, end);
  if (start < 0 || end >= from->count || start > end)
    die("arrayMove: max=%d start=%d end=%d", from->count, start, end);
  if (to != nullptr && to->elementSize != from->elementSize)
    die("arrayMove: size mismatch %d/%d", from->elementSize, to->elementSize);
  if (to == from) die("arrayMove: from and to are the same.");
  const size_t size = static_cast<size_t>(from->elementSize);
  const int n = end - start + 1;
  if (to != nullptr) {
    // uArray raises count and may replace to->data, so the old count is saved first and the data
    // pointer read afterwards.
    int oldCount = to->count;
    uArray(to, to->count + n - 1);
    memcpy(to->data + static_cast<size_t>(oldCount) * size,
           from->data + static_cast<size_t>(start) * size, static_cast<size_t>(n) * size);
  }
  // end is inclusive: with count 10, start 2 and end 4, n is 3, elements 5 to 9 move down to 2,
  // slots 7 to 9 are zeroed and count becomes 7.
  memmove(from->data + static_cast<size_t>(start) * size,
          from->data + static_cast<size_t>(end + 1) * size,
          static_cast<size_t>(from->count - end - 1) * size);
  memset(from->data + static_cast<size_t>(from->count - n) * size, 0, static_cast<size_t>(n) * size);
  from->count -= n;
}
