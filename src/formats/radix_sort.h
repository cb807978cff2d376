// A stable sort of items by unsigned integer keys: a least-significant-digit
// radix sort, whose passes keep the order of equal digits by their nature.
// The keys and the items (numbers of the caller's entries) are permuted
// together; there are fewer than 2^31 of them (their numbers are int32_t).
// Memory comes from std::vector (it may throw std::bad_alloc).
#ifndef NORVELIO_FORMATS_RADIX_SORT_H
#define NORVELIO_FORMATS_RADIX_SORT_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace norvelio {

// Sorts *order by *key (of the same length), increasing; items of equal
// keys keep the order they had.  The keys are below 2^keyBits: a key of
// fewer bits takes fewer passes.
template <typename Key>
void radixSort(std::vector<Key> *key, std::vector<int32_t> *order, int keyBits = 8 * sizeof(Key)) {
  const size_t n = order->size();
  if (n < 2) return;
  // Digits of 11 bits: their counts stay in the processor's first cache.
  // The counts of every digit are taken in one reading of the keys: a
  // pass permutes the keys but leaves their digits' counts as they were.
  constexpr int kBits = 11;
  const int passes = (keyBits + kBits - 1) / kBits;
  constexpr Key kMask = (Key(1) << kBits) - 1;
  std::vector<uint32_t> counts(size_t(passes) << kBits);
  for (size_t i = 0; i < n; i++) {
    Key k = (*key)[i];
    for (int pass = 0; pass < passes; pass++)
      counts[(size_t(pass) << kBits) + ((k >> (pass * kBits)) & kMask)]++;
  }
  std::vector<Key> keyTmp(n);
  std::vector<int32_t> tmp(n);
  for (int pass = 0; pass < passes; pass++) {
    const int shift = pass * kBits;
    uint32_t *count = counts.data() + (size_t(pass) << kBits);
    // A digit all keys share moves nothing.
    if (count[((*key)[0] >> shift) & kMask] == n) continue;
    uint32_t at = 0;
    for (size_t d = 0; d <= size_t(kMask); d++) {
      uint32_t c = count[d];
      count[d] = at;
      at += c;
    }
    for (size_t i = 0; i < n; i++) {
      uint32_t to = count[((*key)[i] >> shift) & kMask]++;
      keyTmp[to] = (*key)[i];
      tmp[to] = (*order)[i];
    }
    key->swap(keyTmp);
    order->swap(tmp);
  }
}

}  // namespace norvelio

#endif
