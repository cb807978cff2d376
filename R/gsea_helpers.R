# Helpers of the GSEA formats' wrappers (CLS, RNK, probe collapse).

# The one warning of a read or a collapse: what its policy dropped, merged
# or passed over, classed so that callers can catch it.
warn_report <- function(report, what) {
  if (is.null(report)) return(invisible())
  warn_norvelio("%s: %s", what, report)
}

# Texts that cannot stand in a line of a file, by their faults
# (text_faults()): the first that is missing or holds a separator or a
# line end is refused.
check_text_field <- function(x, what, faults) {
  k <- first_fault(faults, c("missing", "separator"))
  if (!is.na(k)) {
    stop_argument("%s %d (%s) cannot be written: %s", what, k,
                 if (is.na(x[[k]])) "NA" else sprintf("'%s'", x[[k]]),
                 if (is.na(x[[k]])) "it is missing" else "it holds a separator or a line end")
  }
  invisible()
}
