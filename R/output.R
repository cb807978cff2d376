# The file a writer creates or replaces.  Beside the checks of every path,
# a file that is also an input of the same call (the same file by another
# name, through a link or a relative path included) is refused: replacing
# it would take the input away while it is read.
check_output <- function(x, arg = deparse(substitute(x)), inputs = character()) {
  path <- check_path(x, arg)
  same <- inputs[file.exists(inputs) & normalizePath(inputs, mustWork = FALSE) ==
                   normalizePath(path, mustWork = FALSE)]
  if (length(same) > 0L) {
    stop(sprintf("'%s' is the file '%s' read by the same call: write to another file",
                 arg, same[1L]), call. = FALSE)
  }
  path
}
