// Sorted Arrays: sorting, binary search, ordered insertion and removal,
// removal of repeats, set operations and the standard comparators.

#include "norvelIO/sort.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "norvelIO/alloc.h"
#include "norvelIO/log.h"

namespace {

inline char *element(const Array *a, int i) {
  return a->data + static_cast<size_t>(i) * static_cast<size_t>(a->elementSize);
}

inline size_t bytes(const Array *a, int n) {
  return static_cast<size_t>(n) * static_cast<size_t>(a->elementSize);
}

inline void append(Array *to, const void *value) {
  void *slot = uArray(to, to->count);
  memcpy(slot, value, static_cast<size_t>(to->elementSize));
}

inline int sign(int c) { return (c > 0) - (c < 0); }

inline int asciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Shifts the elements after index down by one place and lowers the count.
void removeAt(Array *a, int index) {
  memmove(element(a, index), element(a, index + 1), bytes(a, a->count - index - 1));
  a->count--;
}

// Keeps the first of each run of equal neighbours; each element is compared
// with the last one kept.  The dropped ones go to dups when it is given.
template <typename Equal>
void keepFirstOfRuns(Array *a, Array *dups, Equal equal) {
  if (a->count < 2) return;
  const size_t size = static_cast<size_t>(a->elementSize);
  int kept = 1;
  for (int j = 1; j < a->count; j++) {
    if (!equal(element(a, kept - 1), element(a, j))) {
      if (j != kept) memcpy(element(a, kept), element(a, j), size);
      kept++;
    } else if (dups != nullptr) {
      append(dups, element(a, j));
    }
  }
  a->count = kept;
}

}  // namespace

void arraySort(Array *a, ArrayCompareFunc cmp) {
  if (a->count < 2) return;
  qsort(a->data, static_cast<size_t>(a->count), static_cast<size_t>(a->elementSize), cmp);
}

// The probe order (element 0, the last element, then midpoints) decides
// which of several equal elements is found; callers rely on it.
int arrayFind(Array *a, const void *key, int *ip, ArrayCompareFunc cmp) {
  int position;
  int found = 0;
  const int n = a->count;
  int c;
  if (n == 0) {
    position = -1;
  } else if ((c = cmp(key, element(a, 0))) <= 0) {
    position = c < 0 ? -1 : 0;
    found = c == 0;
  } else {
    int hi = n - 1;
    c = cmp(key, element(a, hi));
    if (c >= 0) {
      position = n - 1;
      found = c == 0;
    } else {
      int lo = 0;
      for (;;) {
        const int mid = lo + (hi - lo) / 2;
        c = cmp(key, element(a, mid));
        if (c == 0) {
          position = mid;
          found = 1;
          break;
        }
        if (c > 0)
          lo = mid;
        else
          hi = mid;
        // "<=" rather than "==": a comparator that contradicts its first
        // answer about element 0 would otherwise close the range to nothing
        // and never stop.
        if (hi <= lo + 1) {
          position = lo;
          break;
        }
      }
    }
  }
  if (ip != nullptr) *ip = position;
  return found;
}

int arrayFindInsert(Array *a, const void *key, int *ip, ArrayCompareFunc cmp) {
  int position;
  if (arrayFind(a, key, &position, cmp)) {
    if (ip != nullptr) *ip = position;
    return 0;
  }
  const int oldCount = a->count;
  uArray(a, oldCount);
  const int at = position + 1;
  memmove(element(a, at + 1), element(a, at), bytes(a, oldCount - at));
  memcpy(element(a, at), key, static_cast<size_t>(a->elementSize));
  if (ip != nullptr) *ip = at;
  return 1;
}

int arrayRemove(Array *a, const void *key, ArrayCompareFunc cmp) {
  int position;
  if (!arrayFind(a, key, &position, cmp)) return 0;
  removeAt(a, position);
  return 1;
}

int arrayRemoveD(Array *a, int index) {
  if (index >= a->count) return 0;
  uArray(a, index);  // reports a negative index
  removeAt(a, index);
  return 1;
}

void arrayUniq(Array *a, Array *dups, ArrayCompareFunc cmp) {
  // Appending to a while compacting it would move the storage under the walk.
  if (a == nullptr || a->elementSize == 0 ||
      (dups != nullptr && (dups->elementSize != a->elementSize || dups == a)))
    die("arrayUniq: bad input");
  keepFirstOfRuns(a, dups, [cmp](const void *kept, const void *next) { return cmp(kept, next) == 0; });
}

void arrayByteUniq(Array *a) {
  if (a == nullptr || a->elementSize == 0 || a->count <= 1) return;
  const size_t size = static_cast<size_t>(a->elementSize);
  keepFirstOfRuns(a, nullptr,
                  [size](const void *kept, const void *next) { return memcmp(kept, next, size) == 0; });
}

// Only a result of exactly -1 advances in a; any other nonzero result
// advances in b.
Array *arrayIntersect(Array *a, Array *b, ArrayCompareFunc cmp) {
  if (a == nullptr || b == nullptr) die("arrayIntersect: null argument");
  if (a->elementSize != b->elementSize) die("arrayIntersect: arguments of different types");
  Array *result = uArrayCreate(a->count < b->count ? a->count : b->count, a->elementSize);
  int i = 0;
  int j = 0;
  while (i < a->count && j < b->count) {
    const int c = cmp(element(a, i), element(b, j));
    if (c == 0) {
      append(result, element(a, i));
      i++;
      j++;
    } else if (c == -1) {
      i++;
    } else {
      j++;
    }
  }
  return result;
}

Array *arrayMerge(Array *a, Array *b, ArrayCompareFunc cmp) {
  if (a == nullptr || b == nullptr) die("arrayMerge: null argument");
  if (a->elementSize != b->elementSize) die("arrayMerge: arguments of different types");
  const long long total = static_cast<long long>(a->count) + b->count;
  if (total > INT_MAX) die("arrayExtend: oldsize %d, newsize %lld", 0, total * a->elementSize);
  const int n = static_cast<int>(total);
  Array *result = uArrayCreate(n, a->elementSize);
  memcpy(result->data, a->data, bytes(a, a->count));
  memcpy(result->data + bytes(a, a->count), b->data, bytes(b, b->count));
  result->count = n;
  arraySort(result, cmp);
  return result;
}

Array *arrayUnion(Array *a, Array *b, ArrayCompareFunc cmp) {
  Array *result = arrayMerge(a, b, cmp);
  arrayUniq(result, nullptr, cmp);
  return result;
}

Array *arrayMinus(Array *a, Array *b, ArrayCompareFunc cmp) {
  if (a == nullptr) die("arrayMinus: null argument");
  if (b == nullptr) return arrayCopy(a);
  if (a->elementSize != b->elementSize)
    die("arrayMinus(size %d,%d): type mismatch", a->elementSize, b->elementSize);
  Array *result = uArrayCreate(a->count, a->elementSize);
  int i = 0;
  int j = 0;
  while (i < a->count) {
    if (j >= b->count) {
      for (; i < a->count; i++) append(result, element(a, i));
      break;
    }
    const int c = cmp(element(a, i), element(b, j));
    if (c == 0) {
      i++;
      j++;
    } else if (c == -1) {
      append(result, element(a, i));
      i++;
    } else {
      j++;
    }
  }
  return result;
}

int arrayStrcmp(const void *p, const void *q) {
  return sign(strcmp(*static_cast<char *const *>(p), *static_cast<char *const *>(q)));
}

int arrayStrcmp2(const void *p, const void *q) {
  const unsigned char *s = *static_cast<const unsigned char *const *>(p);
  const unsigned char *t = *static_cast<const unsigned char *const *>(q);
  for (size_t k = 0;; k++) {
    const int cs = asciiLower(s[k]);
    const int ct = asciiLower(t[k]);
    if (cs != ct) return cs < ct ? -1 : 1;
    if (cs == 0) break;
  }
  return arrayStrcmp(p, q);
}

int arrayIntcmp(const void *p, const void *q) {
  const int x = *static_cast<const int *>(p);
  const int y = *static_cast<const int *>(q);
  return x < y ? -1 : (x == y ? 0 : 1);
}

// NaN compares unequal and not less, so it falls to 1 on either side.
int arrayFloatcmp(const void *p, const void *q) {
  const float x = *static_cast<const float *>(p);
  const float y = *static_cast<const float *>(q);
  return x == y ? 0 : (x < y ? -1 : 1);
}

int arrayDoublecmp(const void *p, const void *q) {
  const double x = *static_cast<const double *>(p);
  const double y = *static_cast<const double *>(q);
  return x == y ? 0 : (x < y ? -1 : 1);
}

void textUniqKeepOrder(Array *t) {
  const int n = t->count;
  // Holds borrowed pointers only; its capacity n means it never grows.
  Array *seen = uArrayCreate(n, sizeof(char *));
  int kept = 0;
  for (int i = 0; i < n; i++) {
    char *text = *reinterpret_cast<char **>(element(t, i));
    if (arrayFindInsert(seen, &text, nullptr, arrayStrcmp)) {
      *reinterpret_cast<char **>(element(t, kept)) = text;
      kept++;
    } else {
      free(text);
      qlx_allocCnt--;
    }
  }
  uArray(t, kept);
  t->count = kept;
  // The slots given up still hold copies of kept pointers and freed ones; a
  // later raise of the count must not find them.
  memset(element(t, kept), 0, bytes(t, n - kept));
  uArrayDestroy(seen);
}
