// An exact index of texts: each distinct text with the number of the item
// it was first met in.  The texts stay where the caller keeps them; the
// index holds only a 32-bit hash (which also gives the slot) and the item's
// number per slot, and asks the caller for an item's text when a hash
// matches, so that growing never reads a text.
//
// Unlike the readers' cache of repeated texts, it never stops holding: a
// text not found was never met.  Memory comes from std::vector (it may
// throw std::bad_alloc).
#ifndef NORVELIO_FORMATS_TEXT_INDEX_H
#define NORVELIO_FORMATS_TEXT_INDEX_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "rules.h"

namespace norvelio {

// djb2 of a text's bytes, each taken as a plain char: the hash R's own
// table of strings keys its buckets by (the low bits).  Items ordered by
// it are in the order in which that table makes their strings fastest
// (r_interface/string_batch.h).
inline uint32_t tableHash(const char *p, size_t n) {
  uint32_t h = 5381;
  for (size_t i = 0; i < n; i++) h = h * 33 + static_cast<uint32_t>(static_cast<int>(p[i]));
  return h;
}

// The hash of a text, shared with the readers' cache of repeated texts.
inline uint64_t hashText(const char *p, size_t n) {
  uint64_t h = 0x9e3779b97f4a7c15ULL ^ n;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    memcpy(&w, p, 8);
    h = (h ^ w) * 0xff51afd7ed558ccdULL;
    h ^= h >> 32;
  }
  if (n > 0) {
    // The last 1 to 7 bytes as one word, as memcpy(&w, p, n) into a zeroed
    // w gives it, from two loads that may overlap: most gene symbols are
    // shorter than 8 bytes, and a copy of a varying length is a loop.
    uint64_t w;
    if (n >= 4) {
      uint32_t lo, hi;
      memcpy(&lo, p, 4);
      memcpy(&hi, p + n - 4, 4);
      w = lo | (static_cast<uint64_t>(hi) << (8 * (n - 4)));
    } else if (n >= 2) {
      uint16_t lo, hi;
      memcpy(&lo, p, 2);
      memcpy(&hi, p + n - 2, 2);
      w = lo | (static_cast<uint64_t>(hi) << (8 * (n - 2)));
    } else {
      w = static_cast<unsigned char>(p[0]);
    }
    h = (h ^ w) * 0xc4ceb9fe1a85ec53ULL;
  }
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ULL;
  return h ^ (h >> 32);
}

class TextIndex {
 public:
  // Room for `expected` texts without growing.
  explicit TextIndex(size_t expected = 0) { resize(capacityFor(expected)); }

  // The item first met with this text; when there is none, item is held
  // for it and -1 returned.  textOf(k) gives item k's text (a Span).
  template <typename TextOf>
  int32_t findOrHold(const char *p, size_t n, int32_t item, TextOf &&textOf) {
    return findOrHold(tagOf(p, n), p, n, item, textOf);
  }

  // A caller that looks up many texts in turn may hash each one ahead
  // (tagOf), ask for its slot (prefetch) and then for the text of the item
  // its search begins at (firstItem), so that the memory a lookup reads is
  // on its way well before findOrHold(tag, ...) reads it.
  static uint32_t tagOf(const char *p, size_t n) { return static_cast<uint32_t>(hashText(p, n) >> 32); }
  void prefetch(uint32_t tag) const { __builtin_prefetch(&slots_[tag & (slots_.size() - 1)]); }
  // -1 when that slot is free.
  int32_t firstItem(uint32_t tag) const { return slots_[tag & (slots_.size() - 1)].item; }

  // findOrHold for the text whose tagOf() is tag.
  template <typename TextOf>
  int32_t findOrHold(uint32_t tag, const char *p, size_t n, int32_t item, TextOf &&textOf) {
    size_t mask = slots_.size() - 1;
    size_t i = tag & mask;
    for (;; i = (i + 1) & mask) {
      Slot &s = slots_[i];
      if (s.item < 0) break;
      if (s.tag == tag) {
        Span t = textOf(s.item);
        if (t.length == n && (n == 0 || memcmp(t.text, p, n) == 0)) return s.item;
      }
    }
    slots_[i] = {tag, item};
    if (++used_ * 10 > slots_.size() * 7) grow();
    return -1;
  }

  // The item first met with this text, or -1.
  template <typename TextOf>
  int32_t find(const char *p, size_t n, TextOf &&textOf) const {
    uint32_t tag = static_cast<uint32_t>(hashText(p, n) >> 32);
    size_t mask = slots_.size() - 1;
    for (size_t i = tag & mask;; i = (i + 1) & mask) {
      const Slot &s = slots_[i];
      if (s.item < 0) return -1;
      if (s.tag == tag) {
        Span t = textOf(s.item);
        if (t.length == n && (n == 0 || memcmp(t.text, p, n) == 0)) return s.item;
      }
    }
  }

 private:
  struct Slot {
    uint32_t tag;  // the text's hash
    int32_t item;  // -1: free
  };

  static size_t capacityFor(size_t texts) {
    size_t c = 16;
    while (texts * 10 > c * 7) c *= 2;
    return c;
  }
  void resize(size_t capacity) { slots_.assign(capacity, Slot{0, -1}); }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2, Slot{0, -1});
    old.swap(slots_);
    size_t mask = slots_.size() - 1;
    for (const Slot &s : old) {
      if (s.item < 0) continue;
      size_t i = s.tag & mask;
      while (slots_[i].item >= 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace norvelio

#endif
