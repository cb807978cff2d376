#' Write gene sets to a GMT file
#'
#' Writes one line per gene set: the set's name, its description and its
#' genes, separated by TAB characters. Texts are written as the bytes R
#' holds for them, without conversion of encoding.
#'
#' @param gmt Gene sets in any shape of [as_gene_sets()]: a list of sets,
#'   each a list whose first three components are the name, the description
#'   (each a single value, converted to text as R prints it) and a character
#'   vector of genes (`NULL` or an empty vector for a set without genes),
#'   further components and component names being ignored (the result of
#'   [read_gmt()] has this shape); a named list of character vectors; a data
#'   frame with the columns `set` and `gene` (and `description`); or a
#'   GSEABase `GeneSetCollection`. A shape without descriptions is written
#'   with empty ones. Whatever the shape, reading the file back with
#'   [read_gmt()] in that shape gives the same object.
#' @param file Path of the file to create or replace; `~` is expanded. A name
#'   ending in `.gz`, `.bz2`, `.xz` or `.zst` writes a file compressed with
#'   gzip, bzip2, xz or zstd, which [read_gmt()] reads back as it is. `"-"`
#'   writes the standard output (where `Rscript` prints), and no file of
#'   that name is made.
#' @return `file`, invisibly.
#' @details The list is checked before anything is written, so that every set
#'   written reads back with [read_gmt()] as the same set: an element that is
#'   not a list of at least three components, a name or description that is
#'   not a single value, and genes that are not a character vector are
#'   refused, and so are a TAB, a line feed or a carriage return inside a
#'   name, description or gene (a GMT file has no room for them), an empty
#'   name or gene (runs of TABs are one separator to readers) and a first
#'   name that begins with a byte-order mark (UTF-8's, which readers drop at
#'   the start of a file, or UTF-16's, by which they read it as UTF-16). The error names the set and the field. An empty description is
#'   written as nothing between two TABs, and a set with neither a
#'   description nor genes as its name and two TABs; [read_gmt()] reads both
#'   back as an empty description.
#'
#'   The file is written beside `file` and renamed into place only once all
#'   of it is written: after an error, an interrupt or a full disk the file
#'   that was there before is left as it was, and nothing else is left
#'   behind. A file replaced keeps its permissions; through a symbolic link,
#'   the file the link names is replaced.
#'   A device or pipe (such as `/dev/stdout`) is written in place; a FIFO
#'   without a reader is waited for, and an interrupt or [setTimeLimit()]
#'   ends the wait. A folder that cannot be written to is named in the
#'   error, since the new file is made there. A symbolic link in a folder
#'   that anyone may write to and whose sticky bit is set (the system's
#'   temporary folder) is refused unless it belongs to the user or to the
#'   folder's owner, as the system refuses to follow it: another user could
#'   point it at any file. When R is ended by SIGTERM or SIGHUP during the
#'   write, the new file is removed; one left by a process killed otherwise
#'   (SIGKILL) is removed by the next write of the same file (on Windows,
#'   neither).
#' @examples
#' sets <- list(
#'   list(name = "UP", description = "genes up", genes = c("TP53", "MYC")),
#'   list(name = "DOWN", description = "genes down", genes = "EGFR")
#' )
#' out <- tempfile(fileext = ".gmt")
#' write_gmt(sets, out)
#' readLines(out)
#'
#' # A file read and written back holds the same sets.
#' shipped <- read_gmt(system.file("extdata", "example.gmt", package = "norvelIO"))
#' write_gmt(shipped, out)
#' identical(read_gmt(out), shipped)
#'
#' # A named list of genes (no descriptions), or a (set, gene) table.
#' write_gmt(list(UP = c("TP53", "MYC"), DOWN = "EGFR"), out)
#' read_gmt(out, as = "list")
#' write_gmt(data.frame(set = c("A", "A", "B"), gene = c("x", "y", "z")), out)
#' read_gmt(out, as = "long")
#' unlink(out)
#' @export
write_gmt <- function(gmt, file) {
  gmt <- gs_for_writing(gmt, "gmt")
  if (!is.null(gmt) && !is.list(gmt)) {
    stop_argument("'gmt' must be a list of gene sets")
  }
  path <- check_output(file)
  problem <- .Call(c_gmt_check, gmt)
  if (!is.null(problem)) stop_argument(problem)
  call_routine(.Call(c_write_gmt, gmt, path), path, writing = TRUE)
  invisible(file)
}
