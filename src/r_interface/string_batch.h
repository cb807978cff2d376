// Many R strings made at once, in the order that suits R's table of strings.
//
// R keeps each distinct string once, in a global hash table whose buckets
// are chains running through R's heap; every Rf_mkCharLenCE walks the chain
// of its bucket.  Tens of thousands of names made in the order of a file
// reach all over the table and the heap, a cache miss at nearly every step:
// for a ranked list of 60,000 genes that was as long as all the rest of the
// read.  Made in the order of the table's own hash (djb2 of the bytes, the
// bucket being its low bits, at least 16 of them), consecutive calls walk
// neighbouring buckets and the chains the calls before them just made: a
// third of the time (29 against 9.5 ms of CPU for the 60,000 names).  The
// order comes from the reader, which sorts its names by that hash anyway.
// The strings are the same in any order; should R hash otherwise, only the
// time changes.
#ifndef NORVELIO_R_STRING_BATCH_H
#define NORVELIO_R_STRING_BATCH_H

#include <Rinternals.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "r_shapes.h"

namespace norvelio {

class StringBatch {
 public:
  // The strings to make, the items in the order given: item k holds the
  // text textOf(k), a Span, for the element placeOf(k) of the character
  // vector fill() fills, or for none when placeOf(k) < 0.  The order
  // should be that of the low 16 bits of the texts' tableHash()
  // (formats/text_index.h), which a reader's sort of its names gives
  // (RnkReader::byNameHash()); any other order gives the same strings,
  // slower.  The texts must outlive the batch.  Runs outside rcall() (it
  // may throw std::bad_alloc).
  template <typename TextOf, typename PlaceOf>
  StringBatch(const std::vector<int32_t> &items, TextOf &&textOf, PlaceOf &&placeOf) {
    strings_.reserve(items.size());
    for (int32_t k : items) {
      const auto place = placeOf(static_cast<size_t>(k));
      if (place >= 0) strings_.push_back({textOf(static_cast<size_t>(k)), static_cast<R_xlen_t>(place)});
    }
  }

  // Sets every text's CHARSXP at its place in out, a character vector long
  // enough; runs inside rcall().  The places are scattered over out: each
  // is fetched a few strings ahead, as is each text, so that neither waits
  // on memory.  Names made to collide in R's table make each string slow
  // to find there, the more the more were made: an interrupt is taken
  // every 20 ms, the clock looked at every 64 strings.
  void fill(SEXP out) const {
    const SEXP *slots = STRING_PTR_RO(out);
    const size_t n = strings_.size();
    auto lastCheck = std::chrono::steady_clock::now();
    for (size_t i = 0; i < n; i++) {
      if ((i & 63) == 63 && std::chrono::steady_clock::now() - lastCheck >= std::chrono::milliseconds(20)) {
        R_CheckUserInterrupt();
        lastCheck = std::chrono::steady_clock::now();
      }
      if (i + kAhead < n) {
        __builtin_prefetch(slots + strings_[i + kAhead].place);
        __builtin_prefetch(strings_[i + kAhead].text.text);
      }
      const Item &s = strings_[i];
      SET_STRING_ELT(out, s.place, charsxp(s.text.text, s.text.length));
    }
  }

 private:
  static constexpr size_t kAhead = 8;
  struct Item {
    Span text;
    R_xlen_t place;
  };
  std::vector<Item> strings_;  // in the order they are made
};

}  // namespace norvelio

#endif
