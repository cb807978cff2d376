# Argument checks and calls shared by the wrappers.

check_path <- function(x, arg = deparse(substitute(x))) {
  if (!is.character(x) || length(x) != 1L || is.na(x)) {
    stop(sprintf("'%s' must be a single file name (a character string)", arg),
         call. = FALSE)
  }
  path.expand(x)
}

# A file to read: "-" (standard input) is passed on; anything else must be a
# readable file, or the error says why in R's own words.
check_input <- function(x, arg = deparse(substitute(x))) {
  path <- check_path(x, arg)
  if (identical(path, "-")) return(path)
  why <- if (!file.exists(path)) "No such file or directory"
         else if (dir.exists(path)) "Is a directory"
         else if (file.access(path, 4L) != 0L) "Permission denied"
  if (!is.null(why)) stop(sprintf("cannot open file '%s': %s", path, why), call. = FALSE)
  path
}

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

# An optional package, or an error naming it and how to install it.
need_package <- function(package, what, debian) {
  if (!requireNamespace(package, quietly = TRUE)) {
    stop(sprintf("%s needs the package '%s'; install it (on Debian: apt-get install %s)",
                 what, package, debian), call. = FALSE)
  }
  invisible()
}
