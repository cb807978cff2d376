# The RNK writer; the file's rules, its reader and the shared page are in
# read_rnk.R.

#' @rdname read_rnk
#' @param x A named numeric vector of metrics.
#' @export
write_rnk <- function(x, file) {
  if (!is.numeric(x) || is.object(x) && !is.null(dim(x))) {
    stop_argument("'x' must be a named numeric vector")
  }
  path <- check_output(file)
  genes <- names(x)
  if (is.null(genes) && length(x) > 0L) {
    stop_argument("'x' has no names: every metric needs its gene (set names(x))")
  }
  faults <- text_faults("RNK", "gene", genes)
  check_text_field(genes, "gene", faults)
  k <- first_fault(faults, c("empty", "comment", "spaces"))
  if (!is.na(k)) {
    why <- switch(faults[[k]], empty = "the name is empty",
                  comment = "a line that begins with '#' is a comment",
                  spaces = "the spaces around the name would be lost")
    stop_argument("gene %d ('%s') cannot be written: %s", k, genes[[k]], why)
  }
  check_file_start(genes, "gene 1", "RNK")
  if (anyNA(x)) {
    k <- which(is.na(x))[[1L]]
    stop_argument("gene %d ('%s') has a missing metric, which cannot be written", k, genes[[k]])
  }
  metrics <- .Call(c_format_doubles, as.double(x))
  write_lines(if (length(x)) paste0(genes, "\t", metrics) else character(), path, "RNK")
  invisible(file)
}
