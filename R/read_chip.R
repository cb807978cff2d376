#' Read a CHIP probe annotation file
#'
#' Reads a CHIP file: a header line, then one line per probe set holding the
#' probe set identifier, the gene symbol and the gene title, each line with
#' as many TAB-separated fields as the header.
#'
#' Every TAB separates two fields, so adjacent TABs give an empty field;
#' fields are taken as they stand. Fields after the third are dropped. The
#' header's texts are not used, only its number of fields, which must be at
#' least 3. A data line with another number of fields, an empty line
#' included, is an error that names its line number. Lines may end with a
#' newline or with a carriage return and newline.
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
#' @param file The CHIP file: its path (`~` is expanded and `"-"` reads the
#'   standard input), a URL, a connection, a raw vector or text in memory
#'   (see [reading-inputs]).
#' @return A character matrix with one row per probe set and the columns
#'   `ProbeSetID`, `GeneSymbol` and `GeneTitle`; its row names are the probe
#'   set identifiers (not tested for uniqueness).
#' @examples
#' chip <- read_chip(system.file("extdata", "example.chip", package = "norvelIO"))
#' chip[, "GeneSymbol"]
#' @param progress Show a progress bar on long reads in interactive
#'   sessions (the default follows the option `norvelIO.progress`).
#' @export
read_chip <- function(file, progress = default_progress()) {
  source <- input_source(file)
  with_progress(progress, call_routine(.Call(c_read_chip, source), input_name(source)))
}
