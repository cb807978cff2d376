# The GMX writer; the file's rules, its reader and the shared page are in
# read_gmx.R.

#' @rdname read_gmx
#' @param x For `write_gmx()`: gene sets in any shape of [as_gene_sets()].
#' @details `write_gmx()` refuses, with an error naming the set, what would
#'   not read back as written: an empty or `NA` name; a name or description
#'   holding a TAB, carriage return or newline; an `NA` or empty gene (an
#'   empty cell is padding) or one holding a TAB or line end; a first name
#'   that begins with a byte-order mark (which readers take for the mark of
#'   the file's encoding). Nothing is
#'   written then, and an existing file is left as it was: the file is
#'   written beside its place and moved there when complete.
#' @export
write_gmx <- function(x, file) {
  path <- check_output(file)
  cols <- gs_columns(x, "x")
  n <- length(cols$name)
  faults <- list(name = text_faults("GMX", "name", cols$name),
                 description = text_faults("GMX", "description", cols$description))
  for (what in c("name", "description")) {
    bad <- first_fault(faults[[what]], c("missing", "separator"))
    if (!is.na(bad)) {
      stop_argument("set %d: its %s %s", bad, what,
                   if (faults[[what]][[bad]] == "missing") "is NA" else "contains a TAB or line end")
    }
  }
  bad <- first_fault(faults$name, "empty")
  if (!is.na(bad)) stop_argument("set %d has an empty name; a GMX file cannot hold it", bad)
  check_file_start(cols$name, "set 1: its name", "GMX")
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
