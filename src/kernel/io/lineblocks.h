// Lines of a regular file read in large blocks: the readers' fast road over
// a file stream, giving exactly the lines, line ends, warnings and errors
// that ls_nextLine gives on the same stream.
//
// Internal to the module (not exported, not in the public headers).
//
// A LineBlocks borrows the open file of a LineStream made by
// ls_createFromFile on a regular file before anything was read from it; it
// reads the file with fread into one buffer of its own (a counted block,
// grown by doubling only for a line longer than it) and hands out each line
// in place.  For every line, in order:
//   - a line is its bytes up to and including a newline, or up to the end
//     of the file for a last line without one; an empty rest ends the input;
//   - every NUL byte in it is reported through warn as "getLine: read a
//     NULL character", as getLine does while reading it;
//   - a carriage return and newline, or else a newline, are cut off; a last
//     line without a newline keeps a final carriage return;
//   - the line's text ends at its first NUL byte: *length is the length of
//     that text, and a NUL is written right after it.
// A failed read is reported through die as "getLine: read error: <reason>"
// once the lines before the failure have been handed out; a buffer that
// cannot grow as "getLine: realloc".
//
// A delivered line is valid, and may be changed in place within its
// length, until the next call.  The LineStream keeps its file: destroying
// the stream closes it, before or after lineBlocksClose.
#ifndef NORVELIO_KERNEL_IO_LINEBLOCKS_H
#define NORVELIO_KERNEL_IO_LINEBLOCKS_H

#include <cstddef>

#include "norvelIO/linestream.h"

namespace norvelio {

struct LineBlocks;

constexpr size_t kLineBlockSize = size_t(1) << 18;

// A block reader over the stream's file, or null when the stream is not a
// fresh file stream on a regular file (standard input, a pipe, a buffer, a
// null stream, a stream already read from): such a stream is read with
// ls_nextLine.  blockSize (at least 2) is the size of the first buffer.
LineBlocks *lineBlocksOpen(LineStream *ls, size_t blockSize = kLineBlockSize);

// The next line, NUL-terminated in place, and the length of its text; null
// at the end of the input (and on every call after it).
char *lineBlocksNext(LineBlocks *lb, size_t *length);

// The next line if it is already in the buffer, else null: nothing is read
// and no earlier line moves, so every line handed out since the last
// lineBlocksNext stays valid with it.  Null says only that the next line
// (or the end of the input) is for lineBlocksNext to find.
char *lineBlocksNextBuffered(LineBlocks *lb, size_t *length);

// Frees the reader and its buffer; null does nothing.  The file stays open.
void lineBlocksClose(LineBlocks *lb);

}  // namespace norvelio

#endif
