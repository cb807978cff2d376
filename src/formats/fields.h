// The fields of a line of a TAB-separated text, taken in place.
//
// A line handed to these is writable and stays valid while its fields are
// used: a field's TextSpan points into the line, and the TAB that ends a
// field is overwritten with a NUL.  Nothing here knows of R; only
// splitFields allocates, growing the kernel Array it is given.
#ifndef NORVELIO_FORMATS_FIELDS_H
#define NORVELIO_FORMATS_FIELDS_H

#include <climits>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "norvelIO/array.h"
#include "text/numconv.h"

namespace norvelio {

// A text inside a line: where it begins and its length.
struct TextSpan {
  const char *text;
  int length;
};

// The first TAB among the length bytes at text, or null.  Most fields are
// shorter than 16 bytes: those take one compare, not a call.
inline const char *findTab(const char *text, size_t length) {
#if defined(__SSE2__)
  if (length >= 16) {
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text)), _mm_set1_epi8('\t'))));
    if (mask != 0) return text + __builtin_ctz(mask);
    return static_cast<const char *>(memchr(text + 16, '\t', length - 16));
  }
#endif
  return static_cast<const char *>(memchr(text, '\t', length));
}

// How a line's TABs separate its fields: every TAB ends a field (empty
// fields count), or runs of TABs are one separator and TABs at either end
// of the line are ignored (no field is empty).
enum class Tabs { kEach, kRuns };

// The fields of a line, one at a time, in place: each field handed out is
// NUL-terminated where its TAB stood.
class FieldCursor {
 public:
  FieldCursor(char *line, size_t length) : p_(line), end_(line + length) {}
  // True once the last field was taken.
  bool done() const { return p_ == nullptr; }
  // The next field (every TAB ends one).
  TextSpan next() {
    char *start = p_;
    char *tab = const_cast<char *>(findTab(start, static_cast<size_t>(end_ - start)));
    if (tab == nullptr) {
      p_ = nullptr;
      return {start, static_cast<int>(end_ - start)};
    }
    *tab = '\0';
    p_ = tab + 1;
    return {start, static_cast<int>(tab - start)};
  }
  // When the next field is a plain decimal (see parseDecimalPrefix), its
  // value, and the field is taken; otherwise false and nothing is taken.
  bool nextNumber(double *value) {
    const char *stop;
    if (p_ == nullptr || !parseDecimalPrefix(p_, value, &stop)) return false;
    if (stop == end_) {
      p_ = nullptr;
      return true;
    }
    if (*stop != '\t') return false;
    p_ = const_cast<char *>(stop) + 1;
    return true;
  }
  // Passes over the next n fields (n >= 1) without looking at them; returns
  // how many there were (fewer when the line ends first, the last field
  // without its TAB counting).
  int skip(int n) {
    int skipped = 0;
    char *p = p_;
#if defined(__SSE2__)
    // Sixteen bytes at a time: the TABs among them, counted.
    const __m128i tab = _mm_set1_epi8('\t');
    while (end_ - p >= 16) {
      unsigned mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), tab)));
      int tabs = __builtin_popcount(mask);
      if (skipped + tabs < n) {
        skipped += tabs;
        p += 16;
        continue;
      }
      for (int k = n - skipped; k > 1; k--) mask &= mask - 1;  // the TAB that ends field n
      p_ = p + __builtin_ctz(mask) + 1;
      return n;
    }
#endif
    for (; p < end_; p++) {
      if (*p != '\t') continue;
      if (++skipped == n) {
        p_ = p + 1;
        return n;
      }
    }
    p_ = nullptr;  // the last field ends the line
    return skipped + 1;
  }
  // The rest of the line, unsplit (empty once done).
  TextSpan rest() const {
    return p_ == nullptr ? TextSpan{end_, 0} : TextSpan{p_, static_cast<int>(end_ - p_)};
  }

 private:
  char *p_;
  char *end_;
};

// Makes an Array hold index: at least doubled, so that a line of millions
// of fields costs what its bytes cost (past a million elements the Array's
// own step is linear).  The count stays.
inline void growForIndex(Array *a, int index) {
  long long wanted = 2LL * a->capacity;
  if (wanted <= index) wanted = static_cast<long long>(index) + 1;
  if (wanted * a->elementSize > INT_MAX) wanted = static_cast<long long>(index) + 1;
  int count = a->count;
  uArray(a, static_cast<int>(wanted - 1));
  a->count = count;
}

// Stores value at index of an Array of T, as *uArray(a, index) = value
// would; the kernel is called only when the Array must grow.
template <typename T>
inline void storeValue(Array *a, int index, T value) {
  if (index >= a->capacity && index >= 0) growForIndex(a, index);
  if (index >= 0 && index < a->capacity) {
    if (index >= a->count) a->count = index + 1;
    reinterpret_cast<T *>(a->data)[index] = value;
    return;
  }
  *static_cast<T *>(uArray(a, index)) = value;
}

template <typename T>
inline void appendValue(Array *a, T value) {
  storeValue(a, a->count, value);
}

template <typename T>
inline T *values(const Array *a) {
  return reinterpret_cast<T *>(a->data);
}

// The fields of a line into spans (an Array of TextSpan, rewritten from
// index 0); returns their number.  A line with no TAB is one field, an
// empty line one empty field under kEach and none under kRuns.
inline int splitFields(char *line, size_t length, Tabs tabs, Array *spans) {
  FieldCursor fields(line, length);
  int n = 0;
  while (!fields.done()) {
    TextSpan field = fields.next();
    if (tabs == Tabs::kRuns && field.length == 0) continue;
    storeValue(spans, n++, field);
  }
  return n;
}

}  // namespace norvelio

#endif
