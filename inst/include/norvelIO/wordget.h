/* norvelIO kernel: the word getter, a quoting tokenizer for one line.
 *
 * wordSet starts on a line; each wordGet returns the next token, words and
 * separator runs alternately, until it returns null at the end of the
 * line.  Tokens keep their double quotes and backslashes verbatim:
 *   - a double quote opens quotes (inside a word it continues the word,
 *     otherwise it begins a new word); the next one closes them; inside
 *     quotes separators are part of the word.  An unterminated quote runs
 *     to the end of the line.
 *   - a backslash escapes the next byte, whatever it is: the token being
 *     built keeps both the backslash and the byte, and the pair changes
 *     nothing else.  An escaped byte never ends a token and never opens or
 *     closes quotes, so "a\ b" with a space separator is one word and \"
 *     is a literal quote.  After a separator run the pair joins that run's
 *     token (the next plain byte then begins the word).  A backslash that
 *     ends the line stays at the end of the last token.
 * With the separator set " ", the line
 *   say "hello world" now
 * gives: say, " ", "hello world" (with its quotes), " ", now, then null.
 *
 * State: process-wide, so one line is split at a time; a new wordSet
 * abandons the line in progress.  The line and the separator set are not
 * copied and must stay unchanged until the line is used up.
 *
 * Ownership: a token lies in a process-wide result buffer and stays valid
 * until the next wordGet or wordGetF.  The first wordSet allocates the two
 * buffers (collect and result) with qlx_mallocs, raising qlx_allocCnt by
 * two for the rest of the process; they start at 255 bytes and grow (not
 * counted) in steps of 1024 bytes until they are larger than the line.
 * Failures are reported through die (norvelIO/log.h).
 */
#ifndef NORVELIO_WORDGET_H
#define NORVELIO_WORDGET_H

#include "common.h"

NORVELIO_BEGIN_DECLS

/* Starts the word getter on line, splitting at the bytes of separators.
 * Both must be non-null: "wordSet: null line or separator set". */
NORVELIO_API void wordSet(const char *line, const char *separators);

/* The next token (a word or a run of separators), or null once the line is
 * used up.  Without a line (before wordSet, or after null was returned):
 * "wordGet: no line to get from; use wordSet() first".  A failed growth of
 * the buffers: "wordGet: realloc of the word buffers to %d bytes failed". */
NORVELIO_API char *wordGet(void);

/* The next token holding a byte other than white space, or null at the end
 * of the line; with white-space separators, the next word. */
NORVELIO_API char *wordGetF(void);

NORVELIO_END_DECLS

#endif
