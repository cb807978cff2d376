// A protected store of R objects that a reader fills while it reads, when
// the length of its result is known only at the end; the result is then
// allocated once at its final length and filled from it.  It holds the
// CHARSXPs and lists made for the lines read so far, so that no text has to
// be kept outside R in the meantime.
//
// The elements sit in chunks of a fixed size, listed in one protected list:
// growing adds a chunk and never copies the elements already stored.
//
// Every member runs inside rcall() (it allocates through R).  The list of
// chunks is kept by a Preserved, let go with the store on every road.
#ifndef NORVELIO_R_GROWING_VECTOR_H
#define NORVELIO_R_GROWING_VECTOR_H

#include <Rinternals.h>

#include "boundary.h"

namespace norvelio {

class GrowingVector {
 public:
  static constexpr R_xlen_t kChunk = 16384;

  // type: STRSXP for CHARSXPs, VECSXP for any object.
  void start(SEXPTYPE type) {
    type_ = type;
    chunks_.set(Rf_allocVector(VECSXP, 16));
  }
  R_xlen_t size() const { return size_; }

  // x may be an object nothing protects yet (a CHARSXP just made): it is
  // protected while a new chunk is allocated.
  void push(SEXP x) {
    R_xlen_t at = size_ % kChunk;
    if (at == 0) {
      Rf_protect(x);
      addChunk();
      Rf_unprotect(1);
    }
    if (type_ == STRSXP)
      SET_STRING_ELT(current_, at, x);
    else
      SET_VECTOR_ELT(current_, at, x);
    size_++;
  }
  SEXP stringAt(R_xlen_t i) const { return STRING_ELT(VECTOR_ELT(chunks_, i / kChunk), i % kChunk); }
  // Asks for the CHARSXP at i (if any) ahead of its use: the CHARSXPs lie
  // all over R's heap, and storing one reads its header.
  void prefetchString(R_xlen_t i) const {
    if (i < size_) __builtin_prefetch(STRING_PTR_RO(VECTOR_ELT(chunks_, i / kChunk))[i % kChunk]);
  }
  SEXP elementAt(R_xlen_t i) const { return VECTOR_ELT(VECTOR_ELT(chunks_, i / kChunk), i % kChunk); }

 private:
  void addChunk() {
    R_xlen_t chunk = size_ / kChunk;
    R_xlen_t listed = Rf_xlength(chunks_);
    if (chunk == listed) {
      SEXP longer = Rf_protect(Rf_allocVector(VECSXP, 2 * listed));
      for (R_xlen_t c = 0; c < listed; c++) SET_VECTOR_ELT(longer, c, VECTOR_ELT(chunks_, c));
      chunks_.set(longer);
      Rf_unprotect(1);
    }
    current_ = Rf_allocVector(type_, kChunk);
    SET_VECTOR_ELT(chunks_, chunk, current_);
  }

  SEXPTYPE type_ = VECSXP;
  Preserved chunks_;
  SEXP current_ = R_NilValue;  // the last chunk, listed in chunks_
  R_xlen_t size_ = 0;
};

}  // namespace norvelio

#endif
