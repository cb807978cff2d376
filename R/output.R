# Lines written to a file through the writers' sink, which replaces the file
# only whole (see write_gmt()); kind names the format in its messages.  The
# lines hold no line end: the callers have checked.
write_lines <- function(lines, path, kind) {
  call_routine(.Call(c_write_lines, as.character(lines), path, kind), path, writing = TRUE)
  invisible(path)
}
