# Row and column metadata of GCT 1.3 and GCTX files, typed the same way for
# both: each field becomes one column of a data frame.

# Types one field of text by the GCT reader's own rule: numbers only when
# no value's text says more than its number (007, +5, 1.5e3 with two
# digits before the point and 2310009E13 stay text); integer when every
# value is a whole number written as R writes it, within R's integer
# range; otherwise character. Missing values (NA, "NA", "na" and "") become
# NA of the column's type and never decide it; a field with no value at
# all stays character.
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

# The types a caller may name for metadata fields.
meta_type_names <- c("character", "integer", "double")

# `meta_types`: NULL, one type for every field, or types by field name.
check_meta_types <- function(meta_types) {
  if (is.null(meta_types)) return(NULL)
  ok <- is.character(meta_types) && length(meta_types) > 0L && !anyNA(meta_types) &&
    all(meta_types %in% meta_type_names)
  named <- !is.null(names(meta_types))
  if (ok && named) ok <- !anyNA(names(meta_types)) && all(nzchar(names(meta_types)))
  if (ok && !named) ok <- length(meta_types) == 1L
  if (!ok) {
    stop_argument(paste("'meta_types' must be \"character\", \"integer\" or \"double\": one",
                        "value for every field, or a vector named by field"))
  }
  meta_types
}

# The type `meta_types` names for a field, or NULL.
meta_type_of <- function(meta_types, name) {
  if (is.null(meta_types)) return(NULL)
  if (is.null(names(meta_types))) return(meta_types[[1]])
  if (name %in% names(meta_types)) meta_types[[match(name, names(meta_types))]]
}

# One metadata field as the caller asks (`meta_types`), or else as the
# file gives it: text typed by meta_column(), numbers kept.  `default` is
# the type when the caller names none (NULL: the file's).  A field asked to
# be text has its missing spellings as NA and numbers as their text; one
# asked to be numbers reads each text as a matrix cell reads it, and what is
# not of the type asked for is NA, counted in one warning.
type_meta_field <- function(v, name, meta_types, default = NULL) {
  want <- meta_type_of(meta_types, name)
  if (is.null(want)) want <- default
  if (is.factor(v)) v <- as.character(v)
  if (is.null(want)) return(if (is.character(v)) meta_column(v) else v)
  res <- .Call(c_meta_typed, v, want)
  bad <- res[[2L]]
  if (bad > 0) {
    first <- v[[res[[3L]]]]
    warn_norvelio("metadata field '%s': %d value%s not %s and read as NA; the first: '%s'",
                  name, bad, if (bad == 1) " is" else "s are",
                  if (want == "integer") "a whole number within R's integer range" else "a number",
                  if (is.character(v)) first else format(first, digits = 17))
  }
  res[[1L]]
}

# Types every field of a metadata frame as `meta_types` asks; fields it
# does not name are typed by meta_column() (the frame holds text).
type_meta_frame <- function(df, meta_types) {
  if (is.null(df)) return(df)
  cols <- lapply(seq_along(df), function(k) type_meta_field(df[[k]], names(df)[k], meta_types))
  meta_frame(cols, names(df), attr(df, "row.names"))
}

# What the reading routine is asked for the metadata: none, typed, or as
# text when the caller names types (so that a field asked to be text keeps
# every character of the file).
meta_request <- function(meta, meta_types) {
  if (!meta) "none" else if (is.null(meta_types)) "typed" else "text"
}

# The metadata attributes of a matrix read as text, typed as asked.
type_meta_attributes <- function(m, meta_types) {
  for (a in c("rdesc", "cdesc")) {
    df <- attr(m, a, exact = TRUE)
    if (!is.null(df)) attr(m, a) <- type_meta_frame(df, meta_types)
  }
  m
}
