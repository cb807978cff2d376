# A temporary file removed when the calling test ends.
withr_tempfile <- function(fileext = "", envir = parent.frame()) {
  f <- tempfile(fileext = fileext)
  do.call(on.exit, list(substitute(unlink(f), list(f = f)), add = TRUE), envir = envir)
  f
}

# Writes lines (or raw bytes) exactly as given, with no added line end.
write_bytes <- function(content, fileext = "", envir = parent.frame()) {
  f <- withr_tempfile(fileext, envir = envir)
  if (is.character(content)) content <- charToRaw(paste(content, collapse = ""))
  writeBin(content, f)
  f
}
