/* norvelIO kernel: word and field splitting.
 *
 * A WordIter walks a caller's string in place: it overwrites the separator
 * that ends each token with NUL and hands out pointers into the string.  It
 * never copies and owns neither the string nor the separator set; both must
 * stay alive and unchanged by others while it walks.  Two modes:
 *   merging (mergeSeparators != 0): a run of separators counts as one,
 *     leading and trailing separators are ignored, no empty tokens;
 *     "a,,b" gives "a", "b"; "" and ",," give nothing.
 *   fields (mergeSeparators == 0): every separator ends a field, empty
 *     fields are kept; n separators give n + 1 fields, "" gives one empty
 *     field, "a," gives "a", "".
 *
 * Ownership: a WordIter is a counted block (qlx_allocCnt) released with
 * wordIterDestroy_func.  The TextArrays returned by textStrtok, textStrtokP,
 * textFieldtok and textFieldtokP belong to the caller, who releases them
 * with textDestroyFunc (norvelIO/textarray.h); each token in them is a
 * counted copy.
 *
 * Failures are reported through die (norvelIO/log.h).
 */
#ifndef NORVELIO_SPLIT_H
#define NORVELIO_SPLIT_H

#include "array.h"

NORVELIO_BEGIN_DECLS

typedef struct {
  char *position;         /* where the next token begins */
  const char *separators; /* non-empty set of separator bytes, not copied */
  int mergeSeparators;    /* nonzero: merging mode; zero: field mode */
  int atEnd;              /* 1 once the end of the string was reached */
} WordIter;

/* --- The in-place iterator ----------------------------------------------- */

/* A new WordIter at the start of s.  A null s, a null or empty separator
 * set: "wordIterCreate: some null/empty input". */
NORVELIO_API WordIter *wordIterCreate(char *s, const char *separators, int mergeSeparators);

/* The next token (a pointer into the string, NUL-terminated in place), or
 * null when there are no more; every later call returns null as well.  When
 * length is not null it receives the token's length (0 with a null result).
 * A null iterator: "wordNext: null". */
NORVELIO_API char *wordNextG(WordIter *it, int *length);

/* Frees the iterator.  Null: "wordIterDestroy: null". */
NORVELIO_API void wordIterDestroy_func(WordIter *it);

/* --- Splitting into a TextArray ------------------------------------------ */

/* The tokens of s in merging mode, each copied; s is modified in place. */
NORVELIO_API Array *textStrtok(char *s, const char *separators);
/* As textStrtok on a private copy; s is left untouched. */
NORVELIO_API Array *textStrtokP(const char *s, const char *separators);
/* The fields of s in field mode, each copied; s is modified in place. */
NORVELIO_API Array *textFieldtok(char *s, const char *separators);
/* As textFieldtok on a private copy; s is left untouched. */
NORVELIO_API Array *textFieldtokP(const char *s, const char *separators);

/* --- Small splitters ----------------------------------------------------- */

/* Successive fields of one string, empty fields kept: strField(s, sep)
 * overwrites the first sep with NUL and returns s; strField(NULL, sep)
 * returns the next field of the same string, and null once the last field
 * was handed out.  "a,b," gives "a", "b", "", then null.  One string at a
 * time (process-wide state). */
NORVELIO_API char *strField(char *s, char sep);

/* Splits "name:value" at the first colon: s1 receives the name, s2 the
 * value; a value enclosed in double quotes ("name:\"a b\"") loses them.
 * Returns 1 on success, 0 when there is no colon, it is the first byte, the
 * value is empty, or a closing quote has no opening one (or nothing between
 * them); s1 is already set when the colon is not the first byte.  text is
 * never written.  A null s1 or s2: "colonDissect: s1 or s2 missing". */
NORVELIO_API int colonDissect(const char *text, Array *s1, Array *s2);

/* Splits text in place at the first colon: overwrites it with NUL and
 * returns the part after it.  Null, text unchanged, when there is no colon
 * or it is the first or the last byte. */
NORVELIO_API char *dbseqDissect(char *text);

NORVELIO_END_DECLS

#endif
