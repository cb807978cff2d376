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
// Once the texts stop repeating (see TextTable) every get() is a plain
// Rf_mkCharLenCE.  get() runs inside rcall().
#ifndef NORVELIO_R_TEXT_CACHE_H
#define NORVELIO_R_TEXT_CACHE_H

#include <Rinternals.h>

#include "../formats/text_table.h"

namespace norvelio {

class TextCache {
 public:
  SEXP get(const char *text, size_t length) {
    TextTable<SEXP>::Place free;
    SEXP value = table_.find(text, length, &free);
    if (value != nullptr) return value;
    value = Rf_mkCharLenCE(text, static_cast<int>(length), CE_NATIVE);
    table_.hold(free, text, length, value);
    return value;
  }

 private:
  TextTable<SEXP> table_{nullptr};
};

}  // namespace norvelio

#endif
