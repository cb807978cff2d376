#' Write gene sets to a GMT file
#'
#' Writes one line per gene set: the set's name, its description and its
#' genes, separated by TAB characters. Texts are written as the bytes R
#' holds for them, without conversion of encoding.
#'
#' @param gmt A list of gene sets. Each element is a list whose first three
#'   components are the name, the description (each a single value, converted
#'   to text as R prints it) and a character vector of genes (`NULL` or an
#'   empty vector for a set without genes). Further components and component
#'   names are ignored. The result of [read_gmt()] has this shape.
#' @param file Path of the file to create or overwrite; `~` is expanded.
#' @return `file`, invisibly.
#' @details The list is checked before anything is written: an element that
#'   is not a list of at least three components, a name or description that
#'   is not a single value, genes that are not a character vector, and a
#'   name, description or gene that contains a TAB or a newline (which a GMT
#'   file cannot hold) are refused with an error naming the set and the
#'   field. An empty description is written as nothing between two TABs,
#'   which [read_gmt()] reads back as an empty description.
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
#' unlink(out)
#' @export
write_gmt <- function(gmt, file) {
  if (!is.null(gmt) && !is.list(gmt)) {
    stop_argument("'gmt' must be a list of gene sets")
  }
  path <- check_path(file)
  problem <- .Call(c_gmt_check, gmt)
  if (!is.null(problem)) stop_argument(problem)
  call_routine(.Call(c_write_gmt, gmt, path), path, writing = TRUE)
  invisible(file)
}
