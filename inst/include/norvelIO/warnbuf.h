/* norvelIO kernel: the warning buffer.
 *
 * A process-wide store of at most 30 (name, message) warnings.  Kernel code
 * that meets a recoverable condition (a file that cannot be opened) records
 * a warning and returns null; whoever handles the null reports them.  The
 * buffer keeps its own copies of the texts.  Once more than 30 warnings
 * arrive, slot 29 becomes the note "Warning buffer overflow. Last %d
 * warning(s) discarded." under the name "warnAdd".
 */
#ifndef NORVELIO_WARNBUF_H
#define NORVELIO_WARNBUF_H

#include "common.h"

NORVELIO_BEGIN_DECLS

/* Records a warning; ends any iteration.  While there is room a null
 * argument is reported through die ("warnAdd() with NULL arg"). */
NORVELIO_API void warnAdd(const char *name, const char *message);

/* With both prefixes null or empty: every warning since the last reset,
 * those lost to overflow included.  Otherwise the stored entries whose name
 * and message begin with the given prefixes. */
NORVELIO_API int warnCount(const char *namePrefix, const char *messagePrefix);

/* The stored warnings as "name\tmessage\n" lines.  Owned by the buffer,
 * valid until the next warnReport. */
NORVELIO_API const char *warnReport(void);

/* Frees every stored entry; the count becomes 0. */
NORVELIO_API void warnReset(void);

/* Prepares an iteration over the stored entries. */
NORVELIO_API void warnIterInit(void);

/* 1 and the next entry's texts (the buffer's own), or 0 at the end.
 * Without warnIterInit: "warnIterNext without warnIterInit" through die. */
NORVELIO_API int warnIterNext(const char **name, const char **message);

NORVELIO_END_DECLS

#endif
