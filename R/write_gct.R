#' Write an expression matrix to a GCT file
#'
#' Writes a numeric matrix as a GCT file of version 1.2 or 1.3, keeping every
#' value exactly: each double is written as the shortest decimal text that
#' reads back to the same bits, so that [read_gct()] gives back the same
#' matrix.
#'
#' Version `"1.2"` writes the lines `#1.2`, the numbers of rows and columns,
#' `Name`, `Description` and the column ids, then one line per row: its id,
#' its description and its values. The descriptions are the attribute
#' `"desc"` of `x` (as [read_gct()] returns it with `keep.desc = TRUE`) or,
#' without it, the row ids; a missing description is written as `NA`.
#'
#' Version `"1.3"` writes the lines `#1.3`, the numbers of rows, columns,
#' row-metadata fields and column-metadata fields, then `id`, the names of
#' the row-metadata fields and the column ids; then one line per
#' column-metadata field (its name, `na` where the row-metadata fields stand,
#' its value for each column) and one line per row (its id, its row-metadata
#' values, its values). The metadata are the attributes `"rdesc"` and
#' `"cdesc"` of `x`: data frames with one row per matrix row (column) and one
#' column per field, written in their order and under their names (repeated
#' names and a field named `id` included). Either may be absent. Their rows
#' are matched to the matrix by position; when a data frame has row names of
#' its own (not the automatic 1, 2, ...) and the ids of `x` are unique, its
#' row names must be those ids, in order. Character and numeric fields are
#' written as they are (doubles as exactly as the values; a double field whose
#' values are all whole numbers as `3.0`, so that it reads back as double
#' rather than integer), factors as their labels, other columns as
#' [as.character()] gives them. Missing metadata are written as `NA`; a
#' reader cannot tell them from the texts `"NA"`, `"na"` or `""`.
#'
#' Values: `NA` is written as `NA`, other NaNs as `NaN`, the infinities as
#' `Inf` and `-Inf`, negative zero as `-0`; an integer matrix is written as
#' its numbers. Texts are written as the bytes R holds for them, without
#' conversion of encoding.
#'
#' Every row and column needs an id: a matrix without row or column names is
#' refused (set them with `rownames(x) <-` and `colnames(x) <-`). An id,
#' description, metadata field name or metadata value that contains a TAB or
#' a line end (LF or CR), an id that is `NA`, and a row id (or, in version 1.3, a
#' column-metadata field name) that begins with `#`, which readers take for a
#' comment line, cannot be written faithfully: they are refused with an error
#' that names the row or column, before anything is written.
#'
#' @param x A double or integer matrix with row and column names (the ids),
#'   optionally with the attributes `"desc"` (version 1.2) or `"rdesc"` and
#'   `"cdesc"` (version 1.3) described below. The result of [read_gct()] has
#'   this shape. A `SummarizedExperiment` is written as its first assay, its
#'   `rowData` and `colData` as the metadata (and a text field `Description`
#'   or `desc` of its `rowData` as the descriptions of version 1.2).
#' @param file Path of the file to create or replace; `~` is expanded. A name
#'   ending in `.gz`, `.bz2`, `.xz` or `.zst` writes a file compressed with
#'   gzip, bzip2, xz or zstd, which [read_gct()] reads back as it is. The
#'   file is written beside `file` and renamed into place only once all of
#'   it is written: after an error, an interrupt or a full disk the file that
#'   was there before is left as it was, and nothing else is left behind. A
#'   file replaced keeps its permissions; through a symbolic link, the file
#'   the link names is replaced. `"-"` writes the standard output (where
#'   `Rscript` prints), and no file of that name is made.
#'   A device or pipe is written in place; a FIFO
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
#' @param version The GCT version to write: `"1.2"` (the default) or `"1.3"`.
#' @return `file`, invisibly.
#' @examples
#' m <- matrix(c(1.5, NA, -0.25, 1e-300, 3, 0.1), 2, 3,
#'             dimnames = list(c("TP53", "MYC"), c("s1", "s2", "s3")))
#' out <- tempfile(fileext = ".gct")
#' write_gct(m, out)
#' readLines(out)
#' identical(read_gct(out), m)
#'
#' attr(m, "rdesc") <- data.frame(symbol = c("TP53", "MYC"), chr = c(17L, 8L),
#'                                row.names = rownames(m))
#' attr(m, "cdesc") <- data.frame(dose = c(0, 0.5, 10),
#'                                row.names = colnames(m))
#' write_gct(m, out, version = "1.3")
#' readLines(out)
#' @export
write_gct <- function(x, file, version = c("1.2", "1.3")) {
  if (inherits(x, "SummarizedExperiment")) x <- se_to_matrix(x)
  if (!is.matrix(x)) stop_argument("'x' must be a matrix")
  if (!is.double(x) && !is.integer(x) || is.factor(x)) {
    stop_argument(sprintf("'x' must be a numeric (double or integer) matrix, not of type '%s'",
                 typeof(x)))
  }
  version <- check_choice(version, c("1.2", "1.3"), "version")
  if (is.null(rownames(x)) && nrow(x) > 0L) {
    stop_argument("'x' has no row names: every row needs an id (set rownames(x))")
  }
  if (is.null(colnames(x)) && ncol(x) > 0L) {
    stop_argument("'x' has no column names: every column needs an id (set colnames(x))")
  }
  path <- check_output(file)
  desc <- NULL
  rdesc <- NULL
  cdesc <- NULL
  if (version == "1.2") {
    desc <- attr(x, "desc", exact = TRUE)
    if (!is.null(desc)) {
      if (is.factor(desc)) desc <- as.character(desc)
      if (!is.character(desc) || length(desc) != nrow(x)) {
        stop_argument(sprintf(paste("the attribute 'desc' of 'x' must be a character vector of one",
                           "description per row (%d), not %s of length %d"),
                     nrow(x), typeof(desc), length(desc)))
      }
      desc <- as.vector(desc)
    }
  } else {
    rdesc <- metadata_fields(attr(x, "rdesc", exact = TRUE), rownames(x), "rdesc", "row")
    cdesc <- metadata_fields(attr(x, "cdesc", exact = TRUE), colnames(x), "cdesc", "column")
  }
  call_routine(.Call(c_write_gct, x, path, version, desc, rdesc, cdesc), path, writing = TRUE)
  invisible(file)
}

# The fields of a metadata data frame as a named list of character, integer
# or double vectors, one value per matrix row (or column).
metadata_fields <- function(df, ids, arg, side) {
  if (is.null(df)) return(NULL)
  n <- length(ids)
  if (!is.data.frame(df) || nrow(df) != n) {
    stop_argument(sprintf("the attribute '%s' of 'x' must be a data frame with one row per %s (%d)%s",
                 arg, side, n,
                 if (is.data.frame(df)) sprintf(", not %d", nrow(df)) else ""))
  }
  check_metadata_row_names(df, ids, arg, side)
  fields <- lapply(seq_along(df), function(k) {
    v <- df[[k]]
    if (!is.atomic(v) || !is.null(dim(v))) {
      stop_argument(sprintf("field %d ('%s') of '%s' must be a vector, not %s", k, names(df)[k], arg,
                   class(v)[1L]))
    }
    if ((is.double(v) || is.integer(v) || is.character(v)) && is.null(oldClass(v))) {
      if (is.double(v) && reads_as_integer(v)) whole_doubles_text(v) else as.vector(v)
    } else {
      as.character(v)
    }
  })
  names(fields) <- names(df)
  fields
}

# TRUE when a double field's shortest texts would all be whole numbers
# within R's integer range, which a reader types as integer: such a field
# is written with a point ("3.0") so that it reads back as double.
reads_as_integer <- function(v) {
  v <- v[!is.na(v) | is.nan(v)]
  length(v) > 0L && all(is.finite(v) & v == trunc(v) & abs(v) <= .Machine$integer.max)
}

whole_doubles_text <- function(v) {
  out <- sprintf("%.1f", v)
  out[is.na(v)] <- NA_character_
  out
}
