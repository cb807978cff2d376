#' Write gene sets to a GMT file
#'
#' Writes one line per gene set: the set's name, its description and its
#' genes, separated by TAB characters. Texts are written as the bytes R
#' holds for them, without conversion of encoding.
#'
#' @param gmt A list of gene sets. Each element is a list whose first three
#'   components are the name, the description (the first element of each is
#'   used, converted to text as R prints it) and a character vector of genes
#'   (`NULL` or an empty vector for a set without genes). Further components
#'   and component names are ignored. The result of [read_gmt()] has this
#'   shape.
#' @param file Path of the file to create or overwrite; `~` is expanded.
#' @return `file`, invisibly.
#' @details A name, description or gene that contains a TAB or a newline
#'   cannot be represented in a GMT file and is refused with an error; the
#'   lines of the sets before it stay in the file. An element with fewer than
#'   three components is refused in the same way.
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
    stop("'gmt' must be a list of gene sets", call. = FALSE)
  }
  path <- check_path(file)
  .Call(c_write_gmt, gmt, path)
  invisible(file)
}
