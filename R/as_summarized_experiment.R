#' A GCT matrix and its metadata as a SummarizedExperiment
#'
#' Turns a matrix read by [read_gct()] into the container that Bioconductor
#' packages expect, so that its row and column metadata follow every subset.
#' Needs the Bioconductor package 'SummarizedExperiment'.
#'
#' The assay is the matrix without its metadata attributes. The row data are
#' the attribute `"rdesc"` (GCT 1.3) or, without it, the descriptions of
#' attribute `"desc"` (GCT 1.2 read with `keep.desc = TRUE`) as a field named
#' `desc`; the column data are the attribute `"cdesc"`. Fields keep their
#' order, names and types; row and column names are the matrix's ids. A
#' metadata data frame must have one row per matrix row (column), matched by
#' position; when it has row names of its own and the ids are unique, they
#' must be the ids in order.
#'
#' @param x A double or integer matrix, usually the result of [read_gct()].
#' @param assay_name The name of the assay.
#' @return A `SummarizedExperiment` object.
#' @examples
#' if (requireNamespace("SummarizedExperiment", quietly = TRUE)) {
#'   m <- read_gct(system.file("extdata", "example.gct", package = "norvelIO"),
#'                 keep.desc = TRUE)
#'   se <- as_summarized_experiment(m)
#'   se
#'   SummarizedExperiment::rowData(se[1:2, ])
#' }
#' @export
as_summarized_experiment <- function(x, assay_name = "exprs") {
  need_package("SummarizedExperiment", "as_summarized_experiment()",
               "r-bioc-summarizedexperiment")
  if (!is.matrix(x) || !is.double(x) && !is.integer(x)) {
    stop_argument("'x' must be a numeric (double or integer) matrix")
  }
  if (!is.character(assay_name) || length(assay_name) != 1L || is.na(assay_name)) {
    stop_argument("'assay_name' must be a single name")
  }
  row_data <- attr(x, "rdesc", exact = TRUE)
  desc <- attr(x, "desc", exact = TRUE)
  if (is.null(row_data) && !is.null(desc)) {
    if (length(desc) != nrow(x)) {
      stop_argument(sprintf("the attribute 'desc' of 'x' must have one description per row (%d), not %d",
                   nrow(x), length(desc)))
    }
    row_data <- data.frame(desc = desc, stringsAsFactors = FALSE)
  }
  row_data <- se_metadata(row_data, rownames(x), "rdesc", "row")
  col_data <- se_metadata(attr(x, "cdesc", exact = TRUE), colnames(x), "cdesc", "column")
  values <- x
  attributes(values) <- list(dim = dim(x), dimnames = dimnames(x))
  args <- list(assays = stats::setNames(list(values), assay_name))
  args$rowData <- row_data
  args$colData <- col_data
  do.call(SummarizedExperiment::SummarizedExperiment, args)
}

# A metadata data frame without row names (the container takes the ids from
# the matrix), or NULL for none.
se_metadata <- function(df, ids, arg, side) {
  if (is.null(df)) return(NULL)
  n <- length(ids)
  if (!is.data.frame(df) || nrow(df) != n) {
    stop_argument(sprintf("the attribute '%s' of 'x' must be a data frame with one row per %s (%d)",
                 arg, side, n))
  }
  check_metadata_row_names(df, ids, arg, side)
  rownames(df) <- NULL
  df
}
