#' Read a GCT expression matrix
#'
#' Reads an expression matrix in the GCT format from a file or from text held
#' in memory.
#'
#' Lines beginning with `#` (such as the version line `#1.2`) are comments and
#' are ignored wherever they stand. The first other line holds the number of
#' features and the number of samples, separated by a TAB. The next line has
#' two leading fields (ignored) and then one sample name per column. Every
#' further line holds a feature name, its description and one value per
#' sample, all separated by single TABs.
#'
#' A value that is empty or exactly `NA`, `na` or `Na` is missing; any other
#' value is read as a decimal number, from its leading number (a value that
#' does not begin with a number reads as 0). A data line with fewer values
#' than samples has `NA` in the columns it does not reach; a data line with
#' more values than samples is an error, unless the surplus fields are all
#' empty (trailing TABs). Data lines with fewer than three fields are skipped
#' while rows are still expected. The number of data lines must equal the
#' declared number of features.
#'
#' @param file Path of the GCT file; `~` is expanded and `"-"` reads the
#'   standard input.
#' @param text The GCT content instead of a file: a single string with lines
#'   separated by newlines, or a character vector of lines. Give exactly one
#'   of `file` and `text`.
#' @param keep.desc `TRUE` to keep the feature descriptions.
#' @return A double matrix with one row per feature and one column per
#'   sample, with the feature names as row names and the sample names as
#'   column names. With `keep.desc = TRUE` it carries the attribute `"desc"`,
#'   a character vector of the descriptions in row order.
#' @examples
#' m <- read_gct(system.file("extdata", "example.gct", package = "norvelIO"),
#'               keep.desc = TRUE)
#' dim(m)
#' m[, "treat_1"]
#' attr(m, "desc")
#'
#' read_gct(text = c("#1.2", "1\t2", "Name\tDescription\tA\tB",
#'                   "TP53\ttumor protein p53\t1.5\tNA"))
#' @export
read_gct <- function(file, text = NULL, keep.desc = FALSE) {
  has_file <- !missing(file) && !is.null(file)
  if (has_file == !is.null(text)) {
    stop("give exactly one of 'file' and 'text'", call. = FALSE)
  }
  if (!is.logical(keep.desc) || length(keep.desc) != 1L || is.na(keep.desc)) {
    stop("'keep.desc' must be TRUE or FALSE", call. = FALSE)
  }
  if (has_file) {
    return(.Call(c_read_gct, check_path(file), NULL, keep.desc))
  }
  if (!is.character(text) || anyNA(text)) {
    stop("'text' must be a character vector without NA", call. = FALSE)
  }
  .Call(c_read_gct, NULL, paste(text, collapse = "\n"), keep.desc)
}
