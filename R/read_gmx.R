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
#'   `"-"` reads the standard input.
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
    x <- with_progress(progress, call_routine(.Call(c_read_gmx, path)))
    gs_new_columns(x$name, x$description, x$genes)
  }
  gs_read_columns("GMX", file, paths, read_one, opts)
}

#' @rdname read_gmx
#' @param x For `write_gmx()`: gene sets in any shape of [as_gene_sets()].
#' @details `write_gmx()` refuses, with an error naming the set, what would
#'   not read back as written: an empty or `NA` name; a name or description
#'   holding a TAB, carriage return or newline; an `NA` or empty gene (an
#'   empty cell is padding) or one holding a TAB or line end. Nothing is
#'   written then, and an existing file is left as it was: the file is
#'   written beside its place and moved there when complete.
#' @export
write_gmx <- function(x, file) {
  path <- check_output(file)
  cols <- gs_columns(x, "x")
  n <- length(cols$name)
  for (what in c("name", "description")) {
    v <- cols[[what]]
    bad <- which(is.na(v) | grepl("[\t\r\n]", v, useBytes = TRUE))[1L]
    if (!is.na(bad)) {
      stop_argument("set %d: its %s %s", bad, what,
                   if (is.na(v[bad])) "is NA" else "contains a TAB or line end")
    }
  }
  bad <- which(!nzchar(cols$name))[1L]
  if (!is.na(bad)) stop_argument("set %d has an empty name; a GMX file cannot hold it", bad)
  for (i in seq_len(n)) {
    check_gene_cells(cols$genes[[i]], sprintf("set %d ('%s')", i, gs_shown(cols$name[i])), "GMX")
  }
  lines <- character()
  if (n > 0L) {
    rows <- max(0L, lengths(cols$genes))
    cells <- lapply(cols$genes, function(g) c(g, character(rows - length(g))))
    body <- if (rows > 0L) do.call(paste, c(cells, sep = "\t")) else character()
    lines <- c(paste(cols$name, collapse = "\t"), paste(cols$description, collapse = "\t"), body)
  }
  write_lines(lines, path, "GMX")
  invisible(file)
}
