# Lines written to a file through the writers' sink, which replaces the file
# only whole (see write_gmt()); kind names the format in its messages.  The
# lines hold no line end: the callers have checked.
write_lines <- function(lines, path, kind) {
  call_routine(.Call(c_write_lines, as.character(lines), path, kind), path, writing = TRUE)
  invisible(path)
}

# What keeps each text from reading back as itself in a field of a format
# whose writer is made in R ("GRP", "GMX", "CLS", "RNK"), by the format's
# own rule: NA where nothing does, else "missing" (NA), "empty",
# "separator" (a field separator or a line end), "comment" or "spaces"
# (around it, which the reader drops).
text_faults <- function(format, field, x) .Call(c_text_faults, format, field, as.character(x))

# The position of the first of `faults` that is one of `kinds`, or NA.
first_fault <- function(faults, kinds) which(faults %in% kinds)[1L]
