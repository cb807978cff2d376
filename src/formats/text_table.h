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
// The table grows as texts are held, in blocks of its own from the heap
// (not counted by the kernel: the thread parsing ahead allocates them while
// the reader's thread runs), released with the table.  It never throws and
// never calls R, so it may run inside rcall(): when memory runs out it just
// holds no more texts.
#ifndef NORVELIO_FORMATS_TEXT_TABLE_H
#define NORVELIO_FORMATS_TEXT_TABLE_H

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "text_index.h"
#include "diagnostics/allocseam.h"

namespace norvelio {

template <typename Value>
class TextTable {
 public:
  // none: the value no held text has, which find() returns for a text not
  // held.
  explicit TextTable(Value none) : none_(none) {}
  ~TextTable() {
    free(slots_);
    free(offsets_);
    free(bytes_);
  }
  TextTable(const TextTable &) = delete;
  TextTable &operator=(const TextTable &) = delete;

  // Where a text was looked up: its slot, found or free.
  struct Place {
    size_t slot;
    uint32_t tag;
  };

  // The value held with the text, or none; *place says where to hold()
  // the text if it was not found.  An inactive table finds nothing.
  Value find(const char *text, size_t length, Place *place) {
    if (!active_ || capacity_ == 0) {
      *place = {0, 0};
      return none_;
    }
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
  // value (not none).
  void hold(Place place, const char *text, size_t length, Value value) {
    if (!active_) return;
    countLookup(true);
    if (!roomFor(used_ + 1, capacity_) || bytesUsed_ + length > bytesCapacity_) {
      if (!grow(length)) return;
      place = placeOf(text, length);
    }
    Slot &slot = slots_[place.slot];
    slot.tag = place.tag;
    slot.length = static_cast<uint32_t>(length);
    slot.value = value;
    offsets_[place.slot] = bytesUsed_;
    if (length > 0) memcpy(bytes_ + bytesUsed_, text, length);
    bytesUsed_ += length;
    used_++;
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

  // The free slot for a text the table does not hold.
  Place placeOf(const char *text, size_t length) const {
    uint64_t hash = hashOf(text, length);
    size_t i = static_cast<size_t>(hash) & (capacity_ - 1);
    while (slots_[i].value != none_) i = (i + 1) & (capacity_ - 1);
    return {i, static_cast<uint32_t>(hash >> 32)};
  }

  // Room for one more text of `length` bytes; false when memory ran out.
  bool grow(size_t length) {
    if (!roomFor(used_ + 1, capacity_) && !rehash(capacity_ > 0 ? 2 * capacity_ : 1024)) return false;
    if (bytesUsed_ + length > bytesCapacity_) {
      size_t capacity = bytesCapacity_ > 0 ? bytesCapacity_ * 2 : 65536;
      if (capacity < bytesUsed_ + length) capacity = bytesUsed_ + length;
      char *larger = static_cast<char *>(heapMalloc(capacity));
      if (larger == nullptr) return false;
      if (bytesUsed_ > 0) memcpy(larger, bytes_, bytesUsed_);
      free(bytes_);
      bytes_ = larger;
      bytesCapacity_ = capacity;
    }
    return true;
  }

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

  static uint64_t hashOf(const char *p, size_t n) { return hashText(p, n); }

  bool rehash(size_t capacity) {
    Slot *slots = static_cast<Slot *>(heapMalloc(capacity * sizeof(Slot)));
    size_t *offsets = static_cast<size_t *>(heapMalloc(capacity * sizeof(size_t)));
    if (slots == nullptr || offsets == nullptr) {
      free(slots);
      free(offsets);
      return false;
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
    free(slots_);
    free(offsets_);
    slots_ = slots;
    offsets_ = offsets;
    capacity_ = capacity;
    return true;
  }

  const Value none_;
  Slot *slots_ = nullptr;
  size_t *offsets_ = nullptr;  // where the text of each slot begins in bytes_
  size_t capacity_ = 0;  // a power of two, or 0 before the first text is held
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
  int64_t lookups_ = 0;
  int64_t hits_ = 0;
};

}  // namespace norvelio

#endif
