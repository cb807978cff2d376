# Helpers of the GSEA formats' wrappers (CLS, RNK, probe collapse).

# The one warning of a read or a collapse: what its policy dropped, merged
# or passed over, classed so that callers can catch it.
warn_report <- function(report, what) {
  if (is.null(report)) return(invisible())
  warn_norvelio("%s: %s", what, report)
}

# Texts that cannot stand in a line of a file: a TAB or a line end, or one
# that is missing.
check_text_field <- function(x, what, seps = "\t") {
  bad <- is.na(x) | grepl(sprintf("[%s\r\n]", seps), x, useBytes = TRUE)
  if (any(bad)) {
    k <- which(bad)[[1L]]
    stop_argument("%s %d (%s) cannot be written: %s", what, k,
                 if (is.na(x[[k]])) "NA" else sprintf("'%s'", x[[k]]),
                 if (is.na(x[[k]])) "it is missing" else "it holds a separator or a line end")
  }
  invisible()
}
