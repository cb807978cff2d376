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
#' The lazy matrix of `read_gctx(lazy = TRUE)` (a `DelayedMatrix` on a
#' GCTX file) gives a container whose assay stays on disk, read only where
#' it is used; its row and column data are the file's metadata, read with
#' [read_gctx_meta()] for the matrix's rows and columns.
#'
#' @param x A double or integer matrix, usually the result of [read_gct()]
#'   or [read_gctx()], or the lazy matrix of `read_gctx(lazy = TRUE)`.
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
  if (!is.character(assay_name) || length(assay_name) != 1L || is.na(assay_name)) {
    stop_argument("'assay_name' must be a single name")
  }
  if (inherits(x, "DelayedMatrix")) return(se_from_delayed(x, assay_name))
  if (!is.matrix(x) || !is.double(x) && !is.integer(x)) {
    stop_argument("'x' must be a numeric (double or integer) matrix")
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
  se_build(values, assay_name, row_data, col_data)
}

se_build <- function(values, assay_name, row_data, col_data) {
  args <- list(assays = stats::setNames(list(values), assay_name))
  args$rowData <- row_data
  args$colData <- col_data
  do.call(SummarizedExperiment::SummarizedExperiment, args)
}

# A lazy matrix on a GCTX file: the assay stays the DelayedMatrix, and the
# metadata are read from its file for its rows and columns, by id.  Ids that
# repeat cannot say which row a subset kept, so their metadata are refused
# rather than guessed.
se_from_delayed <- function(x, assay_name) {
  path <- tryCatch(DelayedArray::path(x), error = function(e) NULL)
  if (!is.character(path) || length(path) != 1L || !isTRUE(rhdf5::H5Fis_hdf5(path))) {
    return(se_build(x, assay_name, NULL, NULL))
  }
  meta <- function(dimension, ids) {
    if (is.null(ids)) return(NULL)
    all_ids <- read_gctx_meta_ids(path, dimension)
    if (anyDuplicated(all_ids)) {
      stop_argument(paste("the %s ids of '%s' repeat, so the metadata of a lazy matrix cannot",
                         "be matched to its %ss; read it with read_gctx() instead"),
                   dimension, path, dimension)
    }
    df <- read_gctx_meta(path, dimension, ids = ids)
    rownames(df) <- NULL
    df
  }
  se_build(x, assay_name, meta("row", rownames(x)), meta("col", colnames(x)))
}

# The ids of one dimension of a GCTX file.
read_gctx_meta_ids <- function(file, dimension) {
  # The file is opened with interrupts held until its closing is registered.
  fid <- NULL
  on.exit(if (!is.null(fid)) gctx_close(fid))
  suspendInterrupts(fid <- gctx_open(file))
  gctx_layout(fid, file)[[paste0(dimension, "_ids")]]
}

# A SummarizedExperiment as the writers take it: its first assay (a
# DelayedMatrix kept as it is; another matrix-like assay as a matrix), its
# rowData and colData as metadata data frames (NULL when they have no
# field), its row and column names as the ids.
se_parts <- function(x) {
  need_package("SummarizedExperiment", "writing a SummarizedExperiment",
               "r-bioc-summarizedexperiment")
  if (length(SummarizedExperiment::assays(x)) == 0L) {
    stop_argument("'x' is a SummarizedExperiment without an assay")
  }
  values <- SummarizedExperiment::assay(x, 1L, withDimnames = TRUE)
  if (!inherits(values, "DelayedMatrix") && !is.matrix(values)) values <- as.matrix(values)
  frame <- function(d) {
    if (ncol(d) == 0L) return(NULL)
    cols <- lapply(seq_len(ncol(d)), function(k) d[[k]])
    structure(stats::setNames(cols, colnames(d)), class = "data.frame",
              row.names = if (nrow(d)) c(NA_integer_, -nrow(d)) else integer())
  }
  list(values = values, rdesc = frame(SummarizedExperiment::rowData(x)),
       cdesc = frame(SummarizedExperiment::colData(x)))
}

# A SummarizedExperiment as the matrix write_gct() takes: its first assay
# as a matrix with the rowData and colData as the attributes "rdesc" and
# "cdesc", and a text field "Description" or "desc" of the rowData as the
# descriptions of GCT 1.2.
se_to_matrix <- function(x) {
  parts <- se_parts(x)
  m <- as.matrix(parts$values)
  if (!is.null(parts$rdesc)) attr(m, "rdesc") <- parts$rdesc
  if (!is.null(parts$cdesc)) attr(m, "cdesc") <- parts$cdesc
  d <- intersect(c("Description", "desc"), names(parts$rdesc))
  if (length(d) && is.character(parts$rdesc[[d[1]]])) attr(m, "desc") <- parts$rdesc[[d[1]]]
  m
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
