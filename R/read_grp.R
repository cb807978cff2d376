#' Read and write GRP gene-set files
#'
#' A GRP file holds one gene set: one gene per line. `read_grp()` reads one
#' or more of them into gene sets of any shape, `write_grp()` writes one set.
#'
#' Lines whose first character is `#` are comments. Spaces and TABs around
#' a gene are not part of it, and a line holding nothing else is skipped. A
#' line with a TAB between two texts is refused with an error naming the
#' file and the line: the file then has more than one column, and taking
#' either part for the gene would be a guess. The set's name is the file's
#' name without its extensions (`"lm_genes.grp.gz"` gives `"lm_genes"`)
#' unless `name` gives it; its description is empty. Input is taken as by
#' [read_gmt()]: compressed by content, a byte-order mark or classic-Mac line
#' ends are no obstacle, and `"-"` reads the standard input.
#'
#' @param file Path of the GRP file, or several paths (one set each); `~` is
#'   expanded and `"-"` reads the standard input. For `write_grp()`, the file
#'   to write; `"-"` writes the standard output.
#' @param name The sets' names, one per file; by default each file's name
#'   without its extensions.
#' @inheritParams read_gmt
#' @return `read_grp()`: the gene sets in the shape asked for (see
#'   [as_gene_sets()]). `write_grp()`: `file`, invisibly.
#' @seealso [read_gmt()], [read_gmx()].
#' @examples
#' f <- tempfile("up_genes", fileext = ".grp")
#' write_grp(c("TP53", "MYC", "EGFR"), f)
#' readLines(f)
#' read_grp(f, as = "list")
#' unlink(f)
#' @export
read_grp <- function(file, as = "sets", name = NULL, duplicates = "keep", unique_genes = FALSE,
                     min_size = 0, max_size = Inf, universe = NULL, description = FALSE,
                     progress = default_progress()) {
  opts <- gs_options(as, duplicates, unique_genes, min_size, max_size, universe, description)
  paths <- gs_inputs(file)
  if (is.null(name)) {
    # The name without a compression suffix, then without its own.
    name <- sub("([^.])\\.[[:alnum:]]+$", "\\1", sub("\\.(gz|bz2|xz|zst)$", "", basename(names(paths))))
  } else if (!is.character(name) || length(name) != length(paths) || anyNA(name)) {
    stop_argument("'name' must be a character vector of one name per file")
  }
  read_one <- function(path, i) {
    genes <- with_progress(progress, call_routine(.Call(c_read_grp, path), input_name(path), named = TRUE))
    gs_new_columns(name[i], "", list(genes))
  }
  gs_read_columns("GRP", file, paths, read_one, opts)
}
