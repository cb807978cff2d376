/* norvelIO kernel: Stringa, a growable NUL-terminated text in an Array.
 *
 * A Stringa is an Array (norvelIO/array.h) of one-byte elements.  Invariant:
 * count >= 1 and data[count - 1] is NUL, so the text is data and its length
 * is count - 1; an empty Stringa has count 1.  Destroy it with
 * uArrayDestroy.
 *
 * Any operation that lengthens a Stringa may move its storage: a pointer
 * into the text is valid only until the next lengthening call.  Texts passed
 * as t must not lie inside the Stringa being changed.
 *
 * Bytes beyond the count are not part of the Stringa and need not be zero.
 * Failures are reported through die (norvelIO/log.h).
 */
#ifndef NORVELIO_STRINGA_H
#define NORVELIO_STRINGA_H

#include "array.h"

NORVELIO_BEGIN_DECLS

/* --- Life cycle ---------------------------------------------------------- */

/* A new empty Stringa (count 1); capacity <= 0 gives 1. */
NORVELIO_API Array *stringCreate(int capacity);
/* Empties the text; capacity unchanged. */
NORVELIO_API void stringClear(Array *s);

/* --- Replacing and appending --------------------------------------------- */

NORVELIO_API void stringCpy(Array *s, const char *t);
/* stringClear, then stringNCat. */
NORVELIO_API void stringNCpy(Array *s, const char *t, int n);
/* Appends t; only t is measured.  An unterminated s is reported as
 * "stringCat: s1 is not null-terminated (i=%d)". */
NORVELIO_API void stringCat(Array *s, const char *t);
/* Appends at most n bytes of t (t needs no terminator within them); n <= 0
 * does nothing.  "stringNCat: s1 is not null-terminated (i=%d)". */
NORVELIO_API void stringNCat(Array *s, const char *t, int n);
/* Appends i in decimal. */
NORVELIO_API void stringCatInt(Array *s, int i);
/* Appends one byte; an Array of bytes without elements counts as empty. */
NORVELIO_API void stringCatChar(Array *s, char c);
/* Inserts t before position pos, 0 <= pos <= length (pos = length appends).
 * Any other position is reported as "stringInsert: k=%d". */
NORVELIO_API void stringInsert(Array *s, int pos, const char *t);

/* --- Shortening ---------------------------------------------------------- */

/* Removes up to len bytes from pos (len < 0: to the end) and returns them in
 * a process-wide buffer valid until the next stringCut; null when pos >= the
 * length.  A negative pos is treated as 0.  "stringCut: not a proper
 * Stringa" for a broken invariant. */
NORVELIO_API const char *stringCut(Array *s, int pos, int len);
/* Removes the last n bytes (all when n exceeds the length; n <= 0: none). */
NORVELIO_API void stringChop(Array *s, int n);

/* --- Repair -------------------------------------------------------------- */

/* Appends a NUL to an Array of bytes filled without a terminator.
 * "stringTerminate: null input", "stringTerminate: already terminated". */
NORVELIO_API void stringTerminate(Array *s);
/* Cuts the text at index i (0 <= i < count):
 * "stringTerminateI: s='%s', i=%d". */
NORVELIO_API void stringTerminateI(Array *s, int i);
/* stringTerminateI at the position p points to in the text. */
NORVELIO_API void stringTerminateP(Array *s, const char *p);
/* Sets the count from the text after it was written in place.
 * "stringAdjust: null", "stringAdjust: memory allocation error? ...". */
NORVELIO_API void stringAdjust(Array *s);

NORVELIO_END_DECLS

#endif
