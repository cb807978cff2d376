#include "input.h"

#include <string>

#include "arguments.h"
#include "boundary.h"
#include "holders.h"
#include "io/linesource.h"

namespace norvelio {

namespace {

// Anything but the list of bytes and name is taken as a file name, and
// refused as one.
bool isBytes(SEXP file) {
  return TYPEOF(file) == VECSXP && XLENGTH(file) == 2 && TYPEOF(VECTOR_ELT(file, 0)) == RAWSXP &&
         TYPEOF(VECTOR_ELT(file, 1)) == STRSXP && XLENGTH(VECTOR_ELT(file, 1)) == 1;
}

}  // namespace

std::string inputName(SEXP file, const char *argumentName) {
  if (isBytes(file)) return R_CHAR(STRING_ELT(VECTOR_ELT(file, 1), 0));
  TextCopy fileName(copyFirstString(file, argumentName));
  return fileName.get();
}

LineStream *openInput(SEXP file, const char *argumentName) {
  if (isBytes(file)) {
    SEXP bytes = VECTOR_ELT(file, 0);
    // RAW() may have to make the bytes of a vector R keeps otherwise.
    const char *data = rcall([&] { return reinterpret_cast<const char *>(RAW(bytes)); });
    std::string name = R_CHAR(STRING_ELT(VECTOR_ELT(file, 1), 0));
    return lsOpenBytes(data, static_cast<size_t>(XLENGTH(bytes)), name.c_str());
  }
  TextCopy fileName(copyFirstString(file, argumentName));
  return lsOpenInput(fileName.get());
}

LineStream *openText(SEXP text, const char *argumentName) {
  if (TYPEOF(text) != STRSXP || XLENGTH(text) < 1)
    fail("'%s' must be a character vector with at least one element", argumentName);
  SEXP s = STRING_ELT(text, 0);
  return lsOpenText(R_CHAR(s), static_cast<size_t>(LENGTH(s)));
}

}  // namespace norvelio
