// The pieces of R the readers' sinks share: a text as an R string, a
// character vector of texts or of names, and the texts of a file kept in R
// while it is read, each distinct text made once.  A sink builds its shape
// (a character vector, a factor or a matrix, the gene-set columns) from
// these; what only one sink builds stays in its routine's file.
//
// Everything here runs inside rcall() (it allocates through R), except
// where a member says otherwise.
#ifndef NORVELIO_R_SHAPES_H
#define NORVELIO_R_SHAPES_H

#include <Rinternals.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "../formats/fields.h"
#include "../formats/rules.h"
#include "growing_vector.h"
#include "text_cache.h"

namespace norvelio {

// A text of the formats layer as an R string (a CHARSXP).
inline SEXP charsxp(const char *text, size_t length) {
  return Rf_mkCharLenCE(text, static_cast<int>(length), CE_NATIVE);
}
inline SEXP charsxp(const Span &t) { return charsxp(t.text, t.length); }
inline SEXP charsxp(const TextSpan &t) { return charsxp(t.text, static_cast<size_t>(t.length)); }

// The texts as a character vector, in their order.
inline SEXP stringVector(const std::vector<std::string> &texts) {
  SEXP v = Rf_protect(Rf_allocVector(STRSXP, static_cast<R_xlen_t>(texts.size())));
  for (size_t i = 0; i < texts.size(); i++)
    SET_STRING_ELT(v, static_cast<R_xlen_t>(i), charsxp(texts[i].data(), texts[i].size()));
  Rf_unprotect(1);
  return v;
}

// Names written in the code ("name", "description", ...) as a character
// vector, for a list's names.
inline SEXP namesOf(std::initializer_list<const char *> names) {
  SEXP v = Rf_protect(Rf_allocVector(STRSXP, static_cast<R_xlen_t>(names.size())));
  R_xlen_t i = 0;
  for (const char *name : names) SET_STRING_ELT(v, i++, Rf_mkChar(name));
  Rf_unprotect(1);
  return v;
}

// What a reader's sink ends with: the R object it made, and what the read
// warns of ("" for nothing), said without the file, which readRoutine()
// (reader.h) names.
struct SinkResult {
  SEXP value = R_NilValue;
  std::string warning;
};

// The texts a sink takes a batch at a time (genes, mostly), kept as R
// strings in file order until the end of the file, when the result is
// allocated at its final length: a text met before in the read is the
// string made for it then (TextCache).
class KeptTexts {
 public:
  void start() { kept_.start(STRSXP); }
  void push(const TextSpan &t) { kept_.push(seen_.get(t.text, static_cast<size_t>(t.length))); }
  R_xlen_t size() const { return kept_.size(); }
  SEXP at(R_xlen_t i) const { return kept_.stringAt(i); }
  // All of them, as a character vector.
  SEXP vector() const {
    const R_xlen_t n = kept_.size();
    SEXP v = Rf_protect(Rf_allocVector(STRSXP, n));
    for (R_xlen_t i = 0; i < n; i++) SET_STRING_ELT(v, i, kept_.stringAt(i));
    Rf_unprotect(1);
    return v;
  }

 private:
  GrowingVector kept_;
  TextCache seen_;
};

}  // namespace norvelio

#endif
