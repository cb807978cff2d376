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
#' * a probe id on several rows of the CHIP takes its first row; the later
#'   rows are passed over;
#' * a symbol field that names several genes (`"A /// B"`) gives the probe
#'   to its first symbol, `A`;
#' * a probe whose symbol is empty or `---` is dropped, and so is a probe of
#'   the matrix that the CHIP does not list;
#' * a matrix none of whose probes has a symbol is an error.
#'
#' The rows of the result are the symbols in the order their first probe
#' appears in `x`; its columns are those of `x`. For `"max"` and
#' `"abs_max"` the attribute `"probe"` is an integer matrix of the same
#' shape giving, for each value, the row of `x` it came from (the first
#' such row on ties; `NA` where the value is `NA`), so that
#' `rownames(x)[attr(result, "probe")]` names the probes.
#'
#' @param x A numeric matrix with one row per probe, the probe ids as row
#'   names (as [read_gct()] returns it).
#' @param chip The CHIP: a file name, read with [read_chip()], or a matrix
#'   or data frame with the columns `ProbeSetID` and `GeneSymbol` (as
#'   [read_chip()] returns it).
#' @param mode How a symbol's probes are combined in each sample: one of
#'   `"max"` (the default), `"median"`, `"mean"`, `"sum"`, `"abs_max"`.
#' @return A double matrix of symbols by samples, with the attribute
#'   `"probe"` for the max-type modes.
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
#'
#' # A CHIP file read from disk: read_chip() is called for it.
#' chip_file <- system.file("extdata", "example.chip", package = "norvelIO")
#' y <- matrix(1:4, 2, dimnames = list(c("1007_s_at", "1053_at"), c("a", "b")))
#' collapse_probes(y, chip_file, mode = "sum")
#' @export
collapse_probes <- function(x, chip, mode = c("max", "median", "mean", "sum", "abs_max")) {
  modes <- c("max", "median", "mean", "sum", "abs_max")
  mode <- check_choice(mode, modes)
  if (!is.matrix(x) || !is.numeric(x)) {
    stop_argument("'x' must be a numeric matrix with the probe ids as row names")
  }
  if (is.null(rownames(x)) && nrow(x) > 0L) {
    stop_argument("'x' has no row names: the probe ids are its row names")
  }
  if (is.character(chip) && length(chip) == 1L && is.null(dim(chip))) chip <- read_chip(chip)
  if (!(is.matrix(chip) || is.data.frame(chip)) ||
      !all(c("ProbeSetID", "GeneSymbol") %in% colnames(chip))) {
    stop_argument(paste("'chip' must be a CHIP file name or a matrix or data frame with the columns",
                        "'ProbeSetID' and 'GeneSymbol' (as read_chip() returns it)"))
  }
  ids <- as.character(chip[, "ProbeSetID"])
  symbols <- as.character(chip[, "GeneSymbol"])
  if (!is.double(x)) storage.mode(x) <- "double"
  probes <- if (is.null(rownames(x))) character() else rownames(x)
  res <- call_routine(.Call(c_collapse_probes, x, probes, ids, symbols,
                            match(mode, modes) - 1L))
  out <- res[[1L]]
  if (!is.null(res[[2L]])) attr(out, "probe") <- res[[2L]]
  out
}
