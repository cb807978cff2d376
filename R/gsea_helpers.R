# Helpers of the GSEA formats' wrappers (CLS, RNK, probe collapse).

# One of a few named choices; a fault reads the same for every argument.
check_choice <- function(x, choices, arg = deparse(substitute(x))) {
  if (identical(x, choices)) return(choices[[1L]])
  if (!is.character(x) || length(x) != 1L || is.na(x) || !x %in% choices) {
    stop(sprintf("'%s' must be one of %s", arg,
                 paste0('"', choices, '"', collapse = ", ")), call. = FALSE)
  }
  x
}

# The one warning of a read or a collapse: what its policy dropped, merged
# or passed over, classed so that callers can catch it.
warn_report <- function(report, what) {
  if (is.null(report)) return(invisible())
  cond <- structure(class = c("norvelIO_warning", "warning", "condition"),
                    list(message = sprintf("%s: %s", what, report), call = NULL))
  warning(cond)
}

# Writes the lines to the file whole or not at all: into a temporary file
# beside it, renamed over it only once every byte is written.
write_lines_atomic <- function(lines, path) {
  dir <- dirname(path)
  if (!dir.exists(dir)) {
    stop(sprintf("cannot create file '%s': No such directory", path), call. = FALSE)
  }
  tmp <- tempfile(paste0(".", basename(path), "-"), tmpdir = dir)
  done <- FALSE
  on.exit(if (!done) unlink(tmp))
  text <- if (length(lines)) paste0(paste(lines, collapse = "\n"), "\n") else ""
  con <- file(tmp, open = "wb")
  ok <- tryCatch({
    writeBin(charToRaw(text), con)
    TRUE
  }, finally = close(con))
  if (!isTRUE(ok) || file.size(tmp) != nchar(text, type = "bytes")) {
    stop(sprintf("error writing file '%s'", path), call. = FALSE)
  }
  if (!file.rename(tmp, path)) {
    stop(sprintf("cannot replace file '%s' by the one written beside it", path), call. = FALSE)
  }
  done <- TRUE
  invisible(path)
}

# Texts that cannot stand in a line of a file: a TAB or a line end, or one
# that is missing.
check_text_field <- function(x, what, seps = "\t") {
  bad <- is.na(x) | grepl(sprintf("[%s\r\n]", seps), x, useBytes = TRUE)
  if (any(bad)) {
    k <- which(bad)[[1L]]
    stop(sprintf("%s %d (%s) cannot be written: %s", what, k,
                 if (is.na(x[[k]])) "NA" else sprintf("'%s'", x[[k]]),
                 if (is.na(x[[k]])) "it is missing" else "it holds a separator or a line end"),
         call. = FALSE)
  }
  invisible()
}
