# Calls shared by the wrappers.

# Runs a routine for an exported function.  The kernel prints nothing
# meanwhile (its reports travel in the conditions), every failure of the
# routine arrives as an error of its kind and every warning as a norvelIO
# warning, each naming `file` (NULL for text in memory, "-" for the standard
# input).  With `writing`, a failure of the file is a write error.  The
# conditions of R code the routine runs for the caller (see user_code())
# pass untouched.
call_routine <- function(expr, file = NULL, writing = FALSE) {
  old <- .Call(c_console_quiet, TRUE)
  # Handlers run while a condition is signalled, before any frame is left:
  # the mark of the caller's last condition is not needed after the call.
  on.exit({
    .Call(c_console_quiet, old)
    user_conditions$last <- NULL
  })
  withCallingHandlers(
    expr,
    error = function(e) {
      # R's own errors (a time limit) pass as they are, except memory
      # refused, which is said in the file's terms.
      if (from_user(e) || inherits(e, "norvelIO_error") && !is.null(e$file)) return()
      if (!inherits(e, "norvelIO_error") && !is_memory_error(e)) return()
      stop(routine_condition(e, file, writing))
    },
    warning = function(w) {
      if (from_user(w) || inherits(w, "norvelIO_warning")) return()
      warn_norvelio(about_file(conditionMessage(w), file, writing), file = file)
      invokeRestart("muffleWarning")
    })
}

# The error a routine's failure (or an error of R's own inside it, such as
# a refused allocation) means for the caller.
routine_condition <- function(e, file, writing) {
  text <- sub("[\n\t]+$", "", conditionMessage(e), useBytes = TRUE)
  kind <- if (inherits(e, "norvelIO_error")) sub("^norvelIO_(.*)_error$", "\\1", class(e)[1L])
          else "memory"
  if (kind == "memory") {
    text <- sprintf("not enough memory to %s %s", if (writing) "write" else "read",
                    if (is.null(file)) "the text" else file_name(file))
  } else {
    if (writing && kind %in% c("input", "format")) kind <- "write"
    text <- about_file(text, file, writing)
  }
  norvelio_error(kind, text, file)
}

# A message that names the file: as it is when it does already.
about_file <- function(text, file, writing) {
  if (is.null(file) || grepl(file_name(file), text, fixed = TRUE, useBytes = TRUE)) return(text)
  sprintf("%s %s: %s", if (writing) "writing" else "reading", file_name(file), text)
}

file_name <- function(file) if (identical(file, "-")) "the standard input" else sprintf("'%s'", file)

is_memory_error <- function(e) {
  grepl("cannot allocate|memory exhausted", conditionMessage(e), useBytes = TRUE)
}

# Raised by the routines in quiet mode: a failure of the kind given, which
# call_routine() completes with the file's name.
routine_failed <- function(kind, text) {
  stop(norvelio_error(kind, sub("[\n\t]+$", "", text, useBytes = TRUE)))
}

# A function of the caller's that a routine calls (a callback): the
# conditions it raises are marked as the caller's own, so that
# call_routine() lets them pass as they are.
user_code <- function(f) {
  force(f)
  function(...) {
    withCallingHandlers(f(...), condition = function(c) user_conditions$last <- c)
  }
}

user_conditions <- new.env(parent = emptyenv())

from_user <- function(cond) identical(cond, user_conditions$last)

# Runs expr with the progress bar of long reads on or off: on only when
# asked and R is interactive.
with_progress <- function(progress, expr) {
  if (!is.logical(progress) || length(progress) != 1L || is.na(progress)) {
    stop_argument("'progress' must be TRUE or FALSE")
  }
  old <- options(norvelIO.progress = progress && interactive())
  on.exit(options(old))
  expr
}

default_progress <- function() isTRUE(getOption("norvelIO.progress", TRUE))

# An optional package, or an error naming it and how to install it.  The
# Debian package defaults to Bioconductor's naming, which the optional
# packages follow.
need_package <- function(package, what, debian = paste0("r-bioc-", tolower(package))) {
  if (!requireNamespace(package, quietly = TRUE)) {
    stop(norvelio_error("package", sprintf(
      "%s needs the package '%s'; install it (on Debian: apt-get install %s)",
      what, package, debian)))
  }
  invisible()
}
