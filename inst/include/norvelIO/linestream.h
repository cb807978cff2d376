/* norvelIO kernel: LineStream, lines from a file, a pipe or a buffer.
 *
 * A LineStream hands out its input one line at a time, without the line
 * end.  Sources and their line ends:
 *   - file (ls_createFromFile; the name "-" is the process's standard
 *     input) and pipe (ls_createFromPipe, a command's standard output): a
 *     newline ends a line and a carriage return right before it is dropped;
 *     a last line without a newline keeps every byte, a final carriage
 *     return included;
 *   - buffer (ls_createFromBuffer, a NUL-terminated text in memory): split
 *     at newlines in place; one final newline of the text opens no line, an
 *     empty text yields no line, and every line loses one final carriage
 *     return, the last line included.
 *
 * Ownership: the caller owns the stream and destroys it with
 * ls_destroy_func, read to the end or not.  Lines are borrowed:
 *   - file and pipe lines point into the stream's line buffer; the next
 *     read overwrites (and may move) them, the end of input frees them;
 *   - buffer lines point into the caller's buffer, which the stream changes
 *     in place (each newline becomes NUL); the buffer must outlive the
 *     stream and must not be changed meanwhile;
 *   - a line delivered again after ls_back is a copy valid until the next
 *     ls_nextLine.
 *
 * Counting: the record and the line buffer are counted blocks (qlx_allocCnt,
 * norvelIO/alloc.h); the back-buffer is an Array.  Creating and destroying a
 * stream, read or not, leaves both counts where they were.
 *
 * Failures: a file or pipe that cannot be opened is recorded in the warning
 * buffer (norvelIO/warnbuf.h) and the creation returns null; ls_nextLine on
 * that null reports every buffered warning through die.  Misuse is reported
 * through die with the messages given below.
 *
 * Only ls_nextLine and ls_destroy_func accept a null stream; every other
 * operation needs a valid one.
 */
#ifndef NORVELIO_LINESTREAM_H
#define NORVELIO_LINESTREAM_H

#include "common.h"
#include "array.h"
#include "split.h"

NORVELIO_BEGIN_DECLS

typedef struct LineStream LineStream;

struct LineStream {
  /* File and pipe: the open file or pipe; null once the end was met. */
  FILE *fp;
  /* File and pipe: the buffer getLine fills; null before the first read
   * and after the end. */
  char *line;
  /* Capacity of line in bytes. */
  int lineSize;
  /* Buffer: the splitter over the caller's text; null once exhausted. */
  WordIter *wordIter;
  /* Lines delivered so far. */
  int count;
  /* Pipe: -2 until the pipe is closed, then what closing it returned (a
   * wait status: WEXITSTATUS gives the command's exit code).  File and
   * buffer: 0. */
  int status;
  /* The source's next-line function; also the mark of the kind of source. */
  char *(*nextLine)(LineStream *);
  /* Back-buffer mode: a copy of the last line; null while the mode is off. */
  Array *bufferString;
  /* Back-buffer mode: the line ls_back would deliver again; "" right after
   * ls_bufferSet, null once the end was met. */
  char *bufferLine;
  /* Back-buffer mode: 1 from ls_back until the next ls_nextLine. */
  int back;
};

/* --- Creation and destruction -------------------------------------------- */

/* A stream on the named file, opened for reading in text mode; "-" (and
 * only "-") is standard input.  Null, and a warning "'name': reason" under
 * "ls_createFromFile", when the file cannot be opened; a directory counts
 * as such ("Is a directory"), not as an empty file.  A null name:
 * "ls_createFromFile: no file name given". */
NORVELIO_API LineStream *ls_createFromFile(const char *fileName);

/* A stream on the standard output of command, run through the system's
 * command interpreter.  Null, and a warning "'command': reason" under
 * "ls_createFromPipe", when the pipe cannot be opened.  A null command:
 * "ls_createFromPipe: no command given". */
NORVELIO_API LineStream *ls_createFromPipe(const char *command);

/* A stream over buffer, which it splits in place (a final newline is
 * removed at once).  A null buffer: "ls_createFromBuffer: NULL buffer". */
NORVELIO_API LineStream *ls_createFromBuffer(char *buffer);

/* Releases everything the stream owns; null does nothing.  A file still
 * open is read to its end (unless it is a terminal) and closed; a pipe
 * still open is read to its end and closed.  Standard input is never
 * closed. */
NORVELIO_API void ls_destroy_func(LineStream *ls);

/* --- Reading ------------------------------------------------------------- */

/* The next line without its line end, or null at the end of input (and on
 * every call after it).  A null stream is reported through die with the
 * buffered warnings, or "ls_nextLine: invalid LineStream" when there are
 * none. */
NORVELIO_API char *ls_nextLine(LineStream *ls);

/* Number of lines delivered (a line delivered again after ls_back counts
 * once). */
NORVELIO_API int ls_lineCountGet(LineStream *ls);

/* 1 once the stream has met its end (a read returned null, or
 * ls_skipStatusGet ran), else 0. */
NORVELIO_API int ls_isEof(LineStream *ls);

/* Brings the stream to its end and returns its status: a pipe is read to
 * its end (those lines are counted) and closed, a file is closed without
 * reading, a buffer is dropped.  Returns the pipe's status, 0 otherwise. */
NORVELIO_API int ls_skipStatusGet(LineStream *ls);

/* Consumes the rest of the input: with a null name the lines are dropped,
 * with "-" each is printed on R's output console followed by a newline,
 * otherwise each is written with a newline to the named file (created or
 * emptied).  A file that cannot be opened: "%s: in ls_cat(%s)" with the
 * system's reason and the name. */
NORVELIO_API void ls_cat(LineStream *ls, const char *fileName);

/* --- Back-buffer mode ---------------------------------------------------- */

/* Switches back-buffer mode on; call before the first line is read.  Only
 * n = 1 is supported.  Reports "ls_bufferSet() more than once or too late"
 * and "ls_bufferSet() sorry, not yet implemented". */
NORVELIO_API void ls_bufferSet(LineStream *ls, int n);

/* Makes the next ls_nextLine deliver the last line again (an empty line
 * right after ls_bufferSet, null after the end).  Only n = 1 is supported.
 * Reports "ls_back() without preceeding ls_bufferSet()", "ls_back() twice
 * in a row" and "ls_back: sorry, not yet implemented". */
NORVELIO_API void ls_back(LineStream *ls, int n);

/* --- Raw lines ----------------------------------------------------------- */

/* Reads one line from fp, its newline included, into *buffer followed by a
 * NUL; returns the number of bytes stored, 0 at end of file.  A null
 * *buffer is allocated with 80 bytes (a counted block, *size = 80); a given
 * buffer must hold at least 2 bytes.  A buffer of size s holds a line of
 * s - 2 bytes without growing; it grows by 1024 bytes at a time (80, 1104,
 * 2128, ...), which may move it, and never shrinks.  A NUL byte in the
 * input is stored and counted, and reported through warn as "getLine: read
 * a NULL character".  Reports "getLine() without buffer" for a null buffer
 * address and "getLine: realloc" when growing fails. */
NORVELIO_API int getLine(FILE *fp, char **buffer, int *size);

/* Removes one final newline from text; returns the resulting length.
 * Carriage returns are left alone. */
NORVELIO_API int stripNlGetLength(char *text);

NORVELIO_END_DECLS

#endif
