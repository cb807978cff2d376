#' Read a GMT gene-set file
#'
#' Reads a GMT file, one gene set per line: the set's name, its description
#' and its genes, separated by TAB characters.
#'
#' Runs of TABs count as one separator and TABs at the start or end of a line
#' are ignored, so a line never yields an empty field. A line with fewer than
#' two fields (an empty line, a line of TABs, a name alone) is skipped. Lines
#' may end with a newline or with a carriage return and newline; the last line
#' needs no line end. There are no comment lines: a line beginning with `#` is
#' a set like any other. Texts are returned as the bytes the file holds.
#'
#' @param file Path of the GMT file; `~` is expanded and `"-"` reads the
#'   standard input.
#' @return A list with one element per set, in file order, named by the set
#'   names (which need not be unique). Each element is a list with the
#'   components `name` and `description` (character strings) and `genes` (a
#'   character vector, empty for a set without genes).
#' @seealso [write_gmt()] writes such a list.
#' @examples
#' sets <- read_gmt(system.file("extdata", "example.gmt", package = "norvelIO"))
#' names(sets)
#' sets[["APOPTOSIS"]]$genes
#' @export
read_gmt <- function(file) {
  .Call(c_read_gmt, check_path(file))
}
