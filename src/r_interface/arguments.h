// Decoding of routine arguments.
#ifndef NORVELIO_R_ARGUMENTS_H
#define NORVELIO_R_ARGUMENTS_H

#include <cpp11/R.hpp>

namespace norvelio {

// A private, writable copy of the bytes of element 0 of a character vector
// (NA reads as "NA"); the caller frees it.  Anything but a character vector
// with at least one element is refused with an R error naming the argument.
char *copyFirstString(SEXP x, const char *argumentName);

// The same for the writer's file name, converted by Rf_asChar first.
char *copyAsChar(SEXP x);

}  // namespace norvelio

#endif
