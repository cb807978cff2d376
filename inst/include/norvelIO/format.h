/* norvelIO kernel: printf-style formatting into a Stringa.
 *
 * Before formatting, a length predictor walks the format and the arguments
 * and computes an allowance: every byte of plain text counts 1; a %s counts
 * the larger of its width and its precision when the precision is above 0,
 * else the larger of its width and the string's length (6 for a null
 * string, printed as "(null)"); a %c counts 1; every numeric, pointer and
 * floating conversion counts the larger of its width and precision plus 18.
 * The Stringa is grown to hold the allowance, and the formatter never
 * writes past it: a result that does not fit is reported through die, never
 * truncated or written beyond the storage.  %f of a large value is the usual
 * way to exceed the allowance; %g keeps within it.
 *
 * Not supported, reported through die with a message naming stringPrintf():
 * wide strings and characters (%S, %C, %ls, %lc), more than two '*' in one
 * conversion, a format ending inside a conversion ("%5").  A positional '$'
 * is warned about and the prediction continues.  A '*' of a floating
 * conversion counts as 0 (with two, the precision counts).
 *
 * Each function may grow (and so move) the storage of its Stringa.
 */
#ifndef NORVELIO_FORMAT_H
#define NORVELIO_FORMAT_H

#include "array.h"

NORVELIO_BEGIN_DECLS

/* Replaces the text of the Stringa s by the formatted text; returns its
 * length.  A result beyond the prediction empties s and reports
 * "stringPrintf(): result length prediction failed. ..." through die. */
NORVELIO_API int stringPrintf(Array *s, const char *format, ...) NORVELIO_PRINTF(2, 3);

/* Appends the formatted text to the Stringa s; returns the number of bytes
 * appended.  A result beyond the prediction leaves s as it was and reports
 * "stringAppendf(): oops" through die. */
NORVELIO_API int stringAppendf(Array *s, const char *format, ...) NORVELIO_PRINTF(2, 3);

/* Formats into one process-wide Stringa (created on first use, never
 * destroyed: one live Array from then on) and returns its text, valid until
 * the next stringPrintBuf.  "stringPrintBuf(): oops" beyond the
 * prediction. */
NORVELIO_API const char *stringPrintBuf(const char *format, ...) NORVELIO_PRINTF(1, 2);

NORVELIO_END_DECLS

#endif
