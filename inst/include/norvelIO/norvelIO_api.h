/* norvelIO kernel through R's registration: the functions of the public
 * headers reached with R_GetCCallable, with no link step.
 *
 * A package that declares 'LinkingTo: norvelIO' and 'Imports: norvelIO'
 * (so that norvelIO is loaded before it calls the kernel) includes this
 * header and calls each kernel function F as norvelIO_F, with F's
 * arguments and result; the header's own documentation is in the family
 * headers it includes.  The first call of each function looks it up with
 * R_GetCCallable (an R error when norvelIO is not loaded) and keeps the
 * pointer for the rest of the process.
 *
 *   - the variadic functions (norvelIO_die, norvelIO_warn, norvelIO_usage,
 *     norvelIO_romsg, norvelIO_stringPrintf, norvelIO_stringAppendf,
 *     norvelIO_stringPrintBuf, norvelIO_logWrite, norvelIO_logWriteT) are
 *     macros that call the registered function with the caller's own
 *     arguments;
 *   - norvelIO_fn_F() returns the registered pointer itself, typed as F;
 *   - the two variables are reached through their addresses:
 *     *norvelIO_qlx_allocCnt() and *norvelIO_log_debugLevel().
 *
 * die called from such a package raises an R error at once (a longjmp
 * through the caller's frames): call it where nothing needs releasing, or
 * from C++ only where no destructor is pending.
 *
 * Written by tools/api-header.R from the family headers; do not edit.
 */
#ifndef NORVELIO_NORVELIO_CCALLABLE_H
#define NORVELIO_NORVELIO_CCALLABLE_H

#include <R_ext/Rdynload.h>

#include "norvelIO.h"

#ifdef __cplusplus
#define NORVELIO_CCALLABLE_NULL nullptr
#else
#define NORVELIO_CCALLABLE_NULL NULL
#endif

/* The registered pointer of name, converted through void (*)(void), which
 * compilers accept between any two function types. */
#define NORVELIO_CCALLABLE_LOOKUP(type, name) \
  ((type)(void (*)(void))R_GetCCallable("norvelIO", name))

/* Marks the end of a call of die, whose pointer type g++ does not take as
 * never returning. */
#if defined(__GNUC__) || defined(__clang__)
#define NORVELIO_CCALLABLE_UNREACHABLE() __builtin_unreachable()
#else
#define NORVELIO_CCALLABLE_UNREACHABLE() ((void)0)
#endif

/* The addresses of the two variables. */
typedef int *(*norvelIO_address_fn)(void);
static inline int *norvelIO_qlx_allocCnt(void) {
  static norvelIO_address_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_address_fn, "qlx_allocCnt_address");
  return fn();
}
static inline int *norvelIO_log_debugLevel(void) {
  static norvelIO_address_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_address_fn, "log_debugLevel_address");
  return fn();
}

/* --- norvelIO/log.h ------------------------------------------------------- */
typedef void (*norvelIO_die_fn)(const char *, ...)
#if defined(__GNUC__) || defined(__clang__)
  __attribute__((noreturn, format(printf, 1, 2)))
#endif
  ;
static inline norvelIO_die_fn norvelIO_fn_die(void) {
  static norvelIO_die_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_die_fn, "die");
  return fn;
}
#define norvelIO_die(...) \
  (norvelIO_fn_die()(__VA_ARGS__), NORVELIO_CCALLABLE_UNREACHABLE())
typedef void (*norvelIO_usage_fn)(const char *, ...)
#if defined(__GNUC__) || defined(__clang__)
  __attribute__((format(printf, 1, 2)))
#endif
  ;
static inline norvelIO_usage_fn norvelIO_fn_usage(void) {
  static norvelIO_usage_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_usage_fn, "usage");
  return fn;
}
#define norvelIO_usage(...) (norvelIO_fn_usage()(__VA_ARGS__))
typedef void (*norvelIO_warn_fn)(const char *, ...)
#if defined(__GNUC__) || defined(__clang__)
  __attribute__((format(printf, 1, 2)))
#endif
  ;
static inline norvelIO_warn_fn norvelIO_fn_warn(void) {
  static norvelIO_warn_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_warn_fn, "warn");
  return fn;
}
#define norvelIO_warn(...) (norvelIO_fn_warn()(__VA_ARGS__))
typedef void (*norvelIO_romsg_fn)(const char *, ...)
#if defined(__GNUC__) || defined(__clang__)
  __attribute__((format(printf, 1, 2)))
#endif
  ;
static inline norvelIO_romsg_fn norvelIO_fn_romsg(void) {
  static norvelIO_romsg_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_romsg_fn, "romsg");
  return fn;
}
#define norvelIO_romsg(...) (norvelIO_fn_romsg()(__VA_ARGS__))
typedef void (*norvelIO_print_msg_fn)(const char *, const char *, va_list);
static inline norvelIO_print_msg_fn norvelIO_fn_print_msg(void) {
  static norvelIO_print_msg_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_print_msg_fn, "print_msg");
  return fn;
}
static inline void norvelIO_print_msg(const char *format, const char *prefix, va_list args) {
  norvelIO_fn_print_msg()(format, prefix, args);
}
typedef int (*norvelIO_log_registerDie_fn)(LogHook);
static inline norvelIO_log_registerDie_fn norvelIO_fn_log_registerDie(void) {
  static norvelIO_log_registerDie_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_log_registerDie_fn, "log_registerDie");
  return fn;
}
static inline int norvelIO_log_registerDie(LogHook hook) {
  return norvelIO_fn_log_registerDie()(hook);
}
typedef int (*norvelIO_log_registerWarn_fn)(LogHook);
static inline norvelIO_log_registerWarn_fn norvelIO_fn_log_registerWarn(void) {
  static norvelIO_log_registerWarn_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_log_registerWarn_fn, "log_registerWarn");
  return fn;
}
static inline int norvelIO_log_registerWarn(LogHook hook) {
  return norvelIO_fn_log_registerWarn()(hook);
}
typedef int (*norvelIO_log_registerUsage_fn)(LogHook);
static inline norvelIO_log_registerUsage_fn norvelIO_fn_log_registerUsage(void) {
  static norvelIO_log_registerUsage_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_log_registerUsage_fn, "log_registerUsage");
  return fn;
}
static inline int norvelIO_log_registerUsage(LogHook hook) {
  return norvelIO_fn_log_registerUsage()(hook);
}
typedef int (*norvelIO_log_registerRomsg_fn)(LogHook);
static inline norvelIO_log_registerRomsg_fn norvelIO_fn_log_registerRomsg(void) {
  static norvelIO_log_registerRomsg_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_log_registerRomsg_fn, "log_registerRomsg");
  return fn;
}
static inline int norvelIO_log_registerRomsg(LogHook hook) {
  return norvelIO_fn_log_registerRomsg()(hook);
}
typedef void (*norvelIO_log_deregisterDie_fn)(LogHook);
static inline norvelIO_log_deregisterDie_fn norvelIO_fn_log_deregisterDie(void) {
  static norvelIO_log_deregisterDie_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_log_deregisterDie_fn, "log_deregisterDie");
  return fn;
}
static inline void norvelIO_log_deregisterDie(LogHook hook) {
  norvelIO_fn_log_deregisterDie()(hook);
}
typedef void (*norvelIO_log_deregisterWarn_fn)(LogHook);
static inline norvelIO_log_deregisterWarn_fn norvelIO_fn_log_deregisterWarn(void) {
  static norvelIO_log_deregisterWarn_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_log_deregisterWarn_fn, "log_deregisterWarn");
  return fn;
}
static inline void norvelIO_log_deregisterWarn(LogHook hook) {
  norvelIO_fn_log_deregisterWarn()(hook);
}
typedef void (*norvelIO_log_deregisterUsage_fn)(LogHook);
static inline norvelIO_log_deregisterUsage_fn norvelIO_fn_log_deregisterUsage(void) {
  static norvelIO_log_deregisterUsage_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_log_deregisterUsage_fn, "log_deregisterUsage");
  return fn;
}
static inline void norvelIO_log_deregisterUsage(LogHook hook) {
  norvelIO_fn_log_deregisterUsage()(hook);
}
typedef void (*norvelIO_log_deregisterRomsg_fn)(LogHook);
static inline norvelIO_log_deregisterRomsg_fn norvelIO_fn_log_deregisterRomsg(void) {
  static norvelIO_log_deregisterRomsg_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_log_deregisterRomsg_fn, "log_deregisterRomsg");
  return fn;
}
static inline void norvelIO_log_deregisterRomsg(LogHook hook) {
  norvelIO_fn_log_deregisterRomsg()(hook);
}
typedef void (*norvelIO_log_registerExit_fn)(LogExitFunc);
static inline norvelIO_log_registerExit_fn norvelIO_fn_log_registerExit(void) {
  static norvelIO_log_registerExit_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_log_registerExit_fn, "log_registerExit");
  return fn;
}
static inline void norvelIO_log_registerExit(LogExitFunc exitFunc) {
  norvelIO_fn_log_registerExit()(exitFunc);
}
typedef void (*norvelIO_log_suppressDefaultMessages_fn)(int);
static inline norvelIO_log_suppressDefaultMessages_fn norvelIO_fn_log_suppressDefaultMessages(void) {
  static norvelIO_log_suppressDefaultMessages_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_log_suppressDefaultMessages_fn, "log_suppressDefaultMessages");
  return fn;
}
static inline void norvelIO_log_suppressDefaultMessages(int flag) {
  norvelIO_fn_log_suppressDefaultMessages()(flag);
}
typedef void (*norvelIO_logOpen_fn)(const char *);
static inline norvelIO_logOpen_fn norvelIO_fn_logOpen(void) {
  static norvelIO_logOpen_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_logOpen_fn, "logOpen");
  return fn;
}
static inline void norvelIO_logOpen(const char *name) {
  norvelIO_fn_logOpen()(name);
}
typedef int (*norvelIO_logOpened_fn)(void);
static inline norvelIO_logOpened_fn norvelIO_fn_logOpened(void) {
  static norvelIO_logOpened_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_logOpened_fn, "logOpened");
  return fn;
}
static inline int norvelIO_logOpened(void) {
  return norvelIO_fn_logOpened()();
}
typedef void (*norvelIO_logClose_fn)(void);
static inline norvelIO_logClose_fn norvelIO_fn_logClose(void) {
  static norvelIO_logClose_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_logClose_fn, "logClose");
  return fn;
}
static inline void norvelIO_logClose(void) {
  norvelIO_fn_logClose()();
}
typedef void (*norvelIO_logWrite_fn)(const char *, ...)
#if defined(__GNUC__) || defined(__clang__)
  __attribute__((format(printf, 1, 2)))
#endif
  ;
static inline norvelIO_logWrite_fn norvelIO_fn_logWrite(void) {
  static norvelIO_logWrite_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_logWrite_fn, "logWrite");
  return fn;
}
#define norvelIO_logWrite(...) (norvelIO_fn_logWrite()(__VA_ARGS__))
typedef void (*norvelIO_logPrintTime_fn)(FILE *);
static inline norvelIO_logPrintTime_fn norvelIO_fn_logPrintTime(void) {
  static norvelIO_logPrintTime_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_logPrintTime_fn, "logPrintTime");
  return fn;
}
static inline void norvelIO_logPrintTime(FILE *fp) {
  norvelIO_fn_logPrintTime()(fp);
}
typedef void (*norvelIO_logWriteT_fn)(const char *, ...)
#if defined(__GNUC__) || defined(__clang__)
  __attribute__((format(printf, 1, 2)))
#endif
  ;
static inline norvelIO_logWriteT_fn norvelIO_fn_logWriteT(void) {
  static norvelIO_logWriteT_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_logWriteT_fn, "logWriteT");
  return fn;
}
#define norvelIO_logWriteT(...) (norvelIO_fn_logWriteT()(__VA_ARGS__))

/* --- norvelIO/alloc.h ----------------------------------------------------- */
typedef void *(*norvelIO_qlx_mallocs_fn)(size_t);
static inline norvelIO_qlx_mallocs_fn norvelIO_fn_qlx_mallocs(void) {
  static norvelIO_qlx_mallocs_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_qlx_mallocs_fn, "qlx_mallocs");
  return fn;
}
static inline void *norvelIO_qlx_mallocs(size_t size) {
  return norvelIO_fn_qlx_mallocs()(size);
}
typedef void *(*norvelIO_qlx_callocs_fn)(size_t, size_t);
static inline norvelIO_qlx_callocs_fn norvelIO_fn_qlx_callocs(void) {
  static norvelIO_qlx_callocs_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_qlx_callocs_fn, "qlx_callocs");
  return fn;
}
static inline void *norvelIO_qlx_callocs(size_t count, size_t size) {
  return norvelIO_fn_qlx_callocs()(count, size);
}
typedef char *(*norvelIO_qlx_strdups_fn)(const char *);
static inline norvelIO_qlx_strdups_fn norvelIO_fn_qlx_strdups(void) {
  static norvelIO_qlx_strdups_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_qlx_strdups_fn, "qlx_strdups");
  return fn;
}
static inline char *norvelIO_qlx_strdups(const char *s) {
  return norvelIO_fn_qlx_strdups()(s);
}
typedef char *(*norvelIO_qlx_strcpysFunc_fn)(char *, const char *, int);
static inline norvelIO_qlx_strcpysFunc_fn norvelIO_fn_qlx_strcpysFunc(void) {
  static norvelIO_qlx_strcpysFunc_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_qlx_strcpysFunc_fn, "qlx_strcpysFunc");
  return fn;
}
static inline char *norvelIO_qlx_strcpysFunc(char *to, const char *from, int toLengthMax) {
  return norvelIO_fn_qlx_strcpysFunc()(to, from, toLengthMax);
}
typedef char *(*norvelIO_qlx_strmcpyI_fn)(char *, const char *, int);
static inline norvelIO_qlx_strmcpyI_fn norvelIO_fn_qlx_strmcpyI(void) {
  static norvelIO_qlx_strmcpyI_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_qlx_strmcpyI_fn, "qlx_strmcpyI");
  return fn;
}
static inline char *norvelIO_qlx_strmcpyI(char *to, const char *from, int size) {
  return norvelIO_fn_qlx_strmcpyI()(to, from, size);
}
typedef const char *(*norvelIO_s0f_fn)(const char *);
static inline norvelIO_s0f_fn norvelIO_fn_s0f(void) {
  static norvelIO_s0f_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_s0f_fn, "s0f");
  return fn;
}
static inline const char *norvelIO_s0f(const char *s) {
  return norvelIO_fn_s0f()(s);
}
typedef int (*norvelIO_qlx_system_fn)(const char *, int);
static inline norvelIO_qlx_system_fn norvelIO_fn_qlx_system(void) {
  static norvelIO_qlx_system_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_qlx_system_fn, "qlx_system");
  return fn;
}
static inline int norvelIO_qlx_system(const char *command, int allowNonZero) {
  return norvelIO_fn_qlx_system()(command, allowNonZero);
}

/* --- norvelIO/warnbuf.h --------------------------------------------------- */
typedef void (*norvelIO_warnAdd_fn)(const char *, const char *);
static inline norvelIO_warnAdd_fn norvelIO_fn_warnAdd(void) {
  static norvelIO_warnAdd_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_warnAdd_fn, "warnAdd");
  return fn;
}
static inline void norvelIO_warnAdd(const char *name, const char *message) {
  norvelIO_fn_warnAdd()(name, message);
}
typedef int (*norvelIO_warnCount_fn)(const char *, const char *);
static inline norvelIO_warnCount_fn norvelIO_fn_warnCount(void) {
  static norvelIO_warnCount_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_warnCount_fn, "warnCount");
  return fn;
}
static inline int norvelIO_warnCount(const char *namePrefix, const char *messagePrefix) {
  return norvelIO_fn_warnCount()(namePrefix, messagePrefix);
}
typedef const char *(*norvelIO_warnReport_fn)(void);
static inline norvelIO_warnReport_fn norvelIO_fn_warnReport(void) {
  static norvelIO_warnReport_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_warnReport_fn, "warnReport");
  return fn;
}
static inline const char *norvelIO_warnReport(void) {
  return norvelIO_fn_warnReport()();
}
typedef void (*norvelIO_warnReset_fn)(void);
static inline norvelIO_warnReset_fn norvelIO_fn_warnReset(void) {
  static norvelIO_warnReset_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_warnReset_fn, "warnReset");
  return fn;
}
static inline void norvelIO_warnReset(void) {
  norvelIO_fn_warnReset()();
}
typedef void (*norvelIO_warnIterInit_fn)(void);
static inline norvelIO_warnIterInit_fn norvelIO_fn_warnIterInit(void) {
  static norvelIO_warnIterInit_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_warnIterInit_fn, "warnIterInit");
  return fn;
}
static inline void norvelIO_warnIterInit(void) {
  norvelIO_fn_warnIterInit()();
}
typedef int (*norvelIO_warnIterNext_fn)(const char **, const char **);
static inline norvelIO_warnIterNext_fn norvelIO_fn_warnIterNext(void) {
  static norvelIO_warnIterNext_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_warnIterNext_fn, "warnIterNext");
  return fn;
}
static inline int norvelIO_warnIterNext(const char **name, const char **message) {
  return norvelIO_fn_warnIterNext()(name, message);
}

/* --- norvelIO/array.h ----------------------------------------------------- */
typedef Array *(*norvelIO_uArrayCreate_fn)(int, int);
static inline norvelIO_uArrayCreate_fn norvelIO_fn_uArrayCreate(void) {
  static norvelIO_uArrayCreate_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_uArrayCreate_fn, "uArrayCreate");
  return fn;
}
static inline Array *norvelIO_uArrayCreate(int capacity, int elementSize) {
  return norvelIO_fn_uArrayCreate()(capacity, elementSize);
}
typedef void (*norvelIO_uArrayDestroy_fn)(Array *);
static inline norvelIO_uArrayDestroy_fn norvelIO_fn_uArrayDestroy(void) {
  static norvelIO_uArrayDestroy_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_uArrayDestroy_fn, "uArrayDestroy");
  return fn;
}
static inline void norvelIO_uArrayDestroy(Array *a) {
  norvelIO_fn_uArrayDestroy()(a);
}
typedef void (*norvelIO_arrayClear_fn)(Array *);
static inline norvelIO_arrayClear_fn norvelIO_fn_arrayClear(void) {
  static norvelIO_arrayClear_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayClear_fn, "arrayClear");
  return fn;
}
static inline void norvelIO_arrayClear(Array *a) {
  norvelIO_fn_arrayClear()(a);
}
typedef int (*norvelIO_arrayNumber_fn)(void);
static inline norvelIO_arrayNumber_fn norvelIO_fn_arrayNumber(void) {
  static norvelIO_arrayNumber_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayNumber_fn, "arrayNumber");
  return fn;
}
static inline int norvelIO_arrayNumber(void) {
  return norvelIO_fn_arrayNumber()();
}
typedef Array *(*norvelIO_arrayCopy_fn)(const Array *);
static inline norvelIO_arrayCopy_fn norvelIO_fn_arrayCopy(void) {
  static norvelIO_arrayCopy_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayCopy_fn, "arrayCopy");
  return fn;
}
static inline Array *norvelIO_arrayCopy(const Array *a) {
  return norvelIO_fn_arrayCopy()(a);
}
typedef void *(*norvelIO_uArray_fn)(Array *, int);
static inline norvelIO_uArray_fn norvelIO_fn_uArray(void) {
  static norvelIO_uArray_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_uArray_fn, "uArray");
  return fn;
}
static inline void *norvelIO_uArray(Array *a, int index) {
  return norvelIO_fn_uArray()(a, index);
}
typedef void *(*norvelIO_uArrCheck_fn)(Array *, int);
static inline norvelIO_uArrCheck_fn norvelIO_fn_uArrCheck(void) {
  static norvelIO_uArrCheck_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_uArrCheck_fn, "uArrCheck");
  return fn;
}
static inline void *norvelIO_uArrCheck(Array *a, int index) {
  return norvelIO_fn_uArrCheck()(a, index);
}
typedef void *(*norvelIO_uArrPop_fn)(Array *);
static inline norvelIO_uArrPop_fn norvelIO_fn_uArrPop(void) {
  static norvelIO_uArrPop_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_uArrPop_fn, "uArrPop");
  return fn;
}
static inline void *norvelIO_uArrPop(Array *a) {
  return norvelIO_fn_uArrPop()(a);
}
typedef void (*norvelIO_arrayMove_fn)(Array *, int, int, Array *);
static inline norvelIO_arrayMove_fn norvelIO_fn_arrayMove(void) {
  static norvelIO_arrayMove_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayMove_fn, "arrayMove");
  return fn;
}
static inline void norvelIO_arrayMove(Array *from, int start, int end, Array *to) {
  norvelIO_fn_arrayMove()(from, start, end, to);
}

/* --- norvelIO/stringa.h --------------------------------------------------- */
typedef Array *(*norvelIO_stringCreate_fn)(int);
static inline norvelIO_stringCreate_fn norvelIO_fn_stringCreate(void) {
  static norvelIO_stringCreate_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringCreate_fn, "stringCreate");
  return fn;
}
static inline Array *norvelIO_stringCreate(int capacity) {
  return norvelIO_fn_stringCreate()(capacity);
}
typedef void (*norvelIO_stringClear_fn)(Array *);
static inline norvelIO_stringClear_fn norvelIO_fn_stringClear(void) {
  static norvelIO_stringClear_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringClear_fn, "stringClear");
  return fn;
}
static inline void norvelIO_stringClear(Array *s) {
  norvelIO_fn_stringClear()(s);
}
typedef void (*norvelIO_stringCpy_fn)(Array *, const char *);
static inline norvelIO_stringCpy_fn norvelIO_fn_stringCpy(void) {
  static norvelIO_stringCpy_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringCpy_fn, "stringCpy");
  return fn;
}
static inline void norvelIO_stringCpy(Array *s, const char *t) {
  norvelIO_fn_stringCpy()(s, t);
}
typedef void (*norvelIO_stringNCpy_fn)(Array *, const char *, int);
static inline norvelIO_stringNCpy_fn norvelIO_fn_stringNCpy(void) {
  static norvelIO_stringNCpy_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringNCpy_fn, "stringNCpy");
  return fn;
}
static inline void norvelIO_stringNCpy(Array *s, const char *t, int n) {
  norvelIO_fn_stringNCpy()(s, t, n);
}
typedef void (*norvelIO_stringCat_fn)(Array *, const char *);
static inline norvelIO_stringCat_fn norvelIO_fn_stringCat(void) {
  static norvelIO_stringCat_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringCat_fn, "stringCat");
  return fn;
}
static inline void norvelIO_stringCat(Array *s, const char *t) {
  norvelIO_fn_stringCat()(s, t);
}
typedef void (*norvelIO_stringNCat_fn)(Array *, const char *, int);
static inline norvelIO_stringNCat_fn norvelIO_fn_stringNCat(void) {
  static norvelIO_stringNCat_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringNCat_fn, "stringNCat");
  return fn;
}
static inline void norvelIO_stringNCat(Array *s, const char *t, int n) {
  norvelIO_fn_stringNCat()(s, t, n);
}
typedef void (*norvelIO_stringCatInt_fn)(Array *, int);
static inline norvelIO_stringCatInt_fn norvelIO_fn_stringCatInt(void) {
  static norvelIO_stringCatInt_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringCatInt_fn, "stringCatInt");
  return fn;
}
static inline void norvelIO_stringCatInt(Array *s, int i) {
  norvelIO_fn_stringCatInt()(s, i);
}
typedef void (*norvelIO_stringCatChar_fn)(Array *, char);
static inline norvelIO_stringCatChar_fn norvelIO_fn_stringCatChar(void) {
  static norvelIO_stringCatChar_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringCatChar_fn, "stringCatChar");
  return fn;
}
static inline void norvelIO_stringCatChar(Array *s, char c) {
  norvelIO_fn_stringCatChar()(s, c);
}
typedef void (*norvelIO_stringInsert_fn)(Array *, int, const char *);
static inline norvelIO_stringInsert_fn norvelIO_fn_stringInsert(void) {
  static norvelIO_stringInsert_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringInsert_fn, "stringInsert");
  return fn;
}
static inline void norvelIO_stringInsert(Array *s, int pos, const char *t) {
  norvelIO_fn_stringInsert()(s, pos, t);
}
typedef const char *(*norvelIO_stringCut_fn)(Array *, int, int);
static inline norvelIO_stringCut_fn norvelIO_fn_stringCut(void) {
  static norvelIO_stringCut_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringCut_fn, "stringCut");
  return fn;
}
static inline const char *norvelIO_stringCut(Array *s, int pos, int len) {
  return norvelIO_fn_stringCut()(s, pos, len);
}
typedef void (*norvelIO_stringChop_fn)(Array *, int);
static inline norvelIO_stringChop_fn norvelIO_fn_stringChop(void) {
  static norvelIO_stringChop_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringChop_fn, "stringChop");
  return fn;
}
static inline void norvelIO_stringChop(Array *s, int n) {
  norvelIO_fn_stringChop()(s, n);
}
typedef void (*norvelIO_stringTerminate_fn)(Array *);
static inline norvelIO_stringTerminate_fn norvelIO_fn_stringTerminate(void) {
  static norvelIO_stringTerminate_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringTerminate_fn, "stringTerminate");
  return fn;
}
static inline void norvelIO_stringTerminate(Array *s) {
  norvelIO_fn_stringTerminate()(s);
}
typedef void (*norvelIO_stringTerminateI_fn)(Array *, int);
static inline norvelIO_stringTerminateI_fn norvelIO_fn_stringTerminateI(void) {
  static norvelIO_stringTerminateI_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringTerminateI_fn, "stringTerminateI");
  return fn;
}
static inline void norvelIO_stringTerminateI(Array *s, int i) {
  norvelIO_fn_stringTerminateI()(s, i);
}
typedef void (*norvelIO_stringTerminateP_fn)(Array *, const char *);
static inline norvelIO_stringTerminateP_fn norvelIO_fn_stringTerminateP(void) {
  static norvelIO_stringTerminateP_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringTerminateP_fn, "stringTerminateP");
  return fn;
}
static inline void norvelIO_stringTerminateP(Array *s, const char *p) {
  norvelIO_fn_stringTerminateP()(s, p);
}
typedef void (*norvelIO_stringAdjust_fn)(Array *);
static inline norvelIO_stringAdjust_fn norvelIO_fn_stringAdjust(void) {
  static norvelIO_stringAdjust_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringAdjust_fn, "stringAdjust");
  return fn;
}
static inline void norvelIO_stringAdjust(Array *s) {
  norvelIO_fn_stringAdjust()(s);
}

/* --- norvelIO/sort.h ------------------------------------------------------ */
typedef void (*norvelIO_arraySort_fn)(Array *, ArrayCompareFunc);
static inline norvelIO_arraySort_fn norvelIO_fn_arraySort(void) {
  static norvelIO_arraySort_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arraySort_fn, "arraySort");
  return fn;
}
static inline void norvelIO_arraySort(Array *a, ArrayCompareFunc cmp) {
  norvelIO_fn_arraySort()(a, cmp);
}
typedef int (*norvelIO_arrayFind_fn)(Array *, const void *, int *, ArrayCompareFunc);
static inline norvelIO_arrayFind_fn norvelIO_fn_arrayFind(void) {
  static norvelIO_arrayFind_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayFind_fn, "arrayFind");
  return fn;
}
static inline int norvelIO_arrayFind(Array *a, const void *key, int *ip, ArrayCompareFunc cmp) {
  return norvelIO_fn_arrayFind()(a, key, ip, cmp);
}
typedef int (*norvelIO_arrayFindInsert_fn)(Array *, const void *, int *, ArrayCompareFunc);
static inline norvelIO_arrayFindInsert_fn norvelIO_fn_arrayFindInsert(void) {
  static norvelIO_arrayFindInsert_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayFindInsert_fn, "arrayFindInsert");
  return fn;
}
static inline int norvelIO_arrayFindInsert(Array *a, const void *key, int *ip, ArrayCompareFunc cmp) {
  return norvelIO_fn_arrayFindInsert()(a, key, ip, cmp);
}
typedef int (*norvelIO_arrayRemove_fn)(Array *, const void *, ArrayCompareFunc);
static inline norvelIO_arrayRemove_fn norvelIO_fn_arrayRemove(void) {
  static norvelIO_arrayRemove_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayRemove_fn, "arrayRemove");
  return fn;
}
static inline int norvelIO_arrayRemove(Array *a, const void *key, ArrayCompareFunc cmp) {
  return norvelIO_fn_arrayRemove()(a, key, cmp);
}
typedef int (*norvelIO_arrayRemoveD_fn)(Array *, int);
static inline norvelIO_arrayRemoveD_fn norvelIO_fn_arrayRemoveD(void) {
  static norvelIO_arrayRemoveD_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayRemoveD_fn, "arrayRemoveD");
  return fn;
}
static inline int norvelIO_arrayRemoveD(Array *a, int index) {
  return norvelIO_fn_arrayRemoveD()(a, index);
}
typedef void (*norvelIO_arrayUniq_fn)(Array *, Array *, ArrayCompareFunc);
static inline norvelIO_arrayUniq_fn norvelIO_fn_arrayUniq(void) {
  static norvelIO_arrayUniq_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayUniq_fn, "arrayUniq");
  return fn;
}
static inline void norvelIO_arrayUniq(Array *a, Array *dups, ArrayCompareFunc cmp) {
  norvelIO_fn_arrayUniq()(a, dups, cmp);
}
typedef void (*norvelIO_arrayByteUniq_fn)(Array *);
static inline norvelIO_arrayByteUniq_fn norvelIO_fn_arrayByteUniq(void) {
  static norvelIO_arrayByteUniq_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayByteUniq_fn, "arrayByteUniq");
  return fn;
}
static inline void norvelIO_arrayByteUniq(Array *a) {
  norvelIO_fn_arrayByteUniq()(a);
}
typedef Array *(*norvelIO_arrayIntersect_fn)(Array *, Array *, ArrayCompareFunc);
static inline norvelIO_arrayIntersect_fn norvelIO_fn_arrayIntersect(void) {
  static norvelIO_arrayIntersect_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayIntersect_fn, "arrayIntersect");
  return fn;
}
static inline Array *norvelIO_arrayIntersect(Array *a, Array *b, ArrayCompareFunc cmp) {
  return norvelIO_fn_arrayIntersect()(a, b, cmp);
}
typedef Array *(*norvelIO_arrayMerge_fn)(Array *, Array *, ArrayCompareFunc);
static inline norvelIO_arrayMerge_fn norvelIO_fn_arrayMerge(void) {
  static norvelIO_arrayMerge_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayMerge_fn, "arrayMerge");
  return fn;
}
static inline Array *norvelIO_arrayMerge(Array *a, Array *b, ArrayCompareFunc cmp) {
  return norvelIO_fn_arrayMerge()(a, b, cmp);
}
typedef Array *(*norvelIO_arrayUnion_fn)(Array *, Array *, ArrayCompareFunc);
static inline norvelIO_arrayUnion_fn norvelIO_fn_arrayUnion(void) {
  static norvelIO_arrayUnion_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayUnion_fn, "arrayUnion");
  return fn;
}
static inline Array *norvelIO_arrayUnion(Array *a, Array *b, ArrayCompareFunc cmp) {
  return norvelIO_fn_arrayUnion()(a, b, cmp);
}
typedef Array *(*norvelIO_arrayMinus_fn)(Array *, Array *, ArrayCompareFunc);
static inline norvelIO_arrayMinus_fn norvelIO_fn_arrayMinus(void) {
  static norvelIO_arrayMinus_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayMinus_fn, "arrayMinus");
  return fn;
}
static inline Array *norvelIO_arrayMinus(Array *a, Array *b, ArrayCompareFunc cmp) {
  return norvelIO_fn_arrayMinus()(a, b, cmp);
}
typedef int (*norvelIO_arrayStrcmp_fn)(const void *, const void *);
static inline norvelIO_arrayStrcmp_fn norvelIO_fn_arrayStrcmp(void) {
  static norvelIO_arrayStrcmp_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayStrcmp_fn, "arrayStrcmp");
  return fn;
}
static inline int norvelIO_arrayStrcmp(const void *p, const void *q) {
  return norvelIO_fn_arrayStrcmp()(p, q);
}
typedef int (*norvelIO_arrayStrcmp2_fn)(const void *, const void *);
static inline norvelIO_arrayStrcmp2_fn norvelIO_fn_arrayStrcmp2(void) {
  static norvelIO_arrayStrcmp2_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayStrcmp2_fn, "arrayStrcmp2");
  return fn;
}
static inline int norvelIO_arrayStrcmp2(const void *p, const void *q) {
  return norvelIO_fn_arrayStrcmp2()(p, q);
}
typedef int (*norvelIO_arrayIntcmp_fn)(const void *, const void *);
static inline norvelIO_arrayIntcmp_fn norvelIO_fn_arrayIntcmp(void) {
  static norvelIO_arrayIntcmp_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayIntcmp_fn, "arrayIntcmp");
  return fn;
}
static inline int norvelIO_arrayIntcmp(const void *p, const void *q) {
  return norvelIO_fn_arrayIntcmp()(p, q);
}
typedef int (*norvelIO_arrayFloatcmp_fn)(const void *, const void *);
static inline norvelIO_arrayFloatcmp_fn norvelIO_fn_arrayFloatcmp(void) {
  static norvelIO_arrayFloatcmp_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayFloatcmp_fn, "arrayFloatcmp");
  return fn;
}
static inline int norvelIO_arrayFloatcmp(const void *p, const void *q) {
  return norvelIO_fn_arrayFloatcmp()(p, q);
}
typedef int (*norvelIO_arrayDoublecmp_fn)(const void *, const void *);
static inline norvelIO_arrayDoublecmp_fn norvelIO_fn_arrayDoublecmp(void) {
  static norvelIO_arrayDoublecmp_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_arrayDoublecmp_fn, "arrayDoublecmp");
  return fn;
}
static inline int norvelIO_arrayDoublecmp(const void *p, const void *q) {
  return norvelIO_fn_arrayDoublecmp()(p, q);
}
typedef void (*norvelIO_textUniqKeepOrder_fn)(Array *);
static inline norvelIO_textUniqKeepOrder_fn norvelIO_fn_textUniqKeepOrder(void) {
  static norvelIO_textUniqKeepOrder_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_textUniqKeepOrder_fn, "textUniqKeepOrder");
  return fn;
}
static inline void norvelIO_textUniqKeepOrder(Array *t) {
  norvelIO_fn_textUniqKeepOrder()(t);
}

/* --- norvelIO/strutil.h --------------------------------------------------- */
typedef int (*norvelIO_strEndsWith_fn)(const char *, const char *);
static inline norvelIO_strEndsWith_fn norvelIO_fn_strEndsWith(void) {
  static norvelIO_strEndsWith_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_strEndsWith_fn, "strEndsWith");
  return fn;
}
static inline int norvelIO_strEndsWith(const char *s, const char *t) {
  return norvelIO_fn_strEndsWith()(s, t);
}
typedef char *(*norvelIO_strCaseStr_fn)(const char *, const char *);
static inline norvelIO_strCaseStr_fn norvelIO_fn_strCaseStr(void) {
  static norvelIO_strCaseStr_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_strCaseStr_fn, "strCaseStr");
  return fn;
}
static inline char *norvelIO_strCaseStr(const char *s, const char *t) {
  return norvelIO_fn_strCaseStr()(s, t);
}
typedef int (*norvelIO_isBlankStr_fn)(const char *);
static inline norvelIO_isBlankStr_fn norvelIO_fn_isBlankStr(void) {
  static norvelIO_isBlankStr_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_isBlankStr_fn, "isBlankStr");
  return fn;
}
static inline int norvelIO_isBlankStr(const char *s) {
  return norvelIO_fn_isBlankStr()(s);
}
typedef int (*norvelIO_isEmptyString_fn)(const Array *);
static inline norvelIO_isEmptyString_fn norvelIO_fn_isEmptyString(void) {
  static norvelIO_isEmptyString_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_isEmptyString_fn, "isEmptyString");
  return fn;
}
static inline int norvelIO_isEmptyString(const Array *s) {
  return norvelIO_fn_isEmptyString()(s);
}
typedef void (*norvelIO_toupperStr_fn)(char *);
static inline norvelIO_toupperStr_fn norvelIO_fn_toupperStr(void) {
  static norvelIO_toupperStr_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_toupperStr_fn, "toupperStr");
  return fn;
}
static inline void norvelIO_toupperStr(char *s) {
  norvelIO_fn_toupperStr()(s);
}
typedef void (*norvelIO_tolowerStr_fn)(char *);
static inline norvelIO_tolowerStr_fn norvelIO_fn_tolowerStr(void) {
  static norvelIO_tolowerStr_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_tolowerStr_fn, "tolowerStr");
  return fn;
}
static inline void norvelIO_tolowerStr(char *s) {
  norvelIO_fn_tolowerStr()(s);
}
typedef int (*norvelIO_strTranslate_fn)(char *, const char *, const char *);
static inline norvelIO_strTranslate_fn norvelIO_fn_strTranslate(void) {
  static norvelIO_strTranslate_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_strTranslate_fn, "strTranslate");
  return fn;
}
static inline int norvelIO_strTranslate(char *s, const char *from, const char *to) {
  return norvelIO_fn_strTranslate()(s, from, to);
}
typedef int (*norvelIO_stringTranslate_fn)(Array *, const char *, const char *);
static inline norvelIO_stringTranslate_fn norvelIO_fn_stringTranslate(void) {
  static norvelIO_stringTranslate_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringTranslate_fn, "stringTranslate");
  return fn;
}
static inline int norvelIO_stringTranslate(Array *s, const char *from, const char *to) {
  return norvelIO_fn_stringTranslate()(s, from, to);
}
typedef int (*norvelIO_strTrim_fn)(char *, const char *, const char *);
static inline norvelIO_strTrim_fn norvelIO_fn_strTrim(void) {
  static norvelIO_strTrim_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_strTrim_fn, "strTrim");
  return fn;
}
static inline int norvelIO_strTrim(char *s, const char *left, const char *right) {
  return norvelIO_fn_strTrim()(s, left, right);
}
typedef int (*norvelIO_stringTrim_fn)(Array *, const char *, const char *);
static inline norvelIO_stringTrim_fn norvelIO_fn_stringTrim(void) {
  static norvelIO_stringTrim_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringTrim_fn, "stringTrim");
  return fn;
}
static inline int norvelIO_stringTrim(Array *s, const char *left, const char *right) {
  return norvelIO_fn_stringTrim()(s, left, right);
}
typedef void (*norvelIO_strScramble_fn)(char *);
static inline norvelIO_strScramble_fn norvelIO_fn_strScramble(void) {
  static norvelIO_strScramble_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_strScramble_fn, "strScramble");
  return fn;
}
static inline void norvelIO_strScramble(char *s) {
  norvelIO_fn_strScramble()(s);
}
typedef void (*norvelIO_strUnscramble_fn)(char *);
static inline norvelIO_strUnscramble_fn norvelIO_fn_strUnscramble(void) {
  static norvelIO_strUnscramble_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_strUnscramble_fn, "strUnscramble");
  return fn;
}
static inline void norvelIO_strUnscramble(char *s) {
  norvelIO_fn_strUnscramble()(s);
}
typedef void (*norvelIO_strReplace_fn)(char **, const char *);
static inline norvelIO_strReplace_fn norvelIO_fn_strReplace(void) {
  static norvelIO_strReplace_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_strReplace_fn, "strReplace");
  return fn;
}
static inline void norvelIO_strReplace(char **slot, const char *t) {
  norvelIO_fn_strReplace()(slot, t);
}
typedef char *(*norvelIO_strCopySubstr_fn)(const char *, char, char, Array *);
static inline norvelIO_strCopySubstr_fn norvelIO_fn_strCopySubstr(void) {
  static norvelIO_strCopySubstr_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_strCopySubstr_fn, "strCopySubstr");
  return fn;
}
static inline char *norvelIO_strCopySubstr(const char *s, char open, char close, Array *out) {
  return norvelIO_fn_strCopySubstr()(s, open, close, out);
}

/* --- norvelIO/wordget.h --------------------------------------------------- */
typedef void (*norvelIO_wordSet_fn)(const char *, const char *);
static inline norvelIO_wordSet_fn norvelIO_fn_wordSet(void) {
  static norvelIO_wordSet_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_wordSet_fn, "wordSet");
  return fn;
}
static inline void norvelIO_wordSet(const char *line, const char *separators) {
  norvelIO_fn_wordSet()(line, separators);
}
typedef char *(*norvelIO_wordGet_fn)(void);
static inline norvelIO_wordGet_fn norvelIO_fn_wordGet(void) {
  static norvelIO_wordGet_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_wordGet_fn, "wordGet");
  return fn;
}
static inline char *norvelIO_wordGet(void) {
  return norvelIO_fn_wordGet()();
}
typedef char *(*norvelIO_wordGetF_fn)(void);
static inline norvelIO_wordGetF_fn norvelIO_fn_wordGetF(void) {
  static norvelIO_wordGetF_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_wordGetF_fn, "wordGetF");
  return fn;
}
static inline char *norvelIO_wordGetF(void) {
  return norvelIO_fn_wordGetF()();
}

/* --- norvelIO/textarray.h ------------------------------------------------- */
typedef void (*norvelIO_textClear_fn)(Array *);
static inline norvelIO_textClear_fn norvelIO_fn_textClear(void) {
  static norvelIO_textClear_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_textClear_fn, "textClear");
  return fn;
}
static inline void norvelIO_textClear(Array *t) {
  norvelIO_fn_textClear()(t);
}
typedef void (*norvelIO_textDestroyFunc_fn)(Array *);
static inline norvelIO_textDestroyFunc_fn norvelIO_fn_textDestroyFunc(void) {
  static norvelIO_textDestroyFunc_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_textDestroyFunc_fn, "textDestroyFunc");
  return fn;
}
static inline void norvelIO_textDestroyFunc(Array *t) {
  norvelIO_fn_textDestroyFunc()(t);
}
typedef Array *(*norvelIO_textClone_fn)(const Array *);
static inline norvelIO_textClone_fn norvelIO_fn_textClone(void) {
  static norvelIO_textClone_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_textClone_fn, "textClone");
  return fn;
}
static inline Array *norvelIO_textClone(const Array *t) {
  return norvelIO_fn_textClone()(t);
}
typedef void (*norvelIO_textJoin_fn)(Array *, const char *, const Array *);
static inline norvelIO_textJoin_fn norvelIO_fn_textJoin(void) {
  static norvelIO_textJoin_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_textJoin_fn, "textJoin");
  return fn;
}
static inline void norvelIO_textJoin(Array *s, const char *separator, const Array *t) {
  norvelIO_fn_textJoin()(s, separator, t);
}
typedef int (*norvelIO_textFind_fn)(const Array *, const char *);
static inline norvelIO_textFind_fn norvelIO_fn_textFind(void) {
  static norvelIO_textFind_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_textFind_fn, "textFind");
  return fn;
}
static inline int norvelIO_textFind(const Array *t, const char *text) {
  return norvelIO_fn_textFind()(t, text);
}
typedef Array *(*norvelIO_textFillG_fn)(int, int, const char *, const char *);
static inline norvelIO_textFillG_fn norvelIO_fn_textFillG(void) {
  static norvelIO_textFillG_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_textFillG_fn, "textFillG");
  return fn;
}
static inline Array *norvelIO_textFillG(int width, int firstLineExtra, const char *text, const char *breakChars) {
  return norvelIO_fn_textFillG()(width, firstLineExtra, text, breakChars);
}

/* --- norvelIO/format.h ---------------------------------------------------- */
typedef int (*norvelIO_stringPrintf_fn)(Array *, const char *, ...)
#if defined(__GNUC__) || defined(__clang__)
  __attribute__((format(printf, 2, 3)))
#endif
  ;
static inline norvelIO_stringPrintf_fn norvelIO_fn_stringPrintf(void) {
  static norvelIO_stringPrintf_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringPrintf_fn, "stringPrintf");
  return fn;
}
#define norvelIO_stringPrintf(...) (norvelIO_fn_stringPrintf()(__VA_ARGS__))
typedef int (*norvelIO_stringAppendf_fn)(Array *, const char *, ...)
#if defined(__GNUC__) || defined(__clang__)
  __attribute__((format(printf, 2, 3)))
#endif
  ;
static inline norvelIO_stringAppendf_fn norvelIO_fn_stringAppendf(void) {
  static norvelIO_stringAppendf_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringAppendf_fn, "stringAppendf");
  return fn;
}
#define norvelIO_stringAppendf(...) (norvelIO_fn_stringAppendf()(__VA_ARGS__))
typedef const char *(*norvelIO_stringPrintBuf_fn)(const char *, ...)
#if defined(__GNUC__) || defined(__clang__)
  __attribute__((format(printf, 1, 2)))
#endif
  ;
static inline norvelIO_stringPrintBuf_fn norvelIO_fn_stringPrintBuf(void) {
  static norvelIO_stringPrintBuf_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stringPrintBuf_fn, "stringPrintBuf");
  return fn;
}
#define norvelIO_stringPrintBuf(...) (norvelIO_fn_stringPrintBuf()(__VA_ARGS__))

/* --- norvelIO/split.h ----------------------------------------------------- */
typedef WordIter *(*norvelIO_wordIterCreate_fn)(char *, const char *, int);
static inline norvelIO_wordIterCreate_fn norvelIO_fn_wordIterCreate(void) {
  static norvelIO_wordIterCreate_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_wordIterCreate_fn, "wordIterCreate");
  return fn;
}
static inline WordIter *norvelIO_wordIterCreate(char *s, const char *separators, int mergeSeparators) {
  return norvelIO_fn_wordIterCreate()(s, separators, mergeSeparators);
}
typedef char *(*norvelIO_wordNextG_fn)(WordIter *, int *);
static inline norvelIO_wordNextG_fn norvelIO_fn_wordNextG(void) {
  static norvelIO_wordNextG_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_wordNextG_fn, "wordNextG");
  return fn;
}
static inline char *norvelIO_wordNextG(WordIter *it, int *length) {
  return norvelIO_fn_wordNextG()(it, length);
}
typedef void (*norvelIO_wordIterDestroy_func_fn)(WordIter *);
static inline norvelIO_wordIterDestroy_func_fn norvelIO_fn_wordIterDestroy_func(void) {
  static norvelIO_wordIterDestroy_func_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_wordIterDestroy_func_fn, "wordIterDestroy_func");
  return fn;
}
static inline void norvelIO_wordIterDestroy_func(WordIter *it) {
  norvelIO_fn_wordIterDestroy_func()(it);
}
typedef Array *(*norvelIO_textStrtok_fn)(char *, const char *);
static inline norvelIO_textStrtok_fn norvelIO_fn_textStrtok(void) {
  static norvelIO_textStrtok_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_textStrtok_fn, "textStrtok");
  return fn;
}
static inline Array *norvelIO_textStrtok(char *s, const char *separators) {
  return norvelIO_fn_textStrtok()(s, separators);
}
typedef Array *(*norvelIO_textStrtokP_fn)(const char *, const char *);
static inline norvelIO_textStrtokP_fn norvelIO_fn_textStrtokP(void) {
  static norvelIO_textStrtokP_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_textStrtokP_fn, "textStrtokP");
  return fn;
}
static inline Array *norvelIO_textStrtokP(const char *s, const char *separators) {
  return norvelIO_fn_textStrtokP()(s, separators);
}
typedef Array *(*norvelIO_textFieldtok_fn)(char *, const char *);
static inline norvelIO_textFieldtok_fn norvelIO_fn_textFieldtok(void) {
  static norvelIO_textFieldtok_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_textFieldtok_fn, "textFieldtok");
  return fn;
}
static inline Array *norvelIO_textFieldtok(char *s, const char *separators) {
  return norvelIO_fn_textFieldtok()(s, separators);
}
typedef Array *(*norvelIO_textFieldtokP_fn)(const char *, const char *);
static inline norvelIO_textFieldtokP_fn norvelIO_fn_textFieldtokP(void) {
  static norvelIO_textFieldtokP_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_textFieldtokP_fn, "textFieldtokP");
  return fn;
}
static inline Array *norvelIO_textFieldtokP(const char *s, const char *separators) {
  return norvelIO_fn_textFieldtokP()(s, separators);
}
typedef char *(*norvelIO_strField_fn)(char *, char);
static inline norvelIO_strField_fn norvelIO_fn_strField(void) {
  static norvelIO_strField_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_strField_fn, "strField");
  return fn;
}
static inline char *norvelIO_strField(char *s, char sep) {
  return norvelIO_fn_strField()(s, sep);
}
typedef int (*norvelIO_colonDissect_fn)(const char *, Array *, Array *);
static inline norvelIO_colonDissect_fn norvelIO_fn_colonDissect(void) {
  static norvelIO_colonDissect_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_colonDissect_fn, "colonDissect");
  return fn;
}
static inline int norvelIO_colonDissect(const char *text, Array *s1, Array *s2) {
  return norvelIO_fn_colonDissect()(text, s1, s2);
}
typedef char *(*norvelIO_dbseqDissect_fn)(char *);
static inline norvelIO_dbseqDissect_fn norvelIO_fn_dbseqDissect(void) {
  static norvelIO_dbseqDissect_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_dbseqDissect_fn, "dbseqDissect");
  return fn;
}
static inline char *norvelIO_dbseqDissect(char *text) {
  return norvelIO_fn_dbseqDissect()(text);
}

/* --- norvelIO/linestream.h ------------------------------------------------ */
typedef LineStream *(*norvelIO_ls_createFromFile_fn)(const char *);
static inline norvelIO_ls_createFromFile_fn norvelIO_fn_ls_createFromFile(void) {
  static norvelIO_ls_createFromFile_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_ls_createFromFile_fn, "ls_createFromFile");
  return fn;
}
static inline LineStream *norvelIO_ls_createFromFile(const char *fileName) {
  return norvelIO_fn_ls_createFromFile()(fileName);
}
typedef LineStream *(*norvelIO_ls_createFromPipe_fn)(const char *);
static inline norvelIO_ls_createFromPipe_fn norvelIO_fn_ls_createFromPipe(void) {
  static norvelIO_ls_createFromPipe_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_ls_createFromPipe_fn, "ls_createFromPipe");
  return fn;
}
static inline LineStream *norvelIO_ls_createFromPipe(const char *command) {
  return norvelIO_fn_ls_createFromPipe()(command);
}
typedef LineStream *(*norvelIO_ls_createFromBuffer_fn)(char *);
static inline norvelIO_ls_createFromBuffer_fn norvelIO_fn_ls_createFromBuffer(void) {
  static norvelIO_ls_createFromBuffer_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_ls_createFromBuffer_fn, "ls_createFromBuffer");
  return fn;
}
static inline LineStream *norvelIO_ls_createFromBuffer(char *buffer) {
  return norvelIO_fn_ls_createFromBuffer()(buffer);
}
typedef void (*norvelIO_ls_destroy_func_fn)(LineStream *);
static inline norvelIO_ls_destroy_func_fn norvelIO_fn_ls_destroy_func(void) {
  static norvelIO_ls_destroy_func_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_ls_destroy_func_fn, "ls_destroy_func");
  return fn;
}
static inline void norvelIO_ls_destroy_func(LineStream *ls) {
  norvelIO_fn_ls_destroy_func()(ls);
}
typedef char *(*norvelIO_ls_nextLine_fn)(LineStream *);
static inline norvelIO_ls_nextLine_fn norvelIO_fn_ls_nextLine(void) {
  static norvelIO_ls_nextLine_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_ls_nextLine_fn, "ls_nextLine");
  return fn;
}
static inline char *norvelIO_ls_nextLine(LineStream *ls) {
  return norvelIO_fn_ls_nextLine()(ls);
}
typedef int (*norvelIO_ls_lineCountGet_fn)(LineStream *);
static inline norvelIO_ls_lineCountGet_fn norvelIO_fn_ls_lineCountGet(void) {
  static norvelIO_ls_lineCountGet_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_ls_lineCountGet_fn, "ls_lineCountGet");
  return fn;
}
static inline int norvelIO_ls_lineCountGet(LineStream *ls) {
  return norvelIO_fn_ls_lineCountGet()(ls);
}
typedef int (*norvelIO_ls_isEof_fn)(LineStream *);
static inline norvelIO_ls_isEof_fn norvelIO_fn_ls_isEof(void) {
  static norvelIO_ls_isEof_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_ls_isEof_fn, "ls_isEof");
  return fn;
}
static inline int norvelIO_ls_isEof(LineStream *ls) {
  return norvelIO_fn_ls_isEof()(ls);
}
typedef int (*norvelIO_ls_skipStatusGet_fn)(LineStream *);
static inline norvelIO_ls_skipStatusGet_fn norvelIO_fn_ls_skipStatusGet(void) {
  static norvelIO_ls_skipStatusGet_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_ls_skipStatusGet_fn, "ls_skipStatusGet");
  return fn;
}
static inline int norvelIO_ls_skipStatusGet(LineStream *ls) {
  return norvelIO_fn_ls_skipStatusGet()(ls);
}
typedef void (*norvelIO_ls_cat_fn)(LineStream *, const char *);
static inline norvelIO_ls_cat_fn norvelIO_fn_ls_cat(void) {
  static norvelIO_ls_cat_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_ls_cat_fn, "ls_cat");
  return fn;
}
static inline void norvelIO_ls_cat(LineStream *ls, const char *fileName) {
  norvelIO_fn_ls_cat()(ls, fileName);
}
typedef void (*norvelIO_ls_bufferSet_fn)(LineStream *, int);
static inline norvelIO_ls_bufferSet_fn norvelIO_fn_ls_bufferSet(void) {
  static norvelIO_ls_bufferSet_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_ls_bufferSet_fn, "ls_bufferSet");
  return fn;
}
static inline void norvelIO_ls_bufferSet(LineStream *ls, int n) {
  norvelIO_fn_ls_bufferSet()(ls, n);
}
typedef void (*norvelIO_ls_back_fn)(LineStream *, int);
static inline norvelIO_ls_back_fn norvelIO_fn_ls_back(void) {
  static norvelIO_ls_back_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_ls_back_fn, "ls_back");
  return fn;
}
static inline void norvelIO_ls_back(LineStream *ls, int n) {
  norvelIO_fn_ls_back()(ls, n);
}
typedef int (*norvelIO_getLine_fn)(FILE *, char **, int *);
static inline norvelIO_getLine_fn norvelIO_fn_getLine(void) {
  static norvelIO_getLine_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_getLine_fn, "getLine");
  return fn;
}
static inline int norvelIO_getLine(FILE *fp, char **buffer, int *size) {
  return norvelIO_fn_getLine()(fp, buffer, size);
}
typedef int (*norvelIO_stripNlGetLength_fn)(char *);
static inline norvelIO_stripNlGetLength_fn norvelIO_fn_stripNlGetLength(void) {
  static norvelIO_stripNlGetLength_fn fn = NORVELIO_CCALLABLE_NULL;
  if (fn == NORVELIO_CCALLABLE_NULL)
    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_stripNlGetLength_fn, "stripNlGetLength");
  return fn;
}
static inline int norvelIO_stripNlGetLength(char *text) {
  return norvelIO_fn_stripNlGetLength()(text);
}

#ifdef NORVELIO_CCALLABLE_CHECK_TYPES
/* Compiled by the kernel tests only: each pointer type above is the type
 * of the function the family header declares. */
static inline void norvelIO_ccallable_check_types(void) {
  norvelIO_die_fn die_fn = &die;
  (void)die_fn;
  norvelIO_usage_fn usage_fn = &usage;
  (void)usage_fn;
  norvelIO_warn_fn warn_fn = &warn;
  (void)warn_fn;
  norvelIO_romsg_fn romsg_fn = &romsg;
  (void)romsg_fn;
  norvelIO_print_msg_fn print_msg_fn = &print_msg;
  (void)print_msg_fn;
  norvelIO_log_registerDie_fn log_registerDie_fn = &log_registerDie;
  (void)log_registerDie_fn;
  norvelIO_log_registerWarn_fn log_registerWarn_fn = &log_registerWarn;
  (void)log_registerWarn_fn;
  norvelIO_log_registerUsage_fn log_registerUsage_fn = &log_registerUsage;
  (void)log_registerUsage_fn;
  norvelIO_log_registerRomsg_fn log_registerRomsg_fn = &log_registerRomsg;
  (void)log_registerRomsg_fn;
  norvelIO_log_deregisterDie_fn log_deregisterDie_fn = &log_deregisterDie;
  (void)log_deregisterDie_fn;
  norvelIO_log_deregisterWarn_fn log_deregisterWarn_fn = &log_deregisterWarn;
  (void)log_deregisterWarn_fn;
  norvelIO_log_deregisterUsage_fn log_deregisterUsage_fn = &log_deregisterUsage;
  (void)log_deregisterUsage_fn;
  norvelIO_log_deregisterRomsg_fn log_deregisterRomsg_fn = &log_deregisterRomsg;
  (void)log_deregisterRomsg_fn;
  norvelIO_log_registerExit_fn log_registerExit_fn = &log_registerExit;
  (void)log_registerExit_fn;
  norvelIO_log_suppressDefaultMessages_fn log_suppressDefaultMessages_fn = &log_suppressDefaultMessages;
  (void)log_suppressDefaultMessages_fn;
  norvelIO_logOpen_fn logOpen_fn = &logOpen;
  (void)logOpen_fn;
  norvelIO_logOpened_fn logOpened_fn = &logOpened;
  (void)logOpened_fn;
  norvelIO_logClose_fn logClose_fn = &logClose;
  (void)logClose_fn;
  norvelIO_logWrite_fn logWrite_fn = &logWrite;
  (void)logWrite_fn;
  norvelIO_logPrintTime_fn logPrintTime_fn = &logPrintTime;
  (void)logPrintTime_fn;
  norvelIO_logWriteT_fn logWriteT_fn = &logWriteT;
  (void)logWriteT_fn;
  norvelIO_qlx_mallocs_fn qlx_mallocs_fn = &qlx_mallocs;
  (void)qlx_mallocs_fn;
  norvelIO_qlx_callocs_fn qlx_callocs_fn = &qlx_callocs;
  (void)qlx_callocs_fn;
  norvelIO_qlx_strdups_fn qlx_strdups_fn = &qlx_strdups;
  (void)qlx_strdups_fn;
  norvelIO_qlx_strcpysFunc_fn qlx_strcpysFunc_fn = &qlx_strcpysFunc;
  (void)qlx_strcpysFunc_fn;
  norvelIO_qlx_strmcpyI_fn qlx_strmcpyI_fn = &qlx_strmcpyI;
  (void)qlx_strmcpyI_fn;
  norvelIO_s0f_fn s0f_fn = &s0f;
  (void)s0f_fn;
  norvelIO_qlx_system_fn qlx_system_fn = &qlx_system;
  (void)qlx_system_fn;
  norvelIO_warnAdd_fn warnAdd_fn = &warnAdd;
  (void)warnAdd_fn;
  norvelIO_warnCount_fn warnCount_fn = &warnCount;
  (void)warnCount_fn;
  norvelIO_warnReport_fn warnReport_fn = &warnReport;
  (void)warnReport_fn;
  norvelIO_warnReset_fn warnReset_fn = &warnReset;
  (void)warnReset_fn;
  norvelIO_warnIterInit_fn warnIterInit_fn = &warnIterInit;
  (void)warnIterInit_fn;
  norvelIO_warnIterNext_fn warnIterNext_fn = &warnIterNext;
  (void)warnIterNext_fn;
  norvelIO_uArrayCreate_fn uArrayCreate_fn = &uArrayCreate;
  (void)uArrayCreate_fn;
  norvelIO_uArrayDestroy_fn uArrayDestroy_fn = &uArrayDestroy;
  (void)uArrayDestroy_fn;
  norvelIO_arrayClear_fn arrayClear_fn = &arrayClear;
  (void)arrayClear_fn;
  norvelIO_arrayNumber_fn arrayNumber_fn = &arrayNumber;
  (void)arrayNumber_fn;
  norvelIO_arrayCopy_fn arrayCopy_fn = &arrayCopy;
  (void)arrayCopy_fn;
  norvelIO_uArray_fn uArray_fn = &uArray;
  (void)uArray_fn;
  norvelIO_uArrCheck_fn uArrCheck_fn = &uArrCheck;
  (void)uArrCheck_fn;
  norvelIO_uArrPop_fn uArrPop_fn = &uArrPop;
  (void)uArrPop_fn;
  norvelIO_arrayMove_fn arrayMove_fn = &arrayMove;
  (void)arrayMove_fn;
  norvelIO_stringCreate_fn stringCreate_fn = &stringCreate;
  (void)stringCreate_fn;
  norvelIO_stringClear_fn stringClear_fn = &stringClear;
  (void)stringClear_fn;
  norvelIO_stringCpy_fn stringCpy_fn = &stringCpy;
  (void)stringCpy_fn;
  norvelIO_stringNCpy_fn stringNCpy_fn = &stringNCpy;
  (void)stringNCpy_fn;
  norvelIO_stringCat_fn stringCat_fn = &stringCat;
  (void)stringCat_fn;
  norvelIO_stringNCat_fn stringNCat_fn = &stringNCat;
  (void)stringNCat_fn;
  norvelIO_stringCatInt_fn stringCatInt_fn = &stringCatInt;
  (void)stringCatInt_fn;
  norvelIO_stringCatChar_fn stringCatChar_fn = &stringCatChar;
  (void)stringCatChar_fn;
  norvelIO_stringInsert_fn stringInsert_fn = &stringInsert;
  (void)stringInsert_fn;
  norvelIO_stringCut_fn stringCut_fn = &stringCut;
  (void)stringCut_fn;
  norvelIO_stringChop_fn stringChop_fn = &stringChop;
  (void)stringChop_fn;
  norvelIO_stringTerminate_fn stringTerminate_fn = &stringTerminate;
  (void)stringTerminate_fn;
  norvelIO_stringTerminateI_fn stringTerminateI_fn = &stringTerminateI;
  (void)stringTerminateI_fn;
  norvelIO_stringTerminateP_fn stringTerminateP_fn = &stringTerminateP;
  (void)stringTerminateP_fn;
  norvelIO_stringAdjust_fn stringAdjust_fn = &stringAdjust;
  (void)stringAdjust_fn;
  norvelIO_arraySort_fn arraySort_fn = &arraySort;
  (void)arraySort_fn;
  norvelIO_arrayFind_fn arrayFind_fn = &arrayFind;
  (void)arrayFind_fn;
  norvelIO_arrayFindInsert_fn arrayFindInsert_fn = &arrayFindInsert;
  (void)arrayFindInsert_fn;
  norvelIO_arrayRemove_fn arrayRemove_fn = &arrayRemove;
  (void)arrayRemove_fn;
  norvelIO_arrayRemoveD_fn arrayRemoveD_fn = &arrayRemoveD;
  (void)arrayRemoveD_fn;
  norvelIO_arrayUniq_fn arrayUniq_fn = &arrayUniq;
  (void)arrayUniq_fn;
  norvelIO_arrayByteUniq_fn arrayByteUniq_fn = &arrayByteUniq;
  (void)arrayByteUniq_fn;
  norvelIO_arrayIntersect_fn arrayIntersect_fn = &arrayIntersect;
  (void)arrayIntersect_fn;
  norvelIO_arrayMerge_fn arrayMerge_fn = &arrayMerge;
  (void)arrayMerge_fn;
  norvelIO_arrayUnion_fn arrayUnion_fn = &arrayUnion;
  (void)arrayUnion_fn;
  norvelIO_arrayMinus_fn arrayMinus_fn = &arrayMinus;
  (void)arrayMinus_fn;
  norvelIO_arrayStrcmp_fn arrayStrcmp_fn = &arrayStrcmp;
  (void)arrayStrcmp_fn;
  norvelIO_arrayStrcmp2_fn arrayStrcmp2_fn = &arrayStrcmp2;
  (void)arrayStrcmp2_fn;
  norvelIO_arrayIntcmp_fn arrayIntcmp_fn = &arrayIntcmp;
  (void)arrayIntcmp_fn;
  norvelIO_arrayFloatcmp_fn arrayFloatcmp_fn = &arrayFloatcmp;
  (void)arrayFloatcmp_fn;
  norvelIO_arrayDoublecmp_fn arrayDoublecmp_fn = &arrayDoublecmp;
  (void)arrayDoublecmp_fn;
  norvelIO_textUniqKeepOrder_fn textUniqKeepOrder_fn = &textUniqKeepOrder;
  (void)textUniqKeepOrder_fn;
  norvelIO_strEndsWith_fn strEndsWith_fn = &strEndsWith;
  (void)strEndsWith_fn;
  norvelIO_strCaseStr_fn strCaseStr_fn = &strCaseStr;
  (void)strCaseStr_fn;
  norvelIO_isBlankStr_fn isBlankStr_fn = &isBlankStr;
  (void)isBlankStr_fn;
  norvelIO_isEmptyString_fn isEmptyString_fn = &isEmptyString;
  (void)isEmptyString_fn;
  norvelIO_toupperStr_fn toupperStr_fn = &toupperStr;
  (void)toupperStr_fn;
  norvelIO_tolowerStr_fn tolowerStr_fn = &tolowerStr;
  (void)tolowerStr_fn;
  norvelIO_strTranslate_fn strTranslate_fn = &strTranslate;
  (void)strTranslate_fn;
  norvelIO_stringTranslate_fn stringTranslate_fn = &stringTranslate;
  (void)stringTranslate_fn;
  norvelIO_strTrim_fn strTrim_fn = &strTrim;
  (void)strTrim_fn;
  norvelIO_stringTrim_fn stringTrim_fn = &stringTrim;
  (void)stringTrim_fn;
  norvelIO_strScramble_fn strScramble_fn = &strScramble;
  (void)strScramble_fn;
  norvelIO_strUnscramble_fn strUnscramble_fn = &strUnscramble;
  (void)strUnscramble_fn;
  norvelIO_strReplace_fn strReplace_fn = &strReplace;
  (void)strReplace_fn;
  norvelIO_strCopySubstr_fn strCopySubstr_fn = &strCopySubstr;
  (void)strCopySubstr_fn;
  norvelIO_wordSet_fn wordSet_fn = &wordSet;
  (void)wordSet_fn;
  norvelIO_wordGet_fn wordGet_fn = &wordGet;
  (void)wordGet_fn;
  norvelIO_wordGetF_fn wordGetF_fn = &wordGetF;
  (void)wordGetF_fn;
  norvelIO_textClear_fn textClear_fn = &textClear;
  (void)textClear_fn;
  norvelIO_textDestroyFunc_fn textDestroyFunc_fn = &textDestroyFunc;
  (void)textDestroyFunc_fn;
  norvelIO_textClone_fn textClone_fn = &textClone;
  (void)textClone_fn;
  norvelIO_textJoin_fn textJoin_fn = &textJoin;
  (void)textJoin_fn;
  norvelIO_textFind_fn textFind_fn = &textFind;
  (void)textFind_fn;
  norvelIO_textFillG_fn textFillG_fn = &textFillG;
  (void)textFillG_fn;
  norvelIO_stringPrintf_fn stringPrintf_fn = &stringPrintf;
  (void)stringPrintf_fn;
  norvelIO_stringAppendf_fn stringAppendf_fn = &stringAppendf;
  (void)stringAppendf_fn;
  norvelIO_stringPrintBuf_fn stringPrintBuf_fn = &stringPrintBuf;
  (void)stringPrintBuf_fn;
  norvelIO_wordIterCreate_fn wordIterCreate_fn = &wordIterCreate;
  (void)wordIterCreate_fn;
  norvelIO_wordNextG_fn wordNextG_fn = &wordNextG;
  (void)wordNextG_fn;
  norvelIO_wordIterDestroy_func_fn wordIterDestroy_func_fn = &wordIterDestroy_func;
  (void)wordIterDestroy_func_fn;
  norvelIO_textStrtok_fn textStrtok_fn = &textStrtok;
  (void)textStrtok_fn;
  norvelIO_textStrtokP_fn textStrtokP_fn = &textStrtokP;
  (void)textStrtokP_fn;
  norvelIO_textFieldtok_fn textFieldtok_fn = &textFieldtok;
  (void)textFieldtok_fn;
  norvelIO_textFieldtokP_fn textFieldtokP_fn = &textFieldtokP;
  (void)textFieldtokP_fn;
  norvelIO_strField_fn strField_fn = &strField;
  (void)strField_fn;
  norvelIO_colonDissect_fn colonDissect_fn = &colonDissect;
  (void)colonDissect_fn;
  norvelIO_dbseqDissect_fn dbseqDissect_fn = &dbseqDissect;
  (void)dbseqDissect_fn;
  norvelIO_ls_createFromFile_fn ls_createFromFile_fn = &ls_createFromFile;
  (void)ls_createFromFile_fn;
  norvelIO_ls_createFromPipe_fn ls_createFromPipe_fn = &ls_createFromPipe;
  (void)ls_createFromPipe_fn;
  norvelIO_ls_createFromBuffer_fn ls_createFromBuffer_fn = &ls_createFromBuffer;
  (void)ls_createFromBuffer_fn;
  norvelIO_ls_destroy_func_fn ls_destroy_func_fn = &ls_destroy_func;
  (void)ls_destroy_func_fn;
  norvelIO_ls_nextLine_fn ls_nextLine_fn = &ls_nextLine;
  (void)ls_nextLine_fn;
  norvelIO_ls_lineCountGet_fn ls_lineCountGet_fn = &ls_lineCountGet;
  (void)ls_lineCountGet_fn;
  norvelIO_ls_isEof_fn ls_isEof_fn = &ls_isEof;
  (void)ls_isEof_fn;
  norvelIO_ls_skipStatusGet_fn ls_skipStatusGet_fn = &ls_skipStatusGet;
  (void)ls_skipStatusGet_fn;
  norvelIO_ls_cat_fn ls_cat_fn = &ls_cat;
  (void)ls_cat_fn;
  norvelIO_ls_bufferSet_fn ls_bufferSet_fn = &ls_bufferSet;
  (void)ls_bufferSet_fn;
  norvelIO_ls_back_fn ls_back_fn = &ls_back;
  (void)ls_back_fn;
  norvelIO_getLine_fn getLine_fn = &getLine;
  (void)getLine_fn;
  norvelIO_stripNlGetLength_fn stripNlGetLength_fn = &stripNlGetLength;
  (void)stripNlGetLength_fn;
}
#endif

#endif
