/* norvelIO kernel: checked allocation and system helpers.
 *
 * qlx_allocCnt counts live blocks obtained through qlx_mallocs and
 * qlx_strdups.  The helpers never touch it: the caller raises it by one
 * just before such an allocation and lowers it by one just after freeing
 * the block with free().  Code that follows this convention can check that
 * it released everything it allocated.  Failures are reported through die.
 */
#ifndef NORVELIO_ALLOC_H
#define NORVELIO_ALLOC_H

#include "common.h"

NORVELIO_BEGIN_DECLS

NORVELIO_API extern int qlx_allocCnt;

/* malloc(size); "qlx_mallocs(%d)" through die when it fails. */
NORVELIO_API void *qlx_mallocs(size_t size);
/* calloc(count, size); "qlx_callocs(%d,%d)" through die when it fails. */
NORVELIO_API void *qlx_callocs(size_t count, size_t size);
/* A heap copy of s (not null); "qlx_strdups([%d bytes]) failed." on failure. */
NORVELIO_API char *qlx_strdups(const char *s);
/* Copies from into to when strlen(from) <= toLengthMax, else reports
 * "qlx_strcpys: overflow: ..." through die.  Returns to. */
NORVELIO_API char *qlx_strcpysFunc(char *to, const char *from, int toLengthMax);
/* strncpy of at most size - 1 bytes, always NUL-terminated.  Returns to. */
NORVELIO_API char *qlx_strmcpyI(char *to, const char *from, int size);
/* s, or "(null)" when s is null. */
NORVELIO_API const char *s0f(const char *s);
/* Runs command with system(); a status of -1, or a nonzero status when
 * allowNonZero is 0, is reported through die.  Returns the status. */
NORVELIO_API int qlx_system(const char *command, int allowNonZero);

NORVELIO_END_DECLS

#endif
