# The GRP writer; the file's rules, its reader and the shared page are in
# read_grp.R.

#' @rdname read_grp
#' @param x For `write_grp()`: the genes of one set, as a character vector,
#'   or gene sets of any shape of [as_gene_sets()] holding exactly one set
#'   (whose name and description the file cannot hold: name the file after
#'   the set).
#' @details `write_grp()` refuses, with an error naming the gene, what would
#'   not read back as written: an `NA` or empty gene, a gene holding a TAB, a
#'   carriage return or a newline, a gene beginning with `#` (a comment) or
#'   with spaces around it, a first gene that begins with a byte-order mark
#'   (which readers take for the mark of the file's encoding). Nothing is written then, and an existing file is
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
  faults <- check_gene_cells(genes, label, "GRP")
  bad <- first_fault(faults, c("comment", "spaces"))
  if (!is.na(bad)) {
    stop_argument("gene %d of %s ('%s') begins with '#' or has spaces around it; a GRP file cannot hold it",
                 bad, label, gs_shown(genes[bad]))
  }
  check_file_start(genes, sprintf("gene 1 of %s", label), "GRP")
  write_lines(genes, path, "GRP")
  invisible(file)
}
