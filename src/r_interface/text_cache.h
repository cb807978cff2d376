// The CHARSXPs a reader made during one call, found again by their bytes.
//
// Gene symbols and other short texts repeat many times in a file.  R's
// global CHARSXP table already gives the same CHARSXP for the same bytes,
// but every lookup there walks memory spread over R's whole heap; this
// small table, private to one call, holds a copy of each distinct text and
// its CHARSXP side by side, so a repeated text costs one hash and one
// comparison in memory the reader just touched.  get() returns exactly
// what Rf_mkCharLenCE(text, length, CE_NATIVE) returns, as long as every
// CHARSXP it handed out stays reachable from a protected object while the
// cache lives (the readers store each one in their protected results).
//
// The cache copies each distinct text it holds, so it pays only where texts
// repeat: a hit saves a lookup in R's global table, several times the cost
// of a miss here, so once more than three quarters of 65,536 lookups in a
// row were new texts it stops caching (and growing), and every later get()
// is a plain Rf_mkCharLenCE.
//
// reserve() runs outside rcall() (it allocates counted blocks, and die
// reports exhausted memory); get() runs inside rcall() and never
// allocates on the native heap: it uses the room reserved before.
#ifndef NORVELIO_R_TEXT_CACHE_H
#define NORVELIO_R_TEXT_CACHE_H

#include <Rinternals.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "norvelIO/alloc.h"

namespace norvelio {

class TextCache {
 public:
  TextCache() = default;
  ~TextCache() {
    releaseBlock(slots_);
    releaseBlock(offsets_);
    releaseBlock(bytes_);
  }
  TextCache(const TextCache &) = delete;
  TextCache &operator=(const TextCache &) = delete;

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
      char *larger = static_cast<char *>(countedBlock(capacity));
      if (bytesUsed_ > 0) memcpy(larger, bytes_, bytesUsed_);
      releaseBlock(bytes_);
      bytes_ = larger;
      bytesCapacity_ = capacity;
    }
  }

  // *hit, when given, tells whether the text was found in the cache.
  SEXP get(const char *text, size_t length, bool *hit = nullptr) {
    if (hit != nullptr) *hit = false;
    if (!active_) return Rf_mkCharLenCE(text, static_cast<int>(length), CE_NATIVE);
    uint64_t hash = hashOf(text, length);
    uint32_t tag = static_cast<uint32_t>(hash >> 32);
    size_t i = static_cast<size_t>(hash) & (capacity_ - 1);
    for (;; i = (i + 1) & (capacity_ - 1)) {
      const Slot &slot = slots_[i];
      if (slot.value == nullptr) break;
      // An empty text may be the only one so far, with no bytes stored.
      if (slot.tag == tag && slot.length == length &&
          (length == 0 || memcmp(bytes_ + offsets_[i], text, length) == 0)) {
        if (hit != nullptr) *hit = true;
        countLookup(false);
        return slot.value;
      }
    }
    SEXP value = Rf_mkCharLenCE(text, static_cast<int>(length), CE_NATIVE);
    Slot &slot = slots_[i];
    slot.tag = tag;
    slot.length = static_cast<uint32_t>(length);
    slot.value = value;
    offsets_[i] = bytesUsed_;
    if (length > 0) memcpy(bytes_ + bytesUsed_, text, length);
    bytesUsed_ += length;
    used_++;
    countLookup(true);
    return value;
  }

 private:
  // 16 bytes, so that the table of a file's distinct genes stays small
  // enough for the processor's caches; the text's place in bytes_ is read
  // only when the tag and the length match.
  struct Slot {
    uint32_t tag;  // the hash's upper half
    uint32_t length;
    SEXP value;  // null: an empty slot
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

  static void *countedBlock(size_t size) {
    qlx_allocCnt++;
    return qlx_mallocs(size);
  }
  static void releaseBlock(void *block) {
    if (block == nullptr) return;
    free(block);
    qlx_allocCnt--;
  }

  void rehash(size_t capacity) {
    Slot *slots = static_cast<Slot *>(countedBlock(capacity * sizeof(Slot)));
    size_t *offsets;
    try {
      offsets = static_cast<size_t *>(countedBlock(capacity * sizeof(size_t)));
    } catch (...) {
      releaseBlock(slots);
      throw;
    }
    for (size_t i = 0; i < capacity; i++) slots[i].value = nullptr;
    for (size_t j = 0; j < capacity_; j++) {
      if (slots_[j].value == nullptr) continue;
      size_t length = slots_[j].length;
      uint64_t hash = hashOf(bytes_ + offsets_[j], length);
      size_t i = static_cast<size_t>(hash) & (capacity - 1);
      while (slots[i].value != nullptr) i = (i + 1) & (capacity - 1);
      slots[i] = slots_[j];
      offsets[i] = offsets_[j];
    }
    releaseBlock(slots_);
    releaseBlock(offsets_);
    slots_ = slots;
    offsets_ = offsets;
    capacity_ = capacity;
  }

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

}  // namespace norvelio

#endif
