#' Read and write GMX gene-set files
#'
#' A GMX file holds gene sets in columns: the sets' names in the first row,
#' their descriptions in the second, and their genes below, each in its
#' set's column; a set shorter than the longest is padded with empty cells.
#' `read_gmx()` reads one or more such files into gene sets of any shape,
#' `write_gmx()` writes gene sets of any shape.
#'
#' Every TAB ends a cell. The name row ends at its last name (TABs after it
#' are padding); an empty cell before that, or a first row without any name,
#' is refused with an error naming the file, the line and the column. Below,
#' an empty cell is padding, never a gene, and a row may be shorter than the
#' name row; a text in a column without a name belongs to no set and is
#' refused with an error naming the file, the line and the column. A file
#' with a name row only gives sets without descriptions or genes; an empty
#' file gives no sets. Input is taken as by [read_gmt()]: compressed by
#' content, a byte-order mark or classic-Mac line ends are no obstacle, and
#' `"-"` reads the standard input.
#'
#' @param file Path of the GMX file, or several paths; `~` is expanded and
#'   `"-"` reads the standard input. For `write_gmx()`, the file to write;
#'   `"-"` writes the standard output.
#' @inheritParams read_gmt
#' @return `read_gmx()`: the gene sets in the shape asked for (see
#'   [as_gene_sets()]). `write_gmx()`: `file`, invisibly.
#' @seealso [read_gmt()], [read_grp()].
#' @examples
#' f <- tempfile(fileext = ".gmx")
#' write_gmx(list(UP = c("TP53", "MYC", "EGFR"), DOWN = "CDK4"), f)
#' cat(readLines(f), sep = "\n")
#' read_gmx(f)
#' read_gmx(f, as = "long")
#' unlink(f)
#' @export
read_gmx <- function(file, as = "sets", duplicates = "keep", unique_genes = FALSE,
                     min_size = 0, max_size = Inf, universe = NULL, description = FALSE,
                     progress = default_progress()) {
  opts <- gs_options(as, duplicates, unique_genes, min_size, max_size, universe, description)
  paths <- gs_inputs(file)
  read_one <- function(path, i) {
    x <- with_progress(progress, call_routine(.Call(c_read_gmx, path), input_name(path), named = TRUE))
    gs_new_columns(x$name, x$description, x$genes)
  }
  gs_read_columns("GMX", file, paths, read_one, opts)
}
