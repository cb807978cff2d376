#' Collapse a probe-level matrix to gene symbols through a CHIP
#'
#' Turns the rows of an expression matrix from probes into gene symbols, as
#' a CHIP annotation file maps them: each symbol's row holds, for each
#' sample, the largest (`"max"`), median, mean or sum of its probes' values
#' there, or the value of largest absolute value, with its sign
#' (`"abs_max"`). Values are computed as [max()], [median()], [mean()] and
#' [sum()] compute them; `NA` and `NaN` values are left out, and a symbol
#' whose probes are all missing in a sample gets `NA` there (in every mode,
#' `"sum"` included: never a 0 that was not read).
#'
#' The rules, every case counted in one warning (class `norvelIO_warning`)
#' with its first probe:
#' * a probe the CHIP names several genes for, on several rows of its id or
#'   in one symbol field (`"A /// B"`), goes to the genes `multi` says: with
#'   `"first"`, the first symbol of its first row (the later rows are passed
#'   over, and `B` is not taken), the warning saying how many genes named
#'   for the matrix's probes this leaves out of the result; with `"all"`, to
#'   each of them, the warning saying how many probes count for several;
#' * a probe whose symbol is empty or `---` is dropped (with `"all"`, a probe
#'   none of whose rows and parts names a gene), and so is a probe of the
#'   matrix that the CHIP does not list;
#' * a matrix none of whose probes has a symbol is an error.
#'
#' The rows of the result are the symbols in the order their first probe
#' appears in `x`; its columns are those of `x`. For `"max"` and
#' `"abs_max"` the attribute `"probe"` is an integer matrix of the same
#' shape giving, for each value, the row of `x` it came from (the first
#' such row on ties; `NA` where the value is `NA`), so that
#' `rownames(x)[attr(result, "probe")]` names the probes.
#'
#' @param x The probe-level values, with one row per probe and the probe ids
#'   as row names: a numeric matrix (as [read_gct()] returns it), a
#'   `DelayedMatrix` (as [read_gctx()] returns it with `lazy = TRUE`), or a
#'   `SummarizedExperiment`, of which the assay `assay` is collapsed.
#' @param chip The CHIP: a file name, read with [read_chip()]; the matrix
#'   [read_chip()] returns; or a matrix or data frame with the columns that
#'   `chip_columns` names (by default `ProbeSetID` and `GeneSymbol`, as
#'   [read_chip()] names them). A matrix without column names gives the probe
#'   ids in its first column and the symbols in its second.
#' @param mode How a symbol's probes are combined in each sample: one of
#'   `"max"` (the default), `"median"`, `"mean"`, `"sum"`, `"abs_max"`.
#' @param multi Which genes a probe gets when the CHIP names several for it,
#'   on repeated rows of its id or in one field (`"A /// B"`):
#'   * `"first"` (the default, this package's rule since its first release):
#'     the first gene of the probe's first row only. The genes this leaves
#'     out of the result are counted in the warning.
#'   * `"all"`: every gene any of its rows names, each once; the probe's
#'     values count for each of them. This is GSEA's own convention: in
#'     GSEA's collapse a probe that maps to several symbols contributes to
#'     each. No gene is left out for being named beside another.
#' @param assay For a `SummarizedExperiment`, the assay to collapse: its
#'   name or number (the first by default).
#' @param chip_columns The two columns of `chip` that hold the probe ids and
#'   the gene symbols, in this order: names, or column numbers.
#' @return For a matrix or a `DelayedMatrix`, a double matrix of symbols by
#'   samples, with the attribute `"probe"` for the max-type modes. A
#'   `DelayedMatrix` is read a block of whole columns at a time
#'   (DelayedArray's block size, `DelayedArray::getAutoBlockSize()`), each
#'   block realized only while it is collapsed, since each sample's column
#'   collapses on its own; the result, one row per symbol, is held in memory.
#'
#'   For a `SummarizedExperiment`, a `SummarizedExperiment` with one assay,
#'   the collapsed one under its name, the same `colData` and the metadata of
#'   `x`; for the max-type modes the matrix of probe rows is its metadata
#'   element `"probe"`.
#' @examples
#' x <- matrix(c(5.1, 7.8, 9.2, 6.0, 3.4,
#'               5.3, 7.6, 9.0, 6.2, 3.5), ncol = 2,
#'             dimnames = list(c("p1", "p2", "p3", "p4", "p5"), c("ctrl", "treat")))
#' chip <- data.frame(ProbeSetID = c("p1", "p2", "p3", "p4", "p5"),
#'                    GeneSymbol = c("DDR1", "DDR1 /// DDR2", "RFC2", "RFC2", "---"))
#' genes <- collapse_probes(x, chip, mode = "max")
#' genes
#' attr(genes, "probe")
#' collapse_probes(x, chip, mode = "median")
#' # DDR2 too, from p2.
#' collapse_probes(x, chip, multi = "all")
#'
#' # A CHIP file read from disk: read_chip() is called for it.
#' chip_file <- system.file("extdata", "example.chip", package = "norvelIO")
#' y <- matrix(1:4, 2, dimnames = list(c("1007_s_at", "1053_at"), c("a", "b")))
#' collapse_probes(y, chip_file, mode = "sum")
#'
#' # A table whose columns have other names.
#' table <- data.frame(probe = rownames(x), gene = chip$GeneSymbol)
#' collapse_probes(x, table, chip_columns = c("probe", "gene"))
#' @export
collapse_probes <- function(x, chip, mode = c("max", "median", "mean", "sum", "abs_max"),
                            multi = c("first", "all"), assay = 1L,
                            chip_columns = c("ProbeSetID", "GeneSymbol")) {
  modes <- c("max", "median", "mean", "sum", "abs_max")
  mode <- check_choice(mode, modes)
  multi <- check_choice(multi, c("first", "all"))
  se <- NULL
  if (inherits(x, "SummarizedExperiment")) {
    se <- x
    assay <- check_assay(assay, se)
    x <- SummarizedExperiment::assay(se, assay, withDimnames = TRUE)
  }
  delayed <- inherits(x, "DelayedMatrix")
  numeric <- if (delayed) DelayedArray::type(x) %in% c("double", "integer", "logical") else
    is.matrix(x) && is.numeric(x)
  if (!numeric) {
    stop_argument(paste("'x' must be a numeric matrix, a DelayedMatrix or a SummarizedExperiment,",
                        "with the probe ids as row names"))
  }
  if (is.null(rownames(x)) && nrow(x) > 0L) {
    stop_argument("'x' has no row names: the probe ids are its row names")
  }
  chip <- chip_fields(chip, chip_columns)
  probes <- if (is.null(rownames(x))) character() else rownames(x)
  grouping <- call_routine(.Call(c_probe_groups, probes, chip$table, chip$columns,
                                 match(multi, c("first", "all")) - 1L))
  how <- match(mode, modes) - 1L
  out <- if (delayed) collapse_blocks(x, grouping, how) else {
    if (!is.double(x)) storage.mode(x) <- "double"
    call_routine(.Call(c_collapse_probes, x, grouping, how))
  }
  if (is.null(se)) return(out)
  probe <- attr(out, "probe", exact = TRUE)
  attr(out, "probe") <- NULL
  assays <- list(out)
  if (is.character(assay)) names(assays) <- assay
  metadata <- S4Vectors::metadata(se)
  if (!is.null(probe)) metadata$probe <- probe
  SummarizedExperiment::SummarizedExperiment(assays = assays, colData = SummarizedExperiment::colData(se),
                                             metadata = metadata)
}

# The table of a CHIP given as a file, a read CHIP or a table, and the
# 0-based numbers of its probe-id and symbol columns.
chip_fields <- function(chip, chip_columns) {
  if (is.character(chip) && length(chip) == 1L && is.null(dim(chip))) chip <- read_chip(chip)
  if (!(is.matrix(chip) || is.data.frame(chip)) || ncol(chip) < 2L) {
    stop_argument(paste("'chip' must be a CHIP file name, or a matrix or data frame with a column of",
                        "probe ids and one of gene symbols (as read_chip() returns it)"))
  }
  columns <- check_chip_columns(chip_columns, chip)
  if (is.matrix(chip) && is.character(chip)) {
    # Read in place: the routine takes the two columns of the matrix.
    if (is.character(columns)) columns <- match(columns, colnames(chip))
    return(list(table = chip, columns = as.integer(columns) - 1L))
  }
  list(table = list(as.character(chip[, columns[1L]]), as.character(chip[, columns[2L]])), columns = 0:1)
}

# Collapses a DelayedMatrix a block of whole columns at a time.
collapse_blocks <- function(x, grouping, how) {
  if (ncol(x) == 0L) {
    return(call_routine(.Call(c_collapse_probes, matrix(0, nrow(x), 0L), grouping, how)))
  }
  parts <- DelayedArray::blockApply(x, function(block) {
    if (!is.double(block)) storage.mode(block) <- "double"
    call_routine(.Call(c_collapse_probes, block, grouping, how))
  }, grid = DelayedArray::colAutoGrid(x))
  out <- do.call(cbind, parts)
  if (!is.null(attr(parts[[1L]], "probe"))) {
    attr(out, "probe") <- do.call(cbind, lapply(parts, attr, "probe", exact = TRUE))
  }
  out
}
