/*
 * Copies text out of R objects into malloc'ed C strings, reporting failures as exceptions that
 * routine() catches.
 */
#include "arguments.h"

#include <cstring>
#include <new>

#include "boundary.h"

namespace norvelio {

namespace {
char *duplicate(const char *text) {
  char *copy = strdup(text);
  if (copy == nullptr) throw std::bad_alloc();
  return copy;
}
}  // namespace

char *copyFirstString(SEXP x, const char *argumentName) {
  if (TYPEOF(x) != STRSXP || XLENGTH(x) < 1)
    fail("'%s' must be a character vector with at least one element", argumentName);
  return duplicate(R_CHAR(STRING_ELT(x, 0)));
}

char *copyAsChar(SEXP x) {
  const char *text = rcall([&] { return R_CHAR(Rf_asChar(x)); });
  // Kept outside rcall() because duplicate() may throw, and a C++ exception must not cross R's C
  // frames.
  return duplicate(text);
}

}  // namespace norvelio
