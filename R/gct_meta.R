# Row and column metadata of GCT 1.3 and GCTX files, typed the same way for
# both: each field becomes one column of a data frame.

# A number as metadata spells it: decimal digits with an optional sign,
# point and exponent, or one of R's spellings of the infinities and NaN.
# Hexadecimal and surrounding blanks are not numbers here: such values stay
# text, as written.
meta_number_re <- paste0("^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)?$",
                         "|^[+-]?(Inf|inf)$|^NaN$")

# Types one field: numeric when every value that is not missing reads as a
# number, integer when every such value is written as a whole number within
# R's integer range; otherwise character. Missing values (NA, "NA", "na"
# and "") become NA of the column's type and never decide it; a field with
# no value at all stays character.
meta_column <- function(v) {
  miss <- is.na(v) | v == "" | v == "NA" | v == "na"
  present <- v[!miss]
  # Most text fields fail on their first values: try those before
  # matching the whole field.
  head <- present[seq_len(min(length(present), 64L))]
  if (!length(present) ||
      !all(grepl(meta_number_re, head, perl = TRUE, useBytes = TRUE)) ||
      !all(grepl(meta_number_re, present, perl = TRUE, useBytes = TRUE))) {
    v[miss] <- NA_character_
    return(v)
  }
  x <- rep(NA_real_, length(v))
  x[!miss] <- as.numeric(present)
  if (!any(grepl("[^0-9+-]", present, perl = TRUE, useBytes = TRUE)) &&
      all(abs(x[!miss]) <= .Machine$integer.max)) {
    return(as.integer(x))
  }
  x
}

# Builds a metadata data frame from text fields: `fields` is a named list
# of character vectors, one per field in file order (names may repeat, as
# in files that name a field "id"), each as long as `ids`, which become the
# row names. Each field is typed by meta_column(). Ids that repeat in the
# file are made unique the way R's data frames make repeated row names
# unique, since a data frame cannot hold the same row name twice.
gct_meta_frame <- function(fields, ids) {
  n <- length(ids)
  if (!is.list(fields) || (length(fields) && is.null(names(fields)))) {
    stop("'fields' must be a named list of character vectors", call. = FALSE)
  }
  lens <- lengths(fields)
  if (any(lens != n)) {
    bad <- which(lens != n)[1L]
    stop(sprintf("metadata field '%s' has %d values for %d ids",
                 names(fields)[bad], lens[bad], n), call. = FALSE)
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
