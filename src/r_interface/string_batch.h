// Many R strings made at once, in the order that suits R's table of strings.
//
// R keeps each distinct string once, in a global hash table whose buckets
// are chains running through R's heap; every Rf_mkCharLenCE walks the chain
// of its bucket.  Tens of thousands of names made in the order of a file
// reach all over the table and the heap, a cache miss at nearly every step:
// for a ranked list of 60,000 genes that was as long as all the rest of the
// read.  Made in the order of the table's own hash (djb2 of the bytes, the
// bucket being its low bits, at least 16 of them), consecutive calls walk
// neighbouring buckets and the chains the calls before them just made, and
// read their texts one after another from one buffer: a third of the time
// (29 against 9.5 ms of CPU for the 60,000 names).  The order comes from
// the reader, which sorts its names by that hash anyway.
// The strings are the same in any order; should R hash otherwise, only the
// time changes.
#ifndef NORVELIO_R_STRING_BATCH_H
#define NORVELIO_R_STRING_BATCH_H

#include <Rinternals.h>

#include <cstdint>
#include <string>
#include <vector>

#include "format_reader.h"

namespace norvelio {

class StringBatch {
 public:
  // The strings to make, the items in the order given: item k holds the
  // text textOf(k), a Span, for the element placeOf(k) of the character
  // vector fill() fills, or for none when placeOf(k) < 0.  The order
  // should be that of the low 16 bits of the texts' tableHash()
  // (formats/text_index.h), which a reader's sort of its names gives
  // (RnkReader::byNameHash()); any other order gives the same strings,
  // slower.  The texts are copied: they need not outlive the batch.  Runs
  // outside rcall() (it may throw std::bad_alloc).
  template <typename TextOf, typename PlaceOf>
  StringBatch(const std::vector<int32_t> &items, TextOf &&textOf, PlaceOf &&placeOf) {
    size_t total = 0, kept = 0;
    for (int32_t k : items) {
      if (placeOf(static_cast<size_t>(k)) < 0) continue;
      total += textOf(static_cast<size_t>(k)).length;
      kept++;
    }
    texts_.reserve(total);
    ends_.reserve(kept);
    places_.reserve(kept);
    for (int32_t k : items) {
      const auto place = placeOf(static_cast<size_t>(k));
      if (place < 0) continue;
      Span t = textOf(static_cast<size_t>(k));
      texts_.append(t.text, t.length);
      ends_.push_back(texts_.size());
      places_.push_back(static_cast<R_xlen_t>(place));
    }
  }

  // Sets every text's CHARSXP at its place in out, a character vector long
  // enough; runs inside rcall().
  void fill(SEXP out) const {
    size_t start = 0;
    for (size_t i = 0; i < places_.size(); i++) {
      SET_STRING_ELT(out, places_[i], charsxp(texts_.data() + start, ends_[i] - start));
      start = ends_[i];
    }
  }

 private:
  std::string texts_;  // one after another, in the order they are made
  std::vector<size_t> ends_;
  std::vector<R_xlen_t> places_;
};

}  // namespace norvelio

#endif
