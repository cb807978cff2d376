// A protected R vector that a reader fills while it reads, when the length
// of its result is known only at the end: it doubles as it fills, and the
// result is then allocated once at its final length and filled from it.
// It holds the CHARSXPs and lists made for the lines read so far, so that
// no text has to be kept outside R in the meantime.
//
// Every member runs inside rcall() (it allocates through R).  start()
// leaves one entry on R's protection stack, which the routine unprotects
// with its result's entries; on an error R resets the stack itself.
#ifndef NORVELIO_R_GROWING_VECTOR_H
#define NORVELIO_R_GROWING_VECTOR_H

#include <Rinternals.h>

namespace norvelio {

class GrowingVector {
 public:
  void start(SEXPTYPE type, R_xlen_t capacity) {
    type_ = type;
    vector_ = Rf_allocVector(type, capacity);
    R_ProtectWithIndex(vector_, &index_);
  }
  R_xlen_t size() const { return size_; }
  SEXP get() const { return vector_; }

  // Appends a CHARSXP (character vectors) or any object (lists).
  void push(SEXP x) {
    if (size_ == Rf_xlength(vector_)) grow();
    if (type_ == STRSXP)
      SET_STRING_ELT(vector_, size_, x);
    else
      SET_VECTOR_ELT(vector_, size_, x);
    size_++;
  }
  SEXP stringAt(R_xlen_t i) const { return STRING_ELT(vector_, i); }
  SEXP elementAt(R_xlen_t i) const { return VECTOR_ELT(vector_, i); }

 private:
  void grow() {
    R_xlen_t capacity = Rf_xlength(vector_);
    SEXP larger = Rf_allocVector(type_, capacity > 0 ? 2 * capacity : 16);
    for (R_xlen_t i = 0; i < size_; i++) {
      if (type_ == STRSXP)
        SET_STRING_ELT(larger, i, STRING_ELT(vector_, i));
      else
        SET_VECTOR_ELT(larger, i, VECTOR_ELT(vector_, i));
    }
    vector_ = larger;
    R_Reprotect(vector_, index_);
  }

  SEXPTYPE type_ = VECSXP;
  SEXP vector_ = R_NilValue;
  PROTECT_INDEX index_ = 0;
  R_xlen_t size_ = 0;
};

}  // namespace norvelio

#endif
