// The genes of one set met so far, by CHARSXP, to count the genes that
// repeat one before them in the set.  R keeps one CHARSXP per text and
// encoding, so equal genes read from a file are one address.  Plain data
// code: it may run inside rcall() once start() has made room (start
// allocates; seenBefore never does).
#ifndef NORVELIO_R_SEEN_GENES_H
#define NORVELIO_R_SEEN_GENES_H

#include <Rinternals.h>

#include <cstdint>
#include <vector>

namespace norvelio {

// The table is kept between sets and emptied by a new generation, not by
// clearing.
class SeenGenes {
 public:
  // Makes room for a set of n genes (allocates; start() then does not).
  void reserve(R_xlen_t n) {
    size_t want = sizeFor(n);
    if (want > slots_.size()) {
      slots_.assign(want, Slot{});
      generation_ = 0;
    }
  }
  // Starts a set of n genes.
  void start(R_xlen_t n) {
    reserve(n);
    size_t want = sizeFor(n);
    size_ = want;
    shift_ = 64 - __builtin_ctzll(want);
    generation_++;
  }
  // True when x was seen in this set before; notes it otherwise.
  bool seenBefore(SEXP x) {
    size_t mask = size_ - 1;
    for (size_t i = static_cast<size_t>((reinterpret_cast<uintptr_t>(x) * 0x9e3779b97f4a7c15ULL) >> shift_);;
         i = (i + 1) & mask) {
      Slot &s = slots_[i];
      if (s.generation != generation_) {
        s.generation = generation_;
        s.text = x;
        return false;
      }
      if (s.text == x) return true;
    }
  }

 private:
  static size_t sizeFor(R_xlen_t n) {
    size_t want = 16;
    while (want < 2 * static_cast<size_t>(n)) want *= 2;
    return want;
  }
  struct Slot {
    SEXP text = nullptr;
    uint64_t generation = 0;
  };
  std::vector<Slot> slots_;
  size_t size_ = 0;
  int shift_ = 64;
  uint64_t generation_ = 0;
};

}  // namespace norvelio

#endif
