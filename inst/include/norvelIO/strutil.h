/* norvelIO kernel: string utilities.
 *
 * Small operations on NUL-terminated byte strings and on Stringas
 * (norvelIO/stringa.h).  Operations on a plain string that change it work
 * in place and never lengthen it; stringTranslate and stringTrim do the
 * same to the text of a Stringa and then set its count to the new length
 * plus one.
 *
 * Bytes are classified as in the C locale, whatever locale the process
 * has set: white space is space, tab, line feed, vertical tab, form feed
 * and carriage return; case mapping changes only A-Z and a-z.
 *
 * Ownership: strReplace manages a slot holding a counted copy
 * (qlx_strdups, qlx_allocCnt) or null; nothing else allocates.
 * strTranslate leaves the length of its result in process-wide state, read
 * by stringTranslate.  Failures are reported through die (norvelIO/log.h).
 */
#ifndef NORVELIO_STRUTIL_H
#define NORVELIO_STRUTIL_H

#include "array.h"

NORVELIO_BEGIN_DECLS

/* --- Tests and search ---------------------------------------------------- */

/* 1 if s ends with t (an empty t always does), else 0. */
NORVELIO_API int strEndsWith(const char *s, const char *t);

/* The first position in s where t occurs when both are lower-cased; null
 * if none.  An empty t gives s. */
NORVELIO_API char *strCaseStr(const char *s, const char *t);

/* 1 if every byte of s is white space (also for ""), else 0. */
NORVELIO_API int isBlankStr(const char *s);

/* 1 if the text of the Stringa s is empty, else 0.  A null s or a count
 * <= 0: "isEmptyString: NULL or corrupt string". */
NORVELIO_API int isEmptyString(const Array *s);

/* --- Changing in place --------------------------------------------------- */

/* Upper-case and lower-case every letter of s. */
NORVELIO_API void toupperStr(char *s);
NORVELIO_API void tolowerStr(char *s);

/* Each byte of s found in from (at index k of its first occurrence) is
 * replaced by to[k], or deleted when to is shorter than k + 1; the rest
 * close up.  Returns how many bytes of s were found in from. */
NORVELIO_API int strTranslate(char *s, const char *from, const char *to);

/* strTranslate on the text of s, then count = new length + 1.  Returns what
 * strTranslate returned. */
NORVELIO_API int stringTranslate(Array *s, const char *from, const char *to);

/* Removes bytes found in right from the end, then bytes found in left from
 * the start (a null set removes nothing); returns the new length, 0 for a
 * null s.  "xxx" with both sets "x" becomes "". */
NORVELIO_API int strTrim(char *s, const char *left, const char *right);

/* strTrim on the text of s, then count = new length + 1; returns the new
 * length. */
NORVELIO_API int stringTrim(Array *s, const char *left, const char *right);

/* Replaces every byte by its complement (0xFF - byte).  The result holds
 * neither NUL nor 0xFF, keeps the length, and strUnscramble (the same
 * operation) restores it.  A string holding 0xFF is reported as
 * "strScramble: cannot scramble 0xFF" (by both) and is left unchanged. */
NORVELIO_API void strScramble(char *s);
NORVELIO_API void strUnscramble(char *s);

/* --- Owned copies and extraction ----------------------------------------- */

/* Replaces the counted copy in *slot: the new copy of t (none when t is
 * null) is made first, then the old one is freed, so t may be the old text
 * itself.  qlx_allocCnt rises by one for the copy and falls by one for the
 * freed text.  A null slot: "strReplace: NULL". */
NORVELIO_API void strReplace(char **slot, const char *t);

/* Sets out to the bytes between the first open byte of s and the first
 * close byte after it, and returns a pointer to the byte after that close
 * byte.  Without both delimiters (a NUL delimiter is never found) out is
 * left empty and the result is null.  open and close may be the same
 * byte; "()" gives an empty out and a non-null result. */
NORVELIO_API char *strCopySubstr(const char *s, char open, char close, Array *out);

NORVELIO_END_DECLS

#endif
