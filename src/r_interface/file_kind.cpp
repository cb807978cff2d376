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
//
// The HDF5 writer (R code over an HDF5 library) replaces a file by the
// text writers' rules (io/sink.h), through four routines:
// c_check_interrupt(): ends the call with R's interrupt or time limit
// when one is pending, so that a long write stops between its pieces.
// c_write_target(path): the file a write to path replaces, its symbolic
// links followed; a link the sink refuses is the routine's failure.
// c_write_probe(dir, bytes): NULL when dir takes `bytes` more, else the
// system's reason (strerror): the cause of a failed HDF5 write (a full
// disk, a quota), which the library's own messages do not name.
// c_keep_owner(from, to): gives `to` the owner, group and mode of `from`
// as the sink does for a replaced file; TRUE, or the reason when the mode
// cannot be set.

#include <string.h>
#include <sys/stat.h>

#include <string>

#include "boundary.h"
#include "io/decode.h"
#include "io/sink.h"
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

extern "C" SEXP c_check_interrupt() {
  R_CheckUserInterrupt();
  return R_NilValue;
}

static bool oneString(SEXP x) {
  return TYPEOF(x) == STRSXP && XLENGTH(x) == 1 && STRING_ELT(x, 0) != NA_STRING;
}

extern "C" SEXP c_write_probe(SEXP dir, SEXP bytes) {
  if (!oneString(dir) || TYPEOF(bytes) != REALSXP || XLENGTH(bytes) != 1 || !(REAL(bytes)[0] >= 0))
    return R_NilValue;
  int error = norvelio::sinkProbeSpace(R_CHAR(STRING_ELT(dir, 0)), static_cast<size_t>(REAL(bytes)[0]));
  return error == 0 ? R_NilValue : Rf_mkString(strerror(error));
}

extern "C" SEXP c_keep_owner(SEXP from, SEXP to) {
  if (!oneString(from) || !oneString(to)) return Rf_ScalarLogical(FALSE);
  int error = norvelio::sinkKeepOwner(R_CHAR(STRING_ELT(from, 0)), R_CHAR(STRING_ELT(to, 0)));
  return error == 0 ? Rf_ScalarLogical(TRUE) : Rf_mkString(strerror(error));
}

extern "C" SEXP c_write_target(SEXP path) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    std::string target = sinkFinalTarget(R_CHAR(STRING_ELT(path, 0)));
    return rcall([&] { return Rf_ScalarString(Rf_mkCharLenCE(target.data(), static_cast<int>(target.size()), CE_NATIVE)); });
  });
}
