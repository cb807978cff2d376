/* norvelIO kernel: messages and the log.
 *
 * Every message goes to R's consoles: die, usage, warn and romsg write on
 * the error console (REprintf/REvprintf); logOpen writes its own complaints
 * on the output console (Rprintf) and through perror.
 *
 * State (process-wide, no initialisation call): four hook lists of at most
 * 5 hooks each, the exit function, the suppression flag and the re-entry
 * flag.  Nothing here is thread-safe; call it from R's main thread only.
 */
#ifndef NORVELIO_LOG_H
#define NORVELIO_LOG_H

#include "common.h"

NORVELIO_BEGIN_DECLS

/* A hook receives the format of a message and the message's arguments. */
typedef void (*LogHook)(const char *format, va_list args);
typedef void (*LogExitFunc)(void);

/* Read by nothing in the module; exported for linked code.  Starts at 9. */
NORVELIO_API extern int log_debugLevel;

/* --- Messages ----------------------------------------------------------- */

/* Prints "PROBLEM: ", the message and a newline on the error console, then
 * abandons the current call into the module: inside a norvelIO routine the
 * routine releases what it holds and raises an R error with the message;
 * called from other native code, it raises the R error at once.  Never
 * returns.  The message is cut to 4095 bytes. */
NORVELIO_API NORVELIO_NORETURN void die(const char *format, ...) NORVELIO_PRINTF(1, 2);

/* Prints "Usage: ", the message and a newline (cut to 4095 bytes). */
NORVELIO_API void usage(const char *format, ...) NORVELIO_PRINTF(1, 2);

/* Calls the warn hooks in registration order, then prints "WARNING: ", the
 * message and a newline unless default messages are suppressed. */
NORVELIO_API void warn(const char *format, ...) NORVELIO_PRINTF(1, 2);

/* As warn, with the romsg hooks and without a prefix. */
NORVELIO_API void romsg(const char *format, ...) NORVELIO_PRINTF(1, 2);

/* The printer behind die and usage: flushes the runtime's streams, writes
 * prefix (never read as a format), the message formatted into 4096 bytes,
 * and a newline. */
NORVELIO_API void print_msg(const char *format, const char *prefix, va_list args);

/* --- Hooks and options -------------------------------------------------- */

/* Append a hook to a list; at most 5 per list ("logRegisterHook(): too many
 * hooks (max: 5)" through die).  Return the new number of hooks. */
NORVELIO_API int log_registerDie(LogHook hook);
NORVELIO_API int log_registerWarn(LogHook hook);
NORVELIO_API int log_registerUsage(LogHook hook);
NORVELIO_API int log_registerRomsg(LogHook hook);

/* Remove the earliest registration of hook; an unknown hook is reported
 * through die ("logDeregisterHook(): cannot deregister unknown hook"). */
NORVELIO_API void log_deregisterDie(LogHook hook);
NORVELIO_API void log_deregisterWarn(LogHook hook);
NORVELIO_API void log_deregisterUsage(LogHook hook);
NORVELIO_API void log_deregisterRomsg(LogHook hook);

/* The function called when a hook re-enters warn or romsg; null removes it. */
NORVELIO_API void log_registerExit(LogExitFunc exitFunc);

/* Nonzero suppresses the default output of warn and romsg (hooks still run). */
NORVELIO_API void log_suppressDefaultMessages(int flag);

/* --- Log ---------------------------------------------------------------- */

/* Appends the process's standard error (descriptor 2) to the file; with a
 * null name the environment variable LOGFILE names it.  An unset or empty
 * name does nothing.  There is no undo. */
NORVELIO_API void logOpen(const char *name);
/* Always 0. */
NORVELIO_API int logOpened(void);
/* Does nothing. */
NORVELIO_API void logClose(void);
/* The formatted text on the error console, no prefix, no newline. */
NORVELIO_API void logWrite(const char *format, ...) NORVELIO_PRINTF(1, 2);
/* "%Y-%m-%d_%T " of the local time to fp, or to the error console when fp
 * is null. */
NORVELIO_API void logPrintTime(FILE *fp);
/* logPrintTime(NULL), then logWrite. */
NORVELIO_API void logWriteT(const char *format, ...) NORVELIO_PRINTF(1, 2);

NORVELIO_END_DECLS

#endif
