#' Read an RNA-seq expression table
#'
#' Reads an expression table with one line per feature: its identifier, the
#' expression level (RPKM) and read count under multiple mapping, the same
#' under unique mapping, the multi-mapping proportion, the number of all
#' mapping reads, then any number of annotation fields, all separated by
#' single TABs.
#'
#' The first line is a header and is skipped unread. Every other line must
#' have at least 7 fields; an empty line is an error. Levels and the
#' proportion are read as decimal numbers and counts as integers, each only
#' when the whole field (white space around it aside) is a number: a count
#' holds the whole number the text means (`1e3` is 1000). An empty field and
#' `NA`, `na` or `Na` are missing; any other field (`#N/A`, `1.5abc`, a count
#' of `12.7` or one beyond R's integers) reads as `NA`, and the read ends
#' with one warning saying how many there were and where the first was.
#' Lines may carry different numbers of
#' annotations; the table has as many annotation columns as the line with the
#' most, and shorter lines have `NA` in the columns they do not reach (an
#' empty annotation field is an empty string, not `NA`).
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
#' @param file The table: its path (`~` is expanded and `"-"` reads the
#'   standard input), a URL, a connection, a raw vector or text in memory
#'   (see [reading-inputs]).
#' @return A data frame with one row per feature, row names the identifiers,
#'   and the columns `RPKM_MultiMap` (double), `ReadCount_MultiMap`
#'   (integer), `RPKM_UniqMap` (double), `ReadCount_UniqMap` (integer),
#'   `MultiProp` (double), `AllMappingReads` (integer), then `Annotation1`,
#'   `Annotation2`, ... (character).
#' @examples
#' tab <- read_varnex_exprs(system.file("extdata", "example_varnex.txt",
#'                                      package = "norvelIO"))
#' tab[, c("RPKM_UniqMap", "ReadCount_UniqMap", "Annotation1")]
#' @param progress Show a progress bar on long reads in interactive
#'   sessions (the default follows the option `norvelIO.progress`).
#' @export
read_varnex_exprs <- function(file, progress = default_progress()) {
  source <- input_source(file)
  with_progress(progress, call_routine(.Call(c_read_varnex_exprs, source), input_name(source)))
}
