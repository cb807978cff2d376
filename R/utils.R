# Argument checks shared by the wrappers.

check_path <- function(x, arg = deparse(substitute(x))) {
  if (!is.character(x) || length(x) != 1L || is.na(x)) {
    stop(sprintf("'%s' must be a single file name (a character string)", arg),
         call. = FALSE)
  }
  path.expand(x)
}
