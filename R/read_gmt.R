#' Read a GMT gene-set file
#'
#' Reads a GMT file, one gene set per line: the set's name, its description
#' and its genes, separated by TAB characters.
#'
#' Runs of TABs count as one separator and TABs at the start or end of a line
#' are ignored, so a line never yields an empty field. A line with fewer than
#' two fields (an empty line, a line of TABs, a name alone) is skipped. One
#' exception: a name followed by two TABs (`name<TAB><TAB>genes`, as files
#' with empty descriptions are written) is a set with an empty description.
#' Lines
#' may end with a newline or with a carriage return and newline; the last line
#' needs no line end. There are no comment lines: a line beginning with `#` is
#' a set like any other. Texts are returned as the bytes the file holds.
#'
#' The file may be compressed (gzip, bzip2, xz or zstd, recognised by its
#' content, not its name, though a file named as compressed that is cut short
#' or damaged is an error); a UTF-8 byte-order mark at its start is ignored,
#' UTF-16 text with its byte-order mark reads as its UTF-8, NUL bytes are
#' dropped (one warning says how many and where the first was), and a file
#' whose lines end with a lone carriage return (classic Mac) reads as its
#' lines. A file that does not exist or cannot be read is an error in
#' R's words.
#'
#' Several files are read into one collection, in the order given; each
#' set then knows its file where the shape can carry it (see
#' [as_gene_sets()]). Set names need not be unique and a set may list a gene
#' more than once: what happens then is chosen with `duplicates` and
#' `unique_genes`, and is said in one warning for each kind of repeat.
#'
#' @param file The GMT file: its path (`~` is expanded and `"-"` reads the
#'   standard input), a URL, a connection, a raw vector or text in memory
#'   (see [reading-inputs]); or several paths or URLs.
#' @inheritParams as_gene_sets
#' @param as The shape of the result: `"sets"` (the default, described
#'   under Value), `"list"` (a named list of character vectors),
#'   `"long"` (a data frame of `set` and `gene`) or `"collection"` (a
#'   GSEABase `GeneSetCollection`); see [as_gene_sets()].
#' @return With `as = "sets"`, a list with one element per set, in file
#'   order, named by the set names. Each element is a list with the
#'   components `name` and `description` (character strings) and `genes` (a
#'   character vector, empty for a set without genes), and `file` when
#'   several files were read. The other shapes are described in
#'   [as_gene_sets()].
#' @seealso [write_gmt()] writes gene sets in any of these shapes;
#'   [read_gmx()] and [read_grp()] read GSEA's other gene-set files.
#' @examples
#' f <- system.file("extdata", "example.gmt", package = "norvelIO")
#' sets <- read_gmt(f)
#' names(sets)
#' sets[["APOPTOSIS"]]$genes
#'
#' # The shape the next tool takes.
#' pathways <- read_gmt(f, as = "list")
#' head(read_gmt(f, as = "long", description = TRUE))
#'
#' # Sets of at least 2 genes among those measured.
#' measured <- c("CASP3", "BAX", "CCNB1", "CDK1", "MX1")
#' read_gmt(f, as = "list", min_size = 2, universe = measured)
#'
#' # GSVA scores a matrix with the list shape as it is.
#' if (requireNamespace("GSVA", quietly = TRUE)) {
#'   genes <- unique(unlist(pathways))
#'   expr <- matrix(rnorm(length(genes) * 4), ncol = 4, dimnames = list(genes, NULL))
#'   GSVA::gsva(expr, pathways, method = "zscore", verbose = FALSE)
#' }
#'
#' # GSEABase's collection.
#' if (requireNamespace("GSEABase", quietly = TRUE)) {
#'   read_gmt(f, as = "collection")
#' }
#' @param progress Show a progress bar on long reads in interactive
#'   sessions (the default follows the option `norvelIO.progress`).
#' @export
read_gmt <- function(file, as = "sets", duplicates = "keep", unique_genes = FALSE,
                     min_size = 0, max_size = Inf, universe = NULL, description = FALSE,
                     progress = default_progress()) {
  opts <- gs_options(as, duplicates, unique_genes, min_size, max_size, universe, description)
  paths <- gs_inputs(file)
  read <- function(path) with_progress(progress, call_routine(.Call(c_read_gmt, path), input_name(path)))
  read_columns <- function(path) {
    cols <- with_progress(progress, call_routine(.Call(c_read_gmt_columns, path, opts$as == "long"),
                                                 input_name(path)))
    cols["file"] <- list(NULL)
    cols
  }
  if (length(paths) > 1L) {
    return(gs_read_columns("GMT", file, paths, function(p, i) gs_unflatten(read_columns(p)), opts))
  }
  if (opts$as != "sets") {
    # The other shapes come from the sets as columns, read as such.
    cols <- read_columns(paths[[1L]])
    return(gs_shape(gs_apply_policies(cols, opts, gs_source("GMT", names(paths))), opts))
  }
  x <- read(paths[[1L]])
  cols <- gs_columns_read(x)
  kept <- gs_apply_policies(cols, opts, gs_source("GMT", names(paths)))
  # The list the file gave is the result when no policy changed a set.
  if (opts$as == "sets" && identical(kept, cols)) return(x)
  gs_shape(kept, opts)
}
