# Calls shared by the wrappers.

# Runs a routine; its error comes back as an R error of the wrapper's, with
# no line end or TAB at the end of the message.
call_routine <- function(expr) {
  tryCatch(expr, error = function(e) {
    stop(sub("[\n\t]+$", "", conditionMessage(e)), call. = FALSE)
  })
}

# Runs expr with the progress bar of long reads on or off: on only when
# asked and R is interactive.
with_progress <- function(progress, expr) {
  if (!is.logical(progress) || length(progress) != 1L || is.na(progress)) {
    stop("'progress' must be TRUE or FALSE", call. = FALSE)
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
