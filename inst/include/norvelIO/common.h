/* norvelIO kernel: declarations shared by every public header.
 *
 * Every kernel function has C linkage and is exported from the norvelIO
 * shared library under exactly its name.  The headers compile as C (C99 or
 * later) and as C++.
 */
#ifndef NORVELIO_COMMON_H
#define NORVELIO_COMMON_H

#include <stddef.h>
#include <stdarg.h>
#include <stdio.h>

#ifdef __cplusplus
#define NORVELIO_BEGIN_DECLS extern "C" {
#define NORVELIO_END_DECLS }
#else
#define NORVELIO_BEGIN_DECLS
#define NORVELIO_END_DECLS
#endif

#if defined(__MINGW32__)
/* Windows: the formats are C99's, as the UCRT runtime R builds with reads
 * them; GCC's printf there is the older runtime's. */
#define NORVELIO_API
#define NORVELIO_PRINTF(fmt, first) __attribute__((format(gnu_printf, fmt, first)))
#elif defined(__GNUC__) || defined(__clang__)
#define NORVELIO_API __attribute__((visibility("default")))
#define NORVELIO_PRINTF(fmt, first) __attribute__((format(printf, fmt, first)))
#else
#define NORVELIO_API
#define NORVELIO_PRINTF(fmt, first)
#endif

/* The GNU form first: clang accepts no [[...]] attribute after the
 * visibility attribute of NORVELIO_API. */
#if defined(__GNUC__) || defined(__clang__)
#define NORVELIO_NORETURN __attribute__((noreturn))
#elif defined(__cplusplus)
#define NORVELIO_NORETURN [[noreturn]]
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define NORVELIO_NORETURN _Noreturn
#else
#define NORVELIO_NORETURN
#endif

#endif
