/* norvelIO kernel: TextArray, an Array of owned strings.
 *
 * A TextArray is an Array (norvelIO/array.h) whose elements are char *
 * (element size sizeof(char *)); count is the number of strings.  Every
 * non-null element belongs to the TextArray: it was allocated with
 * qlx_mallocs or qlx_strdups, raising qlx_allocCnt by one, and releasing it
 * frees it and lowers qlx_allocCnt by one.  A null element stands for a
 * missing string: textClear and textClone accept it, textJoin and textFind
 * do not.
 *
 * Release a TextArray with textDestroyFunc, never with uArrayDestroy alone
 * (that would leak its strings).  Failures (exhausted memory only) are
 * reported through die by the Array and allocation functions.
 */
#ifndef NORVELIO_TEXTARRAY_H
#define NORVELIO_TEXTARRAY_H

#include "array.h"

NORVELIO_BEGIN_DECLS

/* --- Life cycle ---------------------------------------------------------- */

/* Releases every string (last index first) and empties t; the capacity
 * stays, so t can be refilled. */
NORVELIO_API void textClear(Array *t);

/* textClear, then uArrayDestroy.  Null does nothing. */
NORVELIO_API void textDestroyFunc(Array *t);

/* A new TextArray with a counted copy of every string of t (null elements
 * stay null) and capacity t->count (1 when empty).  Null for null. */
NORVELIO_API Array *textClone(const Array *t);

/* --- Reading ------------------------------------------------------------- */

/* Sets the Stringa s to the strings of t joined by separator (not null);
 * an empty t gives the empty text.  s must not be t's storage. */
NORVELIO_API void textJoin(Array *s, const char *separator, const Array *t);

/* The index of the first string equal to text (strcmp), or -1. */
NORVELIO_API int textFind(const Array *t, const char *text);

/* --- Line filling -------------------------------------------------------- */

/* Breaks text (not null) into lines of at most width bytes, the first line
 * width + firstLineExtra (which may be negative).  A line ends at a line
 * feed, else when it is full: at the last whitespace run inside the line,
 * else after the last byte of breakChars inside it (never at its first
 * byte), else right there.  Leading spaces and tabs of each line are
 * dropped, as is whitespace at the end of the text; a whitespace run may
 * carry a line past the limit up to the next other byte.  breakChars
 * beginning with a space turns whitespace breaking off and gives the break
 * set as the rest; null or "" means no break characters.  The empty text
 * gives one empty line, a final line feed a last empty line.  Returns a new
 * TextArray of counted lines. */
NORVELIO_API Array *textFillG(int width, int firstLineExtra, const char *text,
                              const char *breakChars);

NORVELIO_END_DECLS

#endif
