// The line finder beneath the line streams: a stream's record, the block
// it reads from its ByteSource and the rules that find the lines there.
//
// Internal to the module (not exported, not in the public headers).
//
// A file or pipe stream, and the readers' streams over bytes in memory,
// read their input in large blocks from a ByteSource and find their lines
// there (takeLine).  The public calls (linestream.cpp) make, read and end
// their streams through what is declared here; the readers' calls
// (linesource.h) live beside the finder (linefinder.cpp), so that the
// path of every line stays within one unit.
#ifndef NORVELIO_KERNEL_IO_LINEFINDER_H
#define NORVELIO_KERNEL_IO_LINEFINDER_H

#include <climits>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "bytesource.h"
#include "diagnostics/allocseam.h"
#include "norvelIO/alloc.h"
#include "norvelIO/linestream.h"
#include "norvelIO/log.h"

namespace norvelio {
namespace linefinder {

constexpr int kFirstLineSize = 80;
constexpr int kLineGrowth = 1024;
constexpr size_t kBlockSize = size_t(1) << 18;

// The line buffer of ls_nextLine and getLine starts at 80 bytes and grows
// by 1024 while its size stays within int; a buffer of size s holds a line
// of s - 2 bytes, its line end included.  The longest line any stream
// hands out is the longest such a buffer holds.
constexpr size_t kLargestLineBuffer = kFirstLineSize + (size_t(INT_MAX) - kFirstLineSize) / kLineGrowth * kLineGrowth;
constexpr size_t kLongestLine = kLargestLineBuffer - 2;

// Makes the line buffer *buffer of *size bytes (a counted block, allocated
// here when null) hold a line of n bytes, growing it in steps of 1024.
inline void fitLineBuffer(char **buffer, int *size, size_t n) {
  if (*buffer == nullptr) {
    qlx_allocCnt++;
    *buffer = static_cast<char *>(qlx_mallocs(kFirstLineSize));
    *size = kFirstLineSize;
  }
  if (n + 2 <= static_cast<size_t>(*size)) return;
  if (n > kLongestLine) die("getLine: realloc");
  size_t steps = (n + 2 - static_cast<size_t>(*size) + kLineGrowth - 1) / kLineGrowth;
  size_t grownSize = static_cast<size_t>(*size) + steps * kLineGrowth;
  if (grownSize > static_cast<size_t>(INT_MAX)) die("getLine: realloc");
  char *grown = static_cast<char *>(heapRealloc(*buffer, grownSize));
  if (grown == nullptr) die("getLine: realloc");
  *buffer = grown;
  *size = static_cast<int>(grownSize);
}

// How a stream's lines end.  kNewline: at a newline, a carriage return
// right before it going with it.  The readers' streams start undecided: an
// input whose first line ends with a lone carriage return (a classic Mac
// file) takes CR, LF and CR LF alike as line ends (kAnyBreak); any other
// input takes kNewline.
enum class LineEnds { kNewline, kUndecided, kAnyBreak };

// A stream's record: the public fields first, then the block reader of a
// file or pipe stream.  The block [begin, end) holds the bytes read and not
// yet handed out; end stays below capacity, so a NUL fits after a last
// line without a line end.
struct Record {
  LineStream ls;
  std::unique_ptr<ByteSource> source;
  char *block = nullptr;
  size_t capacity = kBlockSize;
  size_t begin = 0;
  size_t end = 0;
  bool drained = false;  // the source gave its last byte (or failed)
  // Bytes of the pending line, from begin, known to hold no line end: a
  // line read in many pieces is searched once, not once per piece.
  size_t searched = 0;
  size_t sinceCheckpoint = 0;  // bytes read since the thread's checkpoint last ran
  LineEnds lineEnds = LineEnds::kNewline;
  bool dropMark = false;  // a UTF-8 byte-order mark at the start is dropped
  // A last line without a newline loses a final carriage return, as every
  // line of ls_createFromBuffer does (lsOpenText).
  bool cutLastCr = false;
  // The readers' streams take NUL bytes out of the lines they hand out and
  // say so once, at the end, under the input's name.
  bool dropNuls = false;
  unsigned long long nuls = 0;
  long long firstNulLine = 0;
  std::string name;
  // A readers' stream over a command's output: a command that ends with a
  // failure is a failed read, reported once its lines have been handed out.
  bool commandMustSucceed = false;
  // The process of a readers' command stream (0: none, or one popen runs):
  // its shell, ended when the stream is closed before its output is.
  long commandPid = 0;
  long long inputSize = -1;
  unsigned long long consumed = 0;  // the source's count when it was released
};

inline Record *recordOf(LineStream *ls) { return reinterpret_cast<Record *>(ls); }
inline const Record *recordOf(const LineStream *ls) { return reinterpret_cast<const Record *>(ls); }

// A block stream's input is open while its source is: the source goes when
// the file or pipe is closed, and a stream over memory has no file.
inline bool inputOpen(const LineStream *ls) { return recordOf(ls)->source != nullptr; }

// A line found in the block: where it starts, its bytes with the line end
// (raw), the bytes kept once the line end is cut (kept, a NUL written
// after them) and the length of its text up to its first NUL.
struct Line {
  char *start = nullptr;
  size_t raw = 0;
  size_t kept = 0;
  size_t text = 0;
};

// A record with every public field cleared and no source; a counted
// block, which freeRecord destroys and releases.
LineStream *newRecord();
void freeRecord(LineStream *ls);

// The line buffer goes.
void releaseLine(LineStream *ls);

// The block and the source go once the input is closed.
void releaseBlocks(Record *r);

// Standard input belongs to the process: a stream lets go of it (clearing
// the end-of-file mark so that it can be read again) but never closes it.
void closeFile(LineStream *ls);
// A pipe closed before its end (early) has its command ended, when the
// stream started it, instead of waited for.
void closePipe(LineStream *ls, bool early = false);

// A directory opens for reading but yields no bytes: it would pass for an
// empty file, so it fails to open like a missing one (errno EISDIR).
//
// Opening a FIFO waits for its writer, where nothing can interrupt it: it is
// opened without waiting, and the reads wait instead (FileBytes polls).
FILE *openForReading(const char *fileName);

// The next line of a file or pipe stream; false, with the input closed,
// at its end.  A failed read is reported once the lines before it have
// been handed out.
bool takeLine(LineStream *ls, Line *line);

// The file, pipe and memory sources of ls_nextLine, which also mark the
// kind of a block stream: each line is copied into the stream's line
// buffer.
char *nextLineFile(LineStream *ls);
char *nextLinePipe(LineStream *ls);
char *nextLineMemory(LineStream *ls);

// A stream over an open file or pipe, read through the raw file source.
LineStream *blockStream(LineStream *ls, FILE *fp, char *(*nextLine)(LineStream *));

}  // namespace linefinder
}  // namespace norvelio

#endif
