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
// The HDF5 writer (R code over an HDF5 library) needs three things R has
// no function for:
// c_check_interrupt(): ends the call with R's interrupt or time limit
// when one is pending, so that a long write stops between its pieces.
// c_write_probe(dir, bytes): writes `bytes` zeros to a new file in dir and
// removes it; the system's reason (strerror) when the write is refused,
// NULL when it succeeds.  It names the cause of a failed HDF5 write (a full
// disk, a quota), which the library's own messages do not.
// c_keep_owner(from, to): gives `to` the owner, group and mode of `from`,
// with the sink's rule for a replaced file: owner and group where the
// process may give them, else the group alone, else neither; the mode
// always.  TRUE when done, FALSE when `from` cannot be looked at, the
// reason when the mode cannot be set.

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif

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

extern "C" SEXP c_check_interrupt() {
  R_CheckUserInterrupt();
  return R_NilValue;
}

static bool oneString(SEXP x) {
  return TYPEOF(x) == STRSXP && XLENGTH(x) == 1 && STRING_ELT(x, 0) != NA_STRING;
}

extern "C" SEXP c_write_probe(SEXP dir, SEXP bytes) {
  if (!oneString(dir) || TYPEOF(bytes) != REALSXP || XLENGTH(bytes) != 1) return R_NilValue;
  double want = REAL(bytes)[0];
  int error = 0;
  {
    std::string path = std::string(R_CHAR(STRING_ELT(dir, 0))) + "/.norvelIO-probe-" +
                       std::to_string(static_cast<long>(getpid()));
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      error = errno;
    } else {
      std::vector<char> zeros(1 << 16, 0);
      for (double done = 0; done < want && error == 0;) {
        size_t n = static_cast<size_t>(want - done < zeros.size() ? want - done : zeros.size());
        ssize_t put = write(fd, zeros.data(), n);
        if (put < 0) {
          if (errno != EINTR) error = errno;
        } else {
          done += static_cast<double>(put);
        }
      }
#ifndef _WIN32
      if (error == 0 && fsync(fd) != 0) error = errno;
#endif
      close(fd);
      unlink(path.c_str());
    }
  }
  return error == 0 ? R_NilValue : Rf_mkString(strerror(error));
}

extern "C" SEXP c_keep_owner(SEXP from, SEXP to) {
  if (!oneString(from) || !oneString(to)) return Rf_ScalarLogical(FALSE);
  struct stat st;
  if (stat(R_CHAR(STRING_ELT(from, 0)), &st) != 0) return Rf_ScalarLogical(FALSE);
  int error = 0;
#ifndef _WIN32
  {
    int fd = open(R_CHAR(STRING_ELT(to, 0)), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Rf_mkString(strerror(errno));
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      int ignored = fchown(fd, static_cast<uid_t>(-1), st.st_gid);
      (void)ignored;
    }
    if (fchmod(fd, st.st_mode & 07777) != 0) error = errno;
    close(fd);
  }
#endif
  return error == 0 ? Rf_ScalarLogical(TRUE) : Rf_mkString(strerror(error));
}
