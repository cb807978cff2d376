#' Read a GCT expression matrix
#'
#' Reads a GCT file (version 1.2 or 1.3), from a file or from text in
#' memory, into a double matrix with the feature (row) and sample (column)
#' ids as dimnames.
#'
#' GCT 1.2: lines beginning with `#` are comments; the first other line
#' declares the numbers of features and samples, the second is
#' `Name<TAB>Description<TAB>` followed by the sample names, and each further
#' line holds a feature name, its description and its values. GCT 1.3 is
#' recognised by its first line `#1.3`: its second line holds four counts
#' (rows, columns, row-metadata fields, column-metadata fields), its third
#' `id`, the row-metadata field names and the column ids, then come one line
#' per column-metadata field and one line per row (id, row metadata,
#' values).
#'
#' A value is a number only when the whole field is one (white space around
#' it aside): a decimal such as `1.5`, `-2e-3` or `.5`, or `Inf`, `-inf`,
#' `NaN`; it is read exactly (to the last bit). An empty value and `NA`,
#' `na` or `Na` are missing. Any other value (such as `#N/A`, `NULL`, `-`,
#' `1.5abc`, `1,5` or `0x1A`) reads as `NA`, and the read ends with one
#' warning saying how many there were and where the first was. A row with
#' fewer values than the declared samples (the last row of a file cut
#' short) has `NA` in the cells it does not reach, and the read ends with
#' one warning saying how many such rows there were and where the first
#' was. The number of data lines must match the declared number of
#' features, and the number of sample names the declared number of samples.
#'
#' Input may be compressed (gzip, bzip2, xz or zstd, recognised by content;
#' a file named as compressed that is cut short or damaged is an error); a
#' UTF-8 byte-order mark is ignored, UTF-16 text with its byte-order mark
#' reads as its UTF-8, NUL bytes are dropped (one warning says how many and
#' where the first was), and a file whose lines end with a lone carriage
#' return (classic Mac) reads as its lines.
#'
#' @param file The GCT file: its path (`~` is expanded, `"-"` reads the
#'   standard input), a URL, a connection, a raw vector or text in memory
#'   (see [reading-inputs]). Give either `file` or `text`.
#' @param text The GCT content as a character vector (lines, or one string
#'   with newlines).
#' @param keep.desc For GCT 1.2: keep the feature descriptions as the
#'   attribute `desc` of the result.
#' @param rows,cols Rows and columns to read, by id or by (positive)
#'   position; `NULL` for all. The result is `identical()` to the whole read
#'   subset with `[rows, cols, drop = FALSE]`, its metadata subset the same
#'   way, but values outside the selection are never stored. An id names the
#'   first row or column that carries it; unknown ids are an error.
#' @param meta For GCT 1.3: keep the row and column metadata as the
#'   attributes `rdesc` and `cdesc`.
#' @param progress Show a progress bar on long reads in interactive
#'   sessions (the default follows the option `norvelIO.progress`).
#' @param meta_types For GCT 1.3: the types of metadata fields, where the
#'   file's text should not decide them: `"character"`, `"integer"` or
#'   `"double"`, either one value for every field or a vector named by field
#'   (`c(pert_id = "character", dose = "double")`); fields it does not name
#'   are typed by the rule below. Text asked to be numbers reads as a
#'   matrix value does (`"007"` as 7, `"-inf"` as `-Inf`); a value that is
#'   not one is `NA`, counted in one warning per field (class
#'   `norvelIO_warning`).
#' @return A double matrix. For GCT 1.3 with `meta = TRUE`, the attributes
#'   `rdesc` and `cdesc` are data frames with one row per matrix row or
#'   column (its id as row name, made unique if repeated) and one column per
#'   metadata field in file order. A field is numbers only when no value's
#'   text says more than its number, so that nothing of the text is lost:
#'   integer where every value is a whole number written without a leading
#'   zero or `+` sign (`7`, `-12`; `007` is text) within R's integer range,
#'   double where every value is such a whole part with an optional fraction
#'   and exponent (`0.5`, `10.0`, `1e-05`; an exponent needs one digit 1-9
#'   before the point, so that names such as `2310009E13` stay text) or is
#'   `Inf`, `-Inf` or `NaN`, character otherwise (`NA`, `na` and empty
#'   values are missing). [read_gctx()] types its text fields by the same
#'   rule.
#' @seealso [read_gct_chunked()] for files larger than memory,
#'   [write_gct()] to write a matrix.
#' @examples
#' f <- system.file("extdata", "example.gct", package = "norvelIO")
#' m <- read_gct(f)
#' dim(m)
#' read_gct(f, rows = 1:2, cols = 1)
#' read_gct(text = c("#1.2", "1\t2", "Name\tDescription\ta\tb", "g\td\t1.5\tNA"))
#' @export
read_gct <- function(file, text = NULL, keep.desc = FALSE, rows = NULL, cols = NULL,
                     meta = TRUE, progress = default_progress(), meta_types = NULL) {
  source <- gct_source(if (missing(file)) NULL else file, text)
  check_flag(keep.desc, "keep.desc")
  check_flag(meta, "meta")
  meta_types <- check_meta_types(meta_types)
  rows <- check_selection(rows, "rows")
  cols <- check_selection(cols, "cols")
  request <- list(file = source$file, text = source$text, keep_desc = keep.desc, rows = rows,
                  cols = cols, meta = meta_request(meta, meta_types))
  piece <- with_progress(progress, gct_call(request, input_name(source$file)))
  if (!is.null(meta_types)) piece$matrix <- type_meta_attributes(piece$matrix, meta_types)
  in_order(piece, rows, cols)
}

#' Read a GCT file in blocks of rows
#'
#' Reads a GCT file (1.2 or 1.3, plain or compressed) a block of rows at a
#' time and hands each block to `callback`, so that a file larger than memory
#' can be processed: memory is bounded by the block.
#'
#' @inheritParams read_gct
#' @param callback A function of one argument, called with each block in
#'   file order: a matrix as [read_gct()] returns it (with `desc`, or `rdesc`
#'   and `cdesc`, as asked), of up to `chunk_rows` rows. Metadata types are
#'   decided over the rows read so far.
#' @param chunk_rows The number of rows of a block.
#' @param cols Columns to read, by id or (positive) position; `NULL` for
#'   all.
#' @return `NULL`, invisibly.
#' @examples
#' f <- system.file("extdata", "example.gct", package = "norvelIO")
#' read_gct_chunked(f, function(block) print(dim(block)), chunk_rows = 2)
#' @export
read_gct_chunked <- function(file, callback, chunk_rows = 10000L, keep.desc = FALSE,
                             cols = NULL, meta = TRUE, progress = default_progress(),
                             meta_types = NULL) {
  check_function(callback, "callback")
  chunk_rows <- check_chunk_rows(chunk_rows, "chunk_rows")
  source <- gct_source(file, NULL)
  check_flag(keep.desc, "keep.desc")
  check_flag(meta, "meta")
  meta_types <- check_meta_types(meta_types)
  cols <- check_selection(cols, "cols")
  typed <- if (is.null(meta_types)) callback
           else function(block) callback(type_meta_attributes(block, meta_types))
  each <- user_code(function(piece) typed(in_order(piece, NULL, cols)))
  request <- list(file = source$file, keep_desc = keep.desc, cols = cols,
                  meta = meta_request(meta, meta_types), chunk_rows = as.integer(chunk_rows),
                  callback = each)
  with_progress(progress, gct_call(request, input_name(source$file)))
  invisible(NULL)
}

# Runs the reader's routine on a request; rows or columns asked for that
# the file does not have (which the routine returns in place of the
# matrix) are said as every reader says them.
gct_call <- function(request, file) {
  out <- call_routine(.Call(c_gct_read, request), file)
  if (!is.null(out$missing)) {
    selection_missing(out$missing, out$missing_arg,
                      if (out$missing_arg == "rows") "row" else "column", out$file_count)
  }
  out
}

gct_source <- function(file, text) {
  has_file <- !is.null(file)
  if (has_file == !is.null(text)) stop_argument("give exactly one of 'file' and 'text'")
  if (has_file) return(list(file = input_source(file, "file"), text = NULL))
  list(file = NULL, text = check_text(text, "text"))
}

# The matrix of a piece the routine returns, list(matrix, kept_rows,
# kept_cols): the selected rows and columns, which the routine keeps once
# each in file order (at the file positions kept_rows and kept_cols), in
# the order asked (repeats included), with their metadata.
in_order <- function(piece, rows, cols) {
  m <- piece$matrix
  if (is.null(rows) && is.null(cols)) return(m)
  ri <- if (is.null(rows)) NULL else if (is.character(rows)) match(rows, rownames(m)) else match(rows, piece$kept_rows)
  ci <- if (is.null(cols)) NULL else if (is.character(cols)) match(cols, colnames(m)) else match(cols, piece$kept_cols)
  out <- m[if (is.null(ri)) TRUE else ri, if (is.null(ci)) TRUE else ci, drop = FALSE]
  if (!is.null(desc <- attr(m, "desc"))) attr(out, "desc") <- if (is.null(ri)) desc else desc[ri]
  if (!is.null(rdesc <- attr(m, "rdesc"))) {
    attr(out, "rdesc") <- if (is.null(ri)) rdesc else rdesc[ri, , drop = FALSE]
    cdesc <- attr(m, "cdesc")
    attr(out, "cdesc") <- if (is.null(ci)) cdesc else cdesc[ci, , drop = FALSE]
  }
  out
}
