# Row and column metadata of GCT 1.3 and GCTX files, typed the same way for
# both: each field becomes one column of a data frame.

# Types one field of text: numeric when every value that is not missing
# reads as a number (decimal digits with an optional sign, point and
# exponent, or Inf, -Inf, NaN; hexadecimal and surrounding blanks stay
# text), integer when every such value is written as a whole number within
# R's integer range; otherwise character. Missing values (NA, "NA", "na"
# and "") become NA of the column's type and never decide it; a field with
# no value at all stays character. The rule is the GCT reader's own.
meta_column <- function(v) .Call(c_meta_column, v)

# Builds a metadata data frame from text fields: `fields` is a named list
# of character vectors, one per field in file order (names may repeat, as
# in files that name a field "id"), each as long as `ids`, which become the
# row names. Each field is typed by meta_column(). Ids that repeat in the
# file are made unique the way R's data frames make repeated row names
# unique, since a data frame cannot hold the same row name twice.
gct_meta_frame <- function(fields, ids) {
  n <- length(ids)
  if (!is.list(fields) || (length(fields) && is.null(names(fields)))) {
    stop_argument("'fields' must be a named list of character vectors")
  }
  lens <- lengths(fields)
  if (any(lens != n)) {
    bad <- which(lens != n)[1L]
    stop_argument(sprintf("metadata field '%s' has %d values for %d ids",
                 names(fields)[bad], lens[bad], n))
  }
  cols <- lapply(fields, function(v) meta_column(as.character(v)))
  meta_frame(cols, names(fields), as.character(ids))
}

# A data frame of typed columns (kept as they are), with `ids` as row
# names; the same object data.frame(..., check.names = FALSE,
# stringsAsFactors = FALSE) gives, without its checks and copies.
meta_frame <- function(cols, field_names, ids) {
  names(cols) <- if (is.null(field_names)) character(length(cols)) else field_names
  if (anyDuplicated(ids)) ids <- make.unique(ids)
  rn <- if (length(ids)) ids else integer()
  structure(cols, class = "data.frame", row.names = rn)
}
