#include "input.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "arguments.h"
#include "boundary.h"
#include "holders.h"
#include "io/linesource.h"
#include "url_input.h"

namespace norvelio {

namespace {

// A raw vector, or a list of raw vectors (a content read in blocks).
bool isBytes(SEXP x) {
  if (TYPEOF(x) == RAWSXP) return true;
  if (TYPEOF(x) != VECSXP) return false;
  for (R_xlen_t i = 0; i < XLENGTH(x); i++)
    if (TYPEOF(VECTOR_ELT(x, i)) != RAWSXP) return false;
  return true;
}

// The list of bytes and name that R/input.R makes of anything but a file.
bool isSource(SEXP file) {
  return TYPEOF(file) == VECSXP && XLENGTH(file) == 2 && isBytes(VECTOR_ELT(file, 0)) &&
         TYPEOF(VECTOR_ELT(file, 1)) == STRSXP && XLENGTH(VECTOR_ELT(file, 1)) == 1;
}

// A file R holds open, as R/input.R hands it over: its path, the name its
// messages give it, and the place the read starts.
bool isFileAt(SEXP file) {
  return TYPEOF(file) == VECSXP && XLENGTH(file) == 3 && TYPEOF(VECTOR_ELT(file, 0)) == STRSXP &&
         XLENGTH(VECTOR_ELT(file, 0)) == 1 && TYPEOF(VECTOR_ELT(file, 1)) == STRSXP &&
         XLENGTH(VECTOR_ELT(file, 1)) == 1 && TYPEOF(VECTOR_ELT(file, 2)) == REALSXP &&
         XLENGTH(VECTOR_ELT(file, 2)) == 1;
}

// A pipe R has not opened yet, as R/input.R hands it over: its command,
// the name its messages give it, and "pipe".
bool isCommand(SEXP file) {
  return TYPEOF(file) == VECSXP && XLENGTH(file) == 3 && TYPEOF(VECTOR_ELT(file, 0)) == STRSXP &&
         XLENGTH(VECTOR_ELT(file, 0)) == 1 && TYPEOF(VECTOR_ELT(file, 1)) == STRSXP &&
         XLENGTH(VECTOR_ELT(file, 1)) == 1 && TYPEOF(VECTOR_ELT(file, 2)) == STRSXP &&
         XLENGTH(VECTOR_ELT(file, 2)) == 1 && strcmp(R_CHAR(STRING_ELT(VECTOR_ELT(file, 2), 0)), "pipe") == 0;
}

// A URL this build reads itself, as R/input.R hands it over: the URL, the
// name its messages give it, "url", and the seconds a transfer may go
// without a byte.
bool isUrl(SEXP file) {
  return TYPEOF(file) == VECSXP && XLENGTH(file) == 4 && TYPEOF(VECTOR_ELT(file, 0)) == STRSXP &&
         XLENGTH(VECTOR_ELT(file, 0)) == 1 && TYPEOF(VECTOR_ELT(file, 1)) == STRSXP &&
         XLENGTH(VECTOR_ELT(file, 1)) == 1 && TYPEOF(VECTOR_ELT(file, 2)) == STRSXP &&
         XLENGTH(VECTOR_ELT(file, 2)) == 1 && strcmp(R_CHAR(STRING_ELT(VECTOR_ELT(file, 2), 0)), "url") == 0 &&
         TYPEOF(VECTOR_ELT(file, 3)) == REALSXP && XLENGTH(VECTOR_ELT(file, 3)) == 1;
}

}  // namespace

std::string inputName(SEXP file, const char *argumentName) {
  if (isSource(file) || isFileAt(file) || isCommand(file) || isUrl(file)) return R_CHAR(STRING_ELT(VECTOR_ELT(file, 1), 0));
  TextCopy fileName(copyFirstString(file, argumentName));
  return fileName.get();
}

LineStream *openInput(SEXP file, const char *argumentName) {
  // Anything but the list of bytes and name is taken as a file name, and
  // refused as one.
  if (isSource(file)) {
    SEXP bytes = VECTOR_ELT(file, 0);
    bool one = TYPEOF(bytes) == RAWSXP;
    std::vector<ByteSpan> spans(one ? 1 : static_cast<size_t>(XLENGTH(bytes)));
    // RAW() may have to make the bytes of a vector R keeps otherwise.
    rcall([&] {
      for (size_t i = 0; i < spans.size(); i++) {
        SEXP block = one ? bytes : VECTOR_ELT(bytes, static_cast<R_xlen_t>(i));
        spans[i] = {reinterpret_cast<const char *>(RAW(block)), static_cast<size_t>(XLENGTH(block))};
      }
    });
    std::string name = R_CHAR(STRING_ELT(VECTOR_ELT(file, 1), 0));
    return lsOpenBytes(std::move(spans), name.c_str());
  }
  if (isFileAt(file)) {
    TextCopy path(copyFirstString(VECTOR_ELT(file, 0), argumentName));
    return lsOpenInputAt(path.get(), static_cast<long long>(REAL(VECTOR_ELT(file, 2))[0]));
  }
  if (isCommand(file)) {
    TextCopy command(copyFirstString(VECTOR_ELT(file, 0), argumentName));
    return lsOpenCommand(command.get());
  }
  if (isUrl(file)) {
    TextCopy url(copyFirstString(VECTOR_ELT(file, 0), argumentName));
    double timeout = REAL(VECTOR_ELT(file, 3))[0];
    long seconds = timeout >= 1 && timeout < 1e6 ? static_cast<long>(timeout) : 0;
    LineStream *ls = openUrl(url.get(), seconds);
    if (ls == nullptr) failAs(Failure::kInput, "cannot read URL '%s': this build of norvelIO has no libcurl", url.get());
    return ls;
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
