// Lines of a regular file read in large blocks (see lineblocks.h).

#include "lineblocks.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diagnostics/allocseam.h"
#include "norvelIO/alloc.h"
#include "norvelIO/log.h"

namespace norvelio {

struct LineBlocks {
  FILE *fp;
  char *buffer;
  // The bytes read and not yet handed out are [begin, end); end stays below
  // capacity, so a NUL fits after a last line that has no newline.
  size_t capacity;
  size_t begin;
  size_t end;
  bool atEof;
  int readError;  // errno of a failed read, 0 while none failed
  bool finished;
};

namespace {

// getLine's buffer starts at 80 bytes and grows by 1024 while its size
// stays within int: the longest line it holds, newline included, is two
// bytes short of the largest such size.  A longer line is refused with the
// same message here.
constexpr size_t kLargestGetLineSize = 80 + (size_t(INT_MAX) - 80) / 1024 * 1024;
constexpr size_t kLongestLine = kLargestGetLineSize - 2;

// Makes room for more bytes after the unfinished line [begin, end): the
// line moves to the start of the buffer, which doubles when the line
// already fills it.  Then reads as much as fits.
void refill(LineBlocks *lb) {
  size_t pending = lb->end - lb->begin;
  if (lb->begin > 0) {
    memmove(lb->buffer, lb->buffer + lb->begin, pending);
    lb->begin = 0;
    lb->end = pending;
  }
  if (lb->end + 1 >= lb->capacity) {
    if (lb->capacity >= kLargestGetLineSize) die("getLine: realloc");
    size_t grown = lb->capacity * 2;
    if (grown > kLargestGetLineSize) grown = kLargestGetLineSize;
    char *larger = static_cast<char *>(heapRealloc(lb->buffer, grown));
    if (larger == nullptr) die("getLine: realloc");
    lb->buffer = larger;
    lb->capacity = grown;
  }
  size_t wanted = lb->capacity - 1 - lb->end;
  size_t got = fread(lb->buffer + lb->end, 1, wanted, lb->fp);
  lb->end += got;
  if (got < wanted) {
    if (ferror(lb->fp))
      lb->readError = errno != 0 ? errno : EIO;
    else
      lb->atEof = true;
  }
}

// Hands out the line of n bytes at start as getLine and the file source
// together would: NUL warnings, line end cut, text up to the first NUL.
char *deliver(char *start, size_t n, size_t *length) {
  if (n > kLongestLine) die("getLine: realloc");
  char *nul = static_cast<char *>(memchr(start, '\0', n));
  size_t text = n;
  if (nul != nullptr) {
    text = static_cast<size_t>(nul - start);
    for (char *p = nul; p != nullptr;
         p = static_cast<char *>(memchr(p + 1, '\0', static_cast<size_t>(start + n - p - 1))))
      warn("getLine: read a NULL character");
  }
  size_t cut = n;
  if (n >= 2 && start[n - 2] == '\r' && start[n - 1] == '\n')
    cut = n - 2;
  else if (start[n - 1] == '\n')
    cut = n - 1;
  start[cut] = '\0';
  *length = text < cut ? text : cut;
  return start;
}

}  // namespace

LineBlocks *lineBlocksOpen(LineStream *ls, size_t blockSize) {
  // A fresh file stream: the file is open, nothing was read (no line
  // buffer, no line counted), no back-buffer; a pipe's status is -2 and a
  // buffer stream has no file.
  if (ls == nullptr || ls->fp == nullptr || ls->fp == stdin || ls->status != 0 ||
      ls->line != nullptr || ls->count != 0 || ls->bufferString != nullptr)
    return nullptr;
  struct stat st;
  if (fstat(fileno(ls->fp), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  if (blockSize < 2) blockSize = 2;
  qlx_allocCnt++;
  LineBlocks *lb = static_cast<LineBlocks *>(qlx_mallocs(sizeof(LineBlocks)));
  try {
    qlx_allocCnt++;
    lb->buffer = static_cast<char *>(qlx_mallocs(blockSize));
  } catch (...) {
    free(lb);
    qlx_allocCnt--;
    throw;
  }
  lb->fp = ls->fp;
  lb->capacity = blockSize;
  lb->begin = 0;
  lb->end = 0;
  lb->atEof = false;
  lb->readError = 0;
  lb->finished = false;
  return lb;
}

char *lineBlocksNextBuffered(LineBlocks *lb, size_t *length) {
  *length = 0;
  if (lb->finished) return nullptr;
  char *start = lb->buffer + lb->begin;
  size_t pending = lb->end - lb->begin;
  char *newline = pending > 0 ? static_cast<char *>(memchr(start, '\n', pending)) : nullptr;
  if (newline == nullptr) return nullptr;
  size_t n = static_cast<size_t>(newline - start) + 1;
  lb->begin += n;
  return deliver(start, n, length);
}

char *lineBlocksNext(LineBlocks *lb, size_t *length) {
  for (;;) {
    char *line = lineBlocksNextBuffered(lb, length);
    if (line != nullptr || lb->finished) return line;
    // getLine meets a failed read only after the bytes before it.
    if (lb->readError != 0) die("getLine: read error: %s", strerror(lb->readError));
    if (lb->atEof) {
      char *start = lb->buffer + lb->begin;
      size_t pending = lb->end - lb->begin;
      if (pending == 0) {
        lb->finished = true;
        return nullptr;
      }
      lb->begin = lb->end;
      return deliver(start, pending, length);
    }
    refill(lb);
  }
}

void lineBlocksClose(LineBlocks *lb) {
  if (lb == nullptr) return;
  free(lb->buffer);
  qlx_allocCnt--;
  free(lb);
  qlx_allocCnt--;
}

}  // namespace norvelio
