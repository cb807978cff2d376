// The readers' way into a LineStream.
//
// Internal to the module (not exported, not in the public headers).
//
// A file or pipe stream reads its input in large blocks from a ByteSource
// (bytesource.h) and finds the lines in the block itself (the line finder,
// linefinder.h, whose unit also holds the calls below); ls_nextLine and
// the calls below take their lines from that one place, so a stream may be
// read with either, and its count, status and end stay true.  The calls
// below hand each line out in place, without the copy into the stream's
// line buffer that ls_nextLine makes.
//
// A line is, for every source, what ls_nextLine gives: its line end cut
// off by the source's rule, its text ending at its first NUL byte (each
// NUL byte is reported through warn as "getLine: read a NULL character"),
// a NUL written right after the text.  The readers' streams (lsOpenInput)
// differ in this: they take NUL bytes out of the line, keeping the rest of
// its text, and report them once at the end of the input, as
// "'<name>': <n> NUL byte(s) dropped, the first on line <k>".  It may be changed in place within
// its length and stays valid until the next lsNext.
#ifndef NORVELIO_KERNEL_IO_LINESOURCE_H
#define NORVELIO_KERNEL_IO_LINESOURCE_H

#include <cstddef>
#include <memory>
#include <vector>

#include "memorysource.h"
#include "norvelIO/linestream.h"

namespace norvelio {

// A stream for the readers on the named file ("-": standard input), like
// ls_createFromFile (null, with the warning, when it cannot be opened), and
// more forgiving of what users' files hold: a compressed input (gzip,
// bzip2, xz, zstd; decode.h) is decoded as it is read, UTF-16 text with
// its byte-order mark is read as UTF-8, a UTF-8 byte-order mark at the
// start is dropped, NUL bytes are dropped (see above), and an input whose
// first line ends with a lone carriage return (a classic Mac file) takes
// CR, LF and CR LF alike as line ends.  A FIFO is opened without waiting
// for its writer.  A decoding failure is reported through die once the
// lines before it have been handed out; a line longer than any stream
// hands out as "'<name>': line <k> is longer than <n> bytes, the longest
// line norvelIO reads".
LineStream *lsOpenInput(const char *fileName);

// The same, its bytes read from offset on (a file an R connection holds
// open at that place).  Null, with the warning, when the file cannot be
// opened or has no such place.
LineStream *lsOpenInputAt(const char *fileName, long long offset);

// The same over the output of a shell command, run as ls_createFromPipe
// runs it.  A command that ends with a failure status is a failed read
// once its lines have been handed out: "'<command>': its command failed
// (exit status <n>)", or "... was ended by signal <n>".  Closing the
// stream before its end ends the command's process group (SIGTERM, then
// SIGKILL for what is left after a short grace) instead of waiting for
// it; a stream read to its end waits for the command, checking for
// interrupts as a read does.
LineStream *lsOpenCommand(const char *command);

// The same over the size bytes at data, a file's content held in memory:
// decoded by content, its lines found as in a file.  name names the input
// in the decoders' messages.  The bytes stay the caller's, unchanged, and
// must outlive the stream.
LineStream *lsOpenBytes(const char *data, size_t size, const char *name);

// The same over the bytes of the spans, one after the other (a content
// read into memory in blocks).
LineStream *lsOpenBytes(std::vector<ByteSpan> spans, const char *name);

// The same over the bytes a source gives (a transfer over the network),
// read as they come: nothing is known of their size.
LineStream *lsOpenSource(std::unique_ptr<ByteSource> source, const char *name);

// A text in memory (length bytes at text), its lines found as in a file
// and not decoded; a last line without a newline loses a final carriage
// return, as every line of ls_createFromBuffer does.  The text stays the
// caller's, unchanged, and must outlive the stream.
LineStream *lsOpenText(const char *text, size_t length);

// Releases a stream as ls_destroy_func does, but reads nothing more: the
// file, FIFO or device is closed where the reader stopped (a pipe's writer
// may then get SIGPIPE), so that a reader that stops at an error or an
// interrupt returns at once.  Null does nothing.
void lsClose(LineStream *ls);

// The next line of the stream and the length of its text; null at the end
// of the input (and on every call after it).  A null stream, the end of a
// failed read and exhausted memory are reported as ls_nextLine reports
// them.
char *lsNext(LineStream *ls, size_t *length);

// The next line when it is already in memory, else null: nothing is read
// and no line handed out since the last lsNext moves, so those lines stay
// valid together with this one.  Null says only that the next line (or
// the end) is for lsNext to find.
char *lsNextBuffered(LineStream *ls, size_t *length);

// Reads on through a decoded input until every byte of text handed out so
// far has passed the checks of the compressed member it came in (its check
// values come at its end, however far that is), discarding what it reads:
// a fault found in that text may be the damage those checks report.  A
// failure met meanwhile is reported through die, as lsNext reports it;
// otherwise it returns at the member's end or the end of the input, with
// the stream fit only to be closed.  Its memory is one small buffer, and
// the thread's checkpoint runs every megabyte.  Does nothing for an input
// that is not decoded.
void lsSettle(LineStream *ls);

// Bytes taken from the file so far (the compressed bytes when the stream
// decodes), and the size of the file when it is a regular file, else -1
// (and for a null stream).
unsigned long long lsBytesRead(const LineStream *ls);
long long lsInputSize(const LineStream *ls);
// The size of the text the lines come from when it is known before they
// are read: the file's size when the file is read as it is, else -1 (a
// compressed file, a pipe, a null stream).
long long lsTextSize(const LineStream *ls);

// The size of the first read block of a file or pipe stream that has not
// been read yet (at least 2 bytes); for tests of the block boundaries.
void lsBlockSizeSet(LineStream *ls, size_t bytes);

}  // namespace norvelio

#endif
