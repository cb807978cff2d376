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
#'   expanded and `"-"` reads the standard input.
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
    genes <- with_progress(progress, call_routine(.Call(c_read_grp, path)))
    gs_new_columns(name[i], "", list(genes))
  }
  gs_read_columns("GRP", file, paths, read_one, opts)
}

#' @rdname read_grp
#' @param x For `write_grp()`: the genes of one set, as a character vector,
#'   or gene sets of any shape of [as_gene_sets()] holding exactly one set
#'   (whose name and description the file cannot hold: name the file after
#'   the set).
#' @details `write_grp()` refuses, with an error naming the gene, what would
#'   not read back as written: an `NA` or empty gene, a gene holding a TAB, a
#'   carriage return or a newline, a gene beginning with `#` (a comment) or
#'   with spaces around it. Nothing is written then, and an existing file is
#'   left as it was: the file is written beside its place and moved there
#'   when complete.
#' @export
write_grp <- function(x, file) {
  path <- check_output(file)
  if (is.character(x) || is.factor(x)) {
    genes <- as.character(x)
    label <- "set 1"
  } else {
    cols <- gs_columns(x, "x")
    if (length(cols$name) != 1L) {
      stop_argument("'x' holds %d sets; a GRP file holds one", length(cols$name))
    }
    genes <- cols$genes[[1L]]
    label <- sprintf("set 1 ('%s')", gs_shown(cols$name))
  }
  check_gene_cells(genes, label, "GRP")
  bad <- which(startsWith(genes, "#") | grepl("^[ \t]|[ \t]$", genes))[1L]
  if (!is.na(bad)) {
    stop_argument("gene %d of %s ('%s') begins with '#' or has spaces around it; a GRP file cannot hold it",
                 bad, label, gs_shown(genes[bad]))
  }
  write_lines(genes, path, "GRP")
  invisible(file)
}

