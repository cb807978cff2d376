# Calls shared by the wrappers.

# Runs a routine for an exported function.  The kernel prints nothing
# meanwhile (quiet mode): the routine returns its value with the warnings
# it met and its failure, if it failed (see finishRoutine() in
# src/r_interface/boundary.h), and they are raised here, after it has
# ended: every warning as a norvelIO warning, then the failure as the error
# of its kind, each naming `file` (NULL for text in memory, "-" for the
# standard input), the failure also the line it is on (NULL when none).
# The texts are said about the file unless they name it (`named`: the
# routine's own texts always name it as it does, "RNK file '-', ...").
# With `writing`, a failure of the file is a write error.  The conditions
# of R code the routine runs for the caller (see user_code()) pass
# untouched.
call_routine <- function(expr, file = NULL, writing = FALSE, named = FALSE) {
  outcome <- quietly(expr, file, writing)
  about <- if (named) function(text) text else function(text) about_file(text, file, writing)
  for (text in outcome$warnings) warn_norvelio(about(text), file = file)
  failure <- outcome$failure
  if (!is.null(failure)) raise_failure(failure$kind, about(failure$message), file, writing, failure$line)
  outcome$value
}

# Evaluates a routine's call in quiet mode.  R's own errors inside it (a
# time limit) pass as they are, except memory refused, which is said in
# the file's terms.
quietly <- function(expr, file, writing) {
  old <- .Call(c_console_quiet, TRUE)
  # Handlers run while a condition is signalled, before any frame is left:
  # the mark of the caller's last condition is not needed after the call.
  on.exit({
    .Call(c_console_quiet, old)
    user_conditions$last <- NULL
  })
  withCallingHandlers(expr, error = function(e) {
    if (!from_user(e) && !inherits(e, "norvelIO_error") && is_memory_error(e)) {
      raise_failure("memory", "", file, writing)
    }
  })
}

# The error a routine's failure of `kind` means for the caller.
raise_failure <- function(kind, text, file, writing, line = NULL) {
  if (kind == "memory") {
    stop_memory("not enough memory to %s %s", if (writing) "write" else "read",
                if (is.null(file)) "the text" else file_name(file, writing), file = file)
  }
  if (writing && kind %in% c("input", "format")) kind <- "write"
  stop(norvelio_error(kind, sub("[\n\t]+$", "", text, useBytes = TRUE), file, line))
}

# A message that names the file: as it is when it does already.
about_file <- function(text, file, writing) {
  if (is.null(file) || grepl(file_name(file, writing), text, fixed = TRUE, useBytes = TRUE)) return(text)
  sprintf("%s %s: %s", if (writing) "writing" else "reading", file_name(file, writing), text)
}

# "-" is the standard input to a reader, the standard output to a writer.
file_name <- function(file, writing = FALSE) {
  if (!identical(file, "-")) return(sprintf("'%s'", file))
  if (writing) "the standard output" else "the standard input"
}

is_memory_error <- function(e) {
  grepl("cannot allocate|memory exhausted", conditionMessage(e), useBytes = TRUE)
}

# A function of the caller's that a routine calls (a callback): it runs
# out of quiet mode, as it would outside the read (so that its own calls of
# the module end as theirs do there), and the conditions it raises are
# marked as the caller's own, so that call_routine() lets them pass as they
# are.
user_code <- function(f) {
  force(f)
  function(...) {
    old <- .Call(c_console_quiet, FALSE)
    on.exit(.Call(c_console_quiet, old))
    withCallingHandlers(f(...), condition = function(c) user_conditions$last <- c)
  }
}

user_conditions <- new.env(parent = emptyenv())

from_user <- function(cond) identical(cond, user_conditions$last)

# Runs expr with the progress bar of long reads on or off: on only when
# asked and R is interactive.
with_progress <- function(progress, expr) {
  check_flag(progress, "progress")
  old <- options(norvelIO.progress = progress && interactive())
  on.exit(options(old))
  expr
}

default_progress <- function() isTRUE(getOption("norvelIO.progress", TRUE))

# An optional package, or an error naming it and how to install it.  The
# Debian package defaults to Bioconductor's naming, which the optional
# packages follow.
need_package <- function(package, what, debian = paste0("r-bioc-", tolower(package))) {
  # A time limit while the package loads is said as itself: the package may
  # well be installed.
  loaded <- isNamespaceLoaded(package) || tryCatch(suppressPackageStartupMessages({
    loadNamespace(package)
    TRUE
  }), error = function(e) if (is_time_limit(e)) stop(simpleError(time_limit_text(e))) else FALSE)
  if (!loaded) {
    stop_package("%s needs the package '%s'; install it (on Debian: apt-get install %s)",
                 what, package, debian)
  }
  invisible()
}

# R's error for a time limit reached (setTimeLimit()), in this session's
# language, as it is or at the end of another error's message (as R's
# method dispatch words an error in evaluating an argument).
is_time_limit <- function(e) !is.null(time_limit_text(e))

time_limit_text <- function(e) {
  texts <- gettext(c("reached elapsed time limit", "reached CPU time limit"), domain = "R")
  m <- conditionMessage(e)
  hit <- texts[m == texts | endsWith(m, paste0(": ", texts))]
  if (length(hit)) hit[1] else NULL
}
