// What a file is, for the R side's own choices.
//
// c_regular_file(path): TRUE when path, its links followed, is a regular
// file, FALSE when it is something else (a directory, a device, a pipe, a
// socket), NA when it cannot be looked at (it does not exist).  For the
// writers that replace a file by renaming a new one over it: that would
// put a file in the place of a device or a pipe.
//
// c_compression_of(bytes): the compressed format a raw vector's first bytes
// say it holds ("gzip", "bzip2", "xz" or "zstd"), as the readers decide it,
// or NULL.

#include <sys/stat.h>

#include "io/decode.h"
#include "routines.h"

extern "C" SEXP c_regular_file(SEXP path) {
  if (TYPEOF(path) != STRSXP || XLENGTH(path) != 1 || STRING_ELT(path, 0) == NA_STRING)
    return Rf_ScalarLogical(NA_LOGICAL);
  struct stat st;
  if (stat(R_CHAR(STRING_ELT(path, 0)), &st) != 0) return Rf_ScalarLogical(NA_LOGICAL);
  return Rf_ScalarLogical(S_ISREG(st.st_mode) ? TRUE : FALSE);
}

extern "C" SEXP c_compression_of(SEXP bytes) {
  if (TYPEOF(bytes) != RAWSXP) return R_NilValue;
  const char *format = norvelio::compressionOf(RAW(bytes), static_cast<size_t>(XLENGTH(bytes)));
  return format == nullptr ? R_NilValue : Rf_mkString(format);
}
