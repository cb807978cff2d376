// The distinct texts a reader met during one call, each with a value, found
// again by their bytes: a small open-addressing table private to the call.
// It knows nothing of R, so it serves the reader's own thread (TextCache,
// a text's CHARSXP) and the thread that parses ahead of it (RepeatFinder,
// where a text was first met) alike.
//
// The table copies each distinct text it holds, so it pays only where texts
// repeat: once more than three quarters of 65,536 lookups in a row were new
// texts it stops holding texts (and growing), and every later lookup finds
// nothing.
//
// reserve() makes room (at least once before the first find()); find() and
// hold() never allocate.  The blocks are the table's own, from the heap
// without the kernel's count (the thread parsing ahead allocates them while
// the reader's thread runs), released with the table.
#ifndef NORVELIO_R_TEXT_TABLE_H
#define NORVELIO_R_TEXT_TABLE_H

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "boundary.h"
#include "diagnostics/allocseam.h"

namespace norvelio {

template <typename Value>
class TextTable {
 public:
  // none: the value no held text has, which find() returns for a text not
  // held.
  explicit TextTable(Value none) : none_(none) {}
  ~TextTable() {
    releaseBlock(slots_);
    releaseBlock(offsets_);
    releaseBlock(bytes_);
  }
  TextTable(const TextTable &) = delete;
  TextTable &operator=(const TextTable &) = delete;

  // False once the table has stopped holding texts.
  bool active() const { return active_; }

  // Room for `texts` more distinct texts of `bytes` bytes in all.
  void reserve(size_t texts, size_t bytes) {
    if (!active_) return;
    if (!roomFor(used_ + texts, capacity_)) {
      size_t capacity = capacity_ > 0 ? capacity_ : 1024;
      while (!roomFor(used_ + texts, capacity)) capacity *= 2;
      rehash(capacity);
    }
    if (bytesUsed_ + bytes > bytesCapacity_) {
      size_t capacity = bytesCapacity_ > 0 ? bytesCapacity_ * 2 : 65536;
      if (capacity < bytesUsed_ + bytes) capacity = bytesUsed_ + bytes;
      char *larger = static_cast<char *>(newBlock(capacity));
      if (bytesUsed_ > 0) memcpy(larger, bytes_, bytesUsed_);
      releaseBlock(bytes_);
      bytes_ = larger;
      bytesCapacity_ = capacity;
    }
  }

  // Where a text was looked up: its slot, found or free.
  struct Place {
    size_t slot;
    uint32_t tag;
  };

  // The value held with the text, or none; *place says where to hold()
  // the text if it was not found.  An inactive table finds nothing.
  Value find(const char *text, size_t length, Place *place) {
    if (!active_) return none_;
    uint64_t hash = hashOf(text, length);
    uint32_t tag = static_cast<uint32_t>(hash >> 32);
    size_t i = static_cast<size_t>(hash) & (capacity_ - 1);
    for (;; i = (i + 1) & (capacity_ - 1)) {
      const Slot &slot = slots_[i];
      if (slot.value == none_) break;
      // An empty text may be the only one so far, with no bytes stored.
      if (slot.tag == tag && slot.length == length &&
          (length == 0 || memcmp(bytes_ + offsets_[i], text, length) == 0)) {
        countLookup(false);
        return slot.value;
      }
    }
    *place = {i, tag};
    return none_;
  }

  // Holds a text find() did not find, at the place it gave, with its
  // value (not none); within the room reserved.
  void hold(const Place &place, const char *text, size_t length, Value value) {
    if (!active_) return;
    Slot &slot = slots_[place.slot];
    slot.tag = place.tag;
    slot.length = static_cast<uint32_t>(length);
    slot.value = value;
    offsets_[place.slot] = bytesUsed_;
    if (length > 0) memcpy(bytes_ + bytesUsed_, text, length);
    bytesUsed_ += length;
    used_++;
    countLookup(true);
  }

 private:
  // 16 bytes for a pointer or a 64-bit value, so that the table of a
  // file's distinct genes stays small enough for the processor's caches;
  // the text's place in bytes_ is read only when the tag and the length
  // match.
  struct Slot {
    uint32_t tag;  // the hash's upper half
    uint32_t length;
    Value value;  // none_: an empty slot
  };

  static constexpr size_t kWindow = 65536;
  void countLookup(bool miss) {
    windowMisses_ += miss ? 1 : 0;
    if (++windowLookups_ < kWindow) return;
    if (4 * windowMisses_ > 3 * windowLookups_) active_ = false;
    windowLookups_ = 0;
    windowMisses_ = 0;
  }

  // At most 7 entries in 10 slots.
  static bool roomFor(size_t entries, size_t capacity) { return entries * 10 <= capacity * 7; }

  static uint64_t hashOf(const char *p, size_t n) {
    uint64_t h = 0x9e3779b97f4a7c15ULL ^ n;
    for (; n >= 8; p += 8, n -= 8) {
      uint64_t w;
      memcpy(&w, p, 8);
      h = (h ^ w) * 0xff51afd7ed558ccdULL;
      h ^= h >> 32;
    }
    if (n > 0) {
      uint64_t w = 0;
      memcpy(&w, p, n);
      h = (h ^ w) * 0xc4ceb9fe1a85ec53ULL;
    }
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 32);
  }

  static void *newBlock(size_t size) {
    void *block = heapMalloc(size);
    if (block == nullptr) fail("Cannot allocate %zu bytes for the texts of the input\n", size);
    return block;
  }
  static void releaseBlock(void *block) { free(block); }

  void rehash(size_t capacity) {
    Slot *slots = static_cast<Slot *>(newBlock(capacity * sizeof(Slot)));
    size_t *offsets;
    try {
      offsets = static_cast<size_t *>(newBlock(capacity * sizeof(size_t)));
    } catch (...) {
      releaseBlock(slots);
      throw;
    }
    for (size_t i = 0; i < capacity; i++) slots[i].value = none_;
    for (size_t j = 0; j < capacity_; j++) {
      if (slots_[j].value == none_) continue;
      size_t length = slots_[j].length;
      uint64_t hash = hashOf(bytes_ + offsets_[j], length);
      size_t i = static_cast<size_t>(hash) & (capacity - 1);
      while (slots[i].value != none_) i = (i + 1) & (capacity - 1);
      slots[i] = slots_[j];
      offsets[i] = offsets_[j];
    }
    releaseBlock(slots_);
    releaseBlock(offsets_);
    slots_ = slots;
    offsets_ = offsets;
    capacity_ = capacity;
  }

  const Value none_;
  Slot *slots_ = nullptr;
  size_t *offsets_ = nullptr;  // where the text of each slot begins in bytes_
  size_t capacity_ = 0;  // a power of two, or 0 before the first reserve
  size_t used_ = 0;
  char *bytes_ = nullptr;
  size_t bytesCapacity_ = 0;
  size_t bytesUsed_ = 0;
  bool active_ = true;
  size_t windowLookups_ = 0;
  size_t windowMisses_ = 0;
};

// Finds the texts of one column met before during a read, on a thread that
// does not call R: firstOf() gives the place a text was first met at, so
// that the reader takes the CHARSXP it made there again instead of asking
// R's table.  A column whose texts were more than three quarters new over
// its first 256 (loci, titles, free text) is not looked at from then on.
class RepeatFinder {
 public:
  // The place where the text was met first, or -1 when it is met here
  // first (it is then held with `place`) or not looked up.
  int64_t firstOf(const char *text, size_t length, int64_t place) {
    if (lookups_ >= kTrialTexts && 4 * hits_ < lookups_) return -1;
    seen_.reserve(1, length);
    TextTable<int64_t>::Place free;
    int64_t first = seen_.find(text, length, &free);
    lookups_++;
    if (first >= 0) {
      hits_++;
      return first;
    }
    seen_.hold(free, text, length, place);
    return -1;
  }

 private:
  static constexpr int kTrialTexts = 256;
  TextTable<int64_t> seen_{-1};
  int lookups_ = 0;
  int hits_ = 0;
};

}  // namespace norvelio

#endif
