#' Read and write RNK ranked gene lists
#'
#' An RNK file holds a ranked gene list for a pre-ranked analysis: one gene
#' and its metric per line, separated by a TAB. [read_rnk()] reads it into a
#' named numeric vector sorted in decreasing order (what `fgsea(stats = )`
#' and `clusterProfiler::GSEA(geneList = )` take); [write_rnk()] writes such
#' a vector.
#'
#' Reading: lines that begin with `#` are comments and blank lines are
#' passed over. Each other line holds the gene's name, a TAB and its metric;
#' further fields must be empty (the TABs spreadsheets add), and a line
#' without a TAB or with a third field is an error naming its line. The
#' first line may be a header (`GeneName<TAB>rank`): with `header = NA` it
#' is taken for one when its metric field is neither a number nor missing.
#' Names lose the spaces around them. A metric is a number only when the
#' whole field is one (spaces around allowed, as `strtod` reads it,
#' `inf` and `-inf` included); `NA`, `NaN` and an empty field are missing.
#'
#' The policy, every case counted in one warning (class
#' `norvelIO_warning`) with the first line it happened on:
#' * a line without a gene name is dropped;
#' * a missing metric is dropped, and so is a metric that is not a number
#'   (it reads as `NA`, never as 0);
#' * an infinite metric is kept (and reported);
#' * a gene named on several of the kept lines follows `duplicates`:
#'   `"error"` stops, naming both lines; `"first"` keeps the first line's
#'   metric; `"mean"`, `"max"` and `"min"` keep the mean (as [mean()]
#'   computes it), largest or smallest of its metrics. The gene keeps the
#'   place of its first line; a gene whose metrics hold both `Inf` and
#'   `-Inf` has no mean, and is dropped (and reported);
#' * the genes are sorted by decreasing metric; equal metrics keep the order
#'   of their lines.
#'
#' The file may be compressed (gzip, bzip2, xz or zstd, known by its
#' content), may begin with a UTF-8 byte-order mark and may end its lines
#' with LF, CR LF or CR alone; `"-"` reads the standard input. A malformed
#' file is an error naming the file and the line.
#'
#' Writing: one line per element, in the order of `x`, its name, a TAB and
#' its metric as the shortest decimal text that reads back to the same
#' double (`Inf` and `-Inf` for the infinities), so that `read_rnk()` gives
#' `x` back sorted. Names must be present, non-empty and free of TABs and
#' line ends, and must neither begin with `#` nor have spaces around them; metrics must not be `NA` or
#' `NaN`. The file is written beside its place and renamed into it only
#' once complete.
#'
#' @param file The file: its path (`~` is expanded and `"-"` reads the
#'   standard input), a URL, a connection, a raw vector or text in memory
#'   (see [reading-inputs]); for the writer, the path of the file to write
#'   (`"-"` writes the standard output).
#' @param header `NA` (the default) to take the first line for a header when
#'   its metric is not a number, `TRUE` to take it always, `FALSE` never.
#' @param duplicates What to do with a gene named on several lines: one of
#'   `"first"` (the default), `"error"`, `"mean"`, `"max"`, `"min"`.
#' @param progress Show a progress bar on long reads in interactive
#'   sessions.
#' @return `read_rnk()`: a named double vector in decreasing order; when
#'   the file had a header, its two fields are the attribute `"header"`.
#'   `write_rnk()`: `file`, invisibly.
#' @examples
#' f <- system.file("extdata", "example.rnk", package = "norvelIO")
#' ranks <- read_rnk(f)
#' head(ranks)
#'
#' out <- tempfile(fileext = ".rnk")
#' write_rnk(ranks, out)
#' identical(read_rnk(out), ranks[order(-ranks)])
#' @export
read_rnk <- function(file, header = NA, duplicates = c("first", "error", "mean", "max", "min"),
                     progress = default_progress()) {
  path <- input_source(file)
  if (!is.logical(header) || length(header) != 1L) {
    stop_argument("'header' must be NA, TRUE or FALSE")
  }
  rules <- c("error", "first", "mean", "max", "min")
  duplicates <- check_choice(duplicates, c("first", "error", "mean", "max", "min"))
  res <- with_progress(progress, call_routine(
    .Call(c_read_rnk, path, header, match(duplicates, rules) - 1L), input_name(path), named = TRUE))
  values <- res[[1L]]
  if (!is.null(res[[2L]])) attr(values, "header") <- res[[2L]]
  values
}
