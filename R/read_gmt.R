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
#' @param progress Show a progress bar on long reads in interactive
#'   sessions (the default follows the option `norvelIO.progress`).
#' @export
read_gmt <- function(file, progress = default_progress()) {
  path <- check_input(file)
  with_progress(progress, call_routine(.Call(c_read_gmt, path)))
}
