# Argument checks shared by the wrappers.

check_path <- function(x, arg = deparse(substitute(x))) {
  if (!is.character(x) || length(x) != 1L || is.na(x)) {
    stop(sprintf("'%s' must be a single file name (a character string)", arg),
         call. = FALSE)
  }
  path.expand(x)
}

# An optional package, or an error naming it and how to install it.
need_package <- function(package, what, debian) {
  if (!requireNamespace(package, quietly = TRUE)) {
    stop(sprintf("%s needs the package '%s'; install it (on Debian: apt-get install %s)",
                 what, package, debian), call. = FALSE)
  }
  invisible()
}
