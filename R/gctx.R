# GCTX: the HDF5 form of GCT 1.3.  The values are the 2-d dataset
# /0/DATA/0/matrix, stored with the column as the slow dimension (HDF5 dims
# columns x rows), so R's reading order gives rows x columns and one
# column's values are contiguous.  The ids are /0/META/ROW/id and
# /0/META/COL/id, and every other dataset beside an id is one metadata
# field.  The HDF5 work goes through rhdf5; lazy matrices through HDF5Array.

gctx_matrix <- "/0/DATA/0/matrix"
gctx_meta_group <- c(row = "/0/META/ROW", col = "/0/META/COL")

# What a file that is not HDF5 begins with, for the error that refuses it.
describe_file_start <- function(path) {
  size <- file.size(path)
  if (is.na(size) || size == 0) return("an empty file")
  con <- file(path, "rb")
  on.exit(close(con))
  b <- readBin(con, "raw", 64L)
  if (identical(compression_of(b), "gzip")) {
    return("gzip-compressed data")
  }
  v <- as.integer(b)
  if (all(v >= 32L & v < 127L | v %in% c(9L, 10L, 13L))) {
    line <- strsplit(rawToChar(b), "[\r\n]")[[1]][1]
    return(sprintf("text beginning \"%s\"", substr(line, 1L, 32L)))
  }
  sprintf("binary data beginning %s", paste(format(b[seq_len(min(8L, length(b)))]),
                                            collapse = " "))
}

# Opens a GCTX file for reading; errors name the file and say what it holds.
gctx_open <- function(file, what = "reading GCTX") {
  need_package("rhdf5", what)
  path <- check_input(file, "file")
  if (!isTRUE(rhdf5::H5Fis_hdf5(path, showWarnings = FALSE))) {
    stop_format("'%s' is not a GCTX file: expected an HDF5 file, found %s",
                 file, describe_file_start(path))
  }
  hdf5_errors(h5_open(rhdf5::H5Fopen(path, flags = "H5F_ACC_RDONLY")), function(e) {
    stop_format("cannot open '%s' as HDF5: %s", file, conditionMessage(e))
  })
}

# rhdf5's functions that open or create an object say "HDF5: unable to
# open ..." and give FALSE when they fail: an error here instead, which the
# caller words in the file's terms.
h5_open <- function(expr) {
  id <- suppressMessages(expr)
  if (!inherits(id, "H5IdComponent")) stop_format("HDF5 could not open or create it")
  id
}

# Closes an open file and whatever of it is still open.  Every object is
# closed where it was opened, but an interrupt can come between an open and
# the on.exit that closes it; an object left open keeps the file open in
# HDF5, and a later create of the same path then fails.  Only objects of
# this file are closed: other files open in the session are not ours.  The
# closing is held from interrupts and time limits: cut short, it would leave
# the file open itself.
gctx_close <- function(fid) suspendInterrupts({
  name <- tryCatch(rhdf5::H5Fget_name(fid), error = function(e) NULL)
  if (!is.null(name)) {
    for (h in rhdf5::h5validObjects()) {
      if (identical(h@ID, fid@ID)) next
      type <- tryCatch(rhdf5::H5Iget_type(h), error = function(e) "")
      closer <- switch(type, H5I_DATASET = rhdf5::H5Dclose, H5I_GROUP = rhdf5::H5Gclose,
                       H5I_ATTR = rhdf5::H5Aclose, NULL)
      if (is.null(closer)) next
      same <- tryCatch(identical(rhdf5::H5Fget_name(h), name), error = function(e) FALSE)
      if (same) try(closer(h), silent = TRUE)
    }
  }
  rhdf5::H5Fclose(fid)
})

# The ids of the HDF5 objects open in the session.
h5_ids <- function() vapply(rhdf5::h5validObjects(), function(h) h@ID, "")

# Whether the function whose on.exit calls this is ending by an error, an
# interrupt or a time limit rather than by returning.
ending_by_failure <- function() {
  sentinel <- new.env()
  identical(returnValue(sentinel), sentinel)
}

# Closes every HDF5 object of the session opened since the ids `before`.
h5_close_since <- function(before) {
  for (h in rhdf5::h5validObjects()) {
    if (h@ID %in% before) next
    type <- tryCatch(rhdf5::H5Iget_type(h), error = function(e) "")
    closer <- switch(type, H5I_FILE = rhdf5::H5Fclose, H5I_GENPROP_LST = rhdf5::H5Pclose,
                     H5I_DATASET = rhdf5::H5Dclose, H5I_GROUP = rhdf5::H5Gclose,
                     H5I_ATTR = rhdf5::H5Aclose, H5I_DATASPACE = rhdf5::H5Sclose, NULL)
    if (!is.null(closer)) try(closer(h), silent = TRUE)
  }
}

# Runs expr; an HDF5 error from it becomes an error naming the file and the
# object being read.
gctx_try <- function(expr, file, path) {
  hdf5_errors(expr, function(e) {
    why <- conditionMessage(e)
    # rhdf5's word for an object HDF5 did not open.
    if (startsWith(why, "Error in h5checktype()")) why <- "HDF5 cannot open it (a damaged file?)"
    stop_format("'%s': cannot read %s: %s", file, path, why)
  })
}

# Runs expr; an error of HDF5 from it goes to `handler`, and any other
# passes as it is.  A time limit or an interrupt inside rhdf5 can be
# followed by an error of rhdf5's own cleanup (an id not valid), which R
# then raises in its place: the time limit or the interrupt, seen as it was
# signalled, is raised again instead.
hdf5_errors <- function(expr, handler) {
  stopped <- NULL
  tryCatch(withCallingHandlers(expr, error = function(e) {
    if (is.null(stopped) && is_time_limit(e)) stopped <<- e
  }, interrupt = function(i) if (is.null(stopped)) stopped <<- i), error = function(e) {
    if (inherits(stopped, "interrupt")) {
      # As R ends an interrupt: its handlers, then back to the top level.
      signalCondition(stopped)
      invokeRestart("abort")
    }
    if (!is.null(stopped)) stop(stopped)
    # A time limit that R's method dispatch reports inside its own words.
    if (is_time_limit(e)) stop(simpleError(time_limit_text(e)))
    if (!from_hdf5(e)) stop(e)
    handler(e)
  })
}

# Whether an error is HDF5's (or one of this package's own, worded in the
# file's terms by the caller), rather than a time limit or the caller's own
# error of a class of its own (from the seed of a DelayedArray), which pass
# as they are.
from_hdf5 <- function(e) {
  if (is_time_limit(e)) return(FALSE)
  inherits(e, "norvelIO_error") || identical(class(e), c("simpleError", "error", "condition"))
}

# What stands at `path` (absolute) in an open file, reached link by link
# without following anything but hard links, so that nothing outside the
# file (an external link) or outside the layout (a soft link) is read:
# "dataset", "group", "none", "link" (a link that is not a hard link),
# "other" or "unreadable" (a damaged file).
gctx_kind <- function(fid, path) {
  hdf5_errors({
    parts <- strsplit(sub("^/", "", path), "/", fixed = TRUE)[[1]]
    at <- ""
    for (p in parts) {
      at <- paste0(at, "/", p)
      if (!rhdf5::H5Lexists(fid, at)) return("none")
      if (!identical(rhdf5::H5Lget_info(fid, at)$type, "H5L_TYPE_HARD")) return("link")
    }
    oid <- h5_open(rhdf5::H5Oopen(fid, path))
    on.exit(rhdf5::H5Oclose(oid))
    switch(rhdf5::H5Iget_type(oid), H5I_DATASET = "dataset", H5I_GROUP = "group", "other")
  }, function(e) "unreadable")
}

gctx_describe_kind <- function(kind) {
  switch(kind, none = "nothing", group = "a group", link = "a link to another place",
         unreadable = "an object HDF5 cannot read (a damaged file?)", "another kind of object")
}

# Filters whose output is at least 1/1100 of their input: deflate (at most
# about 1032:1), shuffle, Fletcher-32, szip, n-bit and scale-offset.
gctx_bounded_filters <- 1:6

# The shape of the dataset at `path`, checked against what the file can
# hold: its rank, dimensions (R's order), the bytes of one element in the
# file, and the class of its values ("double", "integer", "character" or
# another R type), read from its first element.  A dataset declaring more
# data than its storage can give (an unfiltered dataset holds every byte it
# declares; a compressed one at least 1/1100 of them) is refused before any
# of it is read, so a false size costs nothing.
gctx_dataset <- function(fid, path, file, n_values = NULL, what = NULL) {
  gctx_try({
    did <- h5_open(rhdf5::H5Dopen(fid, path))
    on.exit(rhdf5::H5Dclose(did))
    # Each opened with interrupts held until its closing is registered.
    sid <- NULL
    on.exit(if (!is.null(sid)) rhdf5::H5Sclose(sid), add = TRUE)
    suspendInterrupts(sid <- rhdf5::H5Dget_space(did))
    extent <- rhdf5::H5Sget_simple_extent_dims(sid)
    size <- rhdf5::H5Tget_size(rhdf5::H5Dget_type(did))
    dcpl <- NULL
    on.exit(if (!is.null(dcpl)) rhdf5::H5Pclose(dcpl), add = TRUE)
    suspendInterrupts(dcpl <- rhdf5::H5Dget_create_plist(did))
    nf <- rhdf5::H5Pget_nfilters(dcpl)
    filters <- vapply(seq_len(nf), function(k) as.integer(rhdf5::H5Pget_filter(dcpl, k)[[1]]), 0L)
    stored <- as.double(rhdf5::H5Dget_storage_size(did))
  }, file, path)
  dims <- if (extent$rank > 0L) as.double(extent$size) else numeric()
  # A vector of a known length is checked against it first.
  if (!is.null(n_values)) {
    len <- gctx_vector_length(list(rank = extent$rank, dim = dims))
    if (is.na(len) || len != n_values) {
      stop_format("'%s' is not a GCTX file: expected %s, found %s", file, what,
                   if (is.na(len)) sprintf("a %d-dimensional dataset", extent$rank)
                   else format(len, scientific = FALSE))
    }
  }
  declared <- prod(dims) * size
  ratio <- if (!length(filters)) 1 else if (all(filters %in% gctx_bounded_filters)) 1100 else 2^20
  if (declared > 0 && declared > stored * ratio) {
    stop_format("'%s' is damaged: %s declares %s values (%.0f bytes) but the file stores %.0f bytes of them",
                 file, path, paste(format(dims, scientific = FALSE, trim = TRUE), collapse = " x "),
                 declared, stored)
  }
  class <- NA_character_
  if (length(dims) && all(dims > 0)) {
    first <- gctx_try(suppressMessages(rhdf5::h5read(fid, path, index = as.list(rep(1, length(dims))),
                                                     bit64conversion = "double")), file, path)
    class <- if (is.factor(first)) "character" else typeof(first)
  }
  list(rank = extent$rank, dim = dims, class = class)
}

# The layout of an open GCTX file: the matrix's dimensions and class, the
# ids of both dimensions (padding trimmed) and the names of the metadata
# fields.  Only the objects the layout names are reached, each checked
# before use; anything else is an error saying what was expected and what
# was found there.
gctx_layout <- function(fid, file) {
  not_gctx <- function(expected, path, found) {
    stop_format("'%s' is not a GCTX file: expected %s at %s, found %s",
                 file, expected, path, found)
  }
  expect_dataset <- function(path, expected, ...) {
    kind <- gctx_kind(fid, path)
    if (kind != "dataset") not_gctx(expected, path, gctx_describe_kind(kind))
    gctx_dataset(fid, path, file, ...)
  }
  m <- expect_dataset(gctx_matrix, "the matrix dataset")
  if (m$rank != 2L || !(is.na(m$class) || m$class %in% c("double", "integer"))) {
    not_gctx("a 2-dimensional numeric dataset", gctx_matrix,
             sprintf("a %d-dimensional dataset of %s", m$rank,
                     if (is.na(m$class)) "no values" else m$class))
  }
  dims <- m$dim
  lay <- list(file = file, dim = dims, class = if (identical(m$class, "integer")) "INTEGER" else "FLOAT")
  for (d in c("row", "col")) {
    group <- gctx_meta_group[[d]]
    id_path <- paste0(group, "/id")
    noun <- if (d == "row") "row" else "column"
    n <- dims[if (d == "row") 1L else 2L]
    expect_dataset(id_path, sprintf("the %s ids", noun), n_values = n,
                   what = sprintf("%.0f %s ids at %s (the matrix has %.0f %ss)", n, noun, id_path,
                                  n, noun))
    lay[[paste0(d, "_ids")]] <- gctx_ids(gctx_read_vector(fid, id_path, file))
    lay[[paste0(d, "_fields")]] <- gctx_field_order(fid, group, file)
  }
  lay
}

# The number of values of a 1-d dataset (or a 2-d one of a single row or
# column, as some writers store vectors); NA for any other shape.
gctx_vector_length <- function(info) {
  if (info$rank == 1L) return(info$dim)
  if (info$rank == 2L && min(info$dim) <= 1) return(prod(info$dim))
  NA_real_
}

# Ids stored as numbers are given as the text of the number.
gctx_ids <- function(ids) {
  if (is.character(ids)) return(ids)
  if (is.double(ids) && all(ids == trunc(ids), na.rm = TRUE)) return(sprintf("%.0f", ids))
  as.character(ids)
}

# The metadata fields of a group, in the order its "fields" attribute
# records (as write_gctx() writes it, since HDF5 lists a group's members by
# name), or else in the order HDF5 lists its datasets.  The recorded order
# may name "id" once, where a field holding the ids stood; its form ("text"
# or "typed") is the group's attribute "id_form" and is given as the
# attribute "id_form" of the result.  A recorded field is read only when it
# is a dataset reached by hard links.
gctx_field_order <- function(fid, group, file) {
  gid <- gctx_try(h5_open(rhdf5::H5Gopen(fid, group)), file, group)
  on.exit(rhdf5::H5Gclose(gid))
  recorded <- NULL
  if (gctx_try(rhdf5::H5Aexists(gid, "fields"), file, group)) {
    recorded <- sub(" +$", "", gctx_try(gctx_read_attribute(gid, "fields"), file, group))
  }
  others <- recorded[recorded != "id"]
  kinds <- vapply(others, function(o) gctx_kind(fid, paste0(group, "/", o)), "")
  if (!is.character(recorded) || anyNA(recorded) || anyDuplicated(recorded) ||
      any(kinds == "none")) {
    # A file of another writer (or one changed since): its datasets, as
    # HDF5 lists them.
    listed <- gctx_try(rhdf5::h5ls(gid, recursive = FALSE, datasetinfo = FALSE), file, group)
    return(listed$name[listed$otype == "H5I_DATASET" & listed$name != "id"])
  }
  if (any(kinds != "dataset")) {
    bad <- which(kinds != "dataset")[1]
    stop_format("'%s' is not a GCTX file: expected the field dataset %s/%s, found %s",
                 file, group, others[bad], gctx_describe_kind(kinds[bad]))
  }
  form <- NULL
  if ("id" %in% recorded && rhdf5::H5Aexists(gid, "id_form")) {
    form <- gctx_read_attribute(gid, "id_form")
  }
  if ("id" %in% recorded && !identical(form, "text") && !identical(form, "typed")) {
    return(others)
  }
  if ("id" %in% recorded) structure(recorded, id_form = form) else recorded
}

gctx_read_attribute <- function(gid, name) {
  aid <- h5_open(rhdf5::H5Aopen(gid, name))
  on.exit(rhdf5::H5Aclose(aid))
  as.vector(rhdf5::H5Aread(aid))
}

# Reads a 1-d dataset whole, as an R vector, after its shape was checked.
# Fixed-length strings stored space-padded lose their padding; integers
# wider than 32 bits come as doubles.
gctx_read_vector <- function(fid, path, file) {
  # rhdf5 announces each -2^31 it turns into NA; that is the integer NA.
  x <- gctx_try(as.vector(suppressMessages(rhdf5::h5read(fid, path, bit64conversion = "double"))),
                file, path)
  if (is.factor(x)) x <- as.character(x)
  if (is.character(x)) {
    spacepad <- gctx_try({
      did <- h5_open(rhdf5::H5Dopen(fid, path))
      on.exit(rhdf5::H5Dclose(did))
      tid <- rhdf5::H5Dget_type(did)
      !rhdf5::H5Tis_variable_str(tid) && rhdf5::H5Tget_strpad(tid) == 2L
    }, file, path)
    if (spacepad) {
      # Bytes, since the text may be in no valid encoding; the marks of
      # UTF-8 text are then put back.
      enc <- Encoding(x)
      x <- sub(" +$", "", x, useBytes = TRUE)
      Encoding(x) <- enc
    }
  } else if (!is.numeric(x) && !is.logical(x)) {
    stop_format("'%s': %s holds values of type %s; a GCTX field holds numbers or text",
                 file, path, typeof(x))
  }
  x
}

# The metadata of one dimension, whole: text fields typed by meta_column()
# (or as `meta_types` names them), numeric fields of their stored type
# (integers as integer, floats as double) unless `meta_types` names another.
gctx_read_meta <- function(fid, lay, dimension, meta_types = NULL) {
  group <- gctx_meta_group[[dimension]]
  fields <- lay[[paste0(dimension, "_fields")]]
  ids <- lay[[paste0(dimension, "_ids")]]
  id_form <- attr(fields, "id_form")
  cols <- lapply(fields, function(name) {
    if (name == "id" && !is.null(id_form)) {
      return(type_meta_field(ids, name, meta_types, if (id_form == "text") "character"))
    }
    path <- paste0(group, "/", name)
    kind <- gctx_kind(fid, path)
    if (kind != "dataset") {
      stop_format("'%s' is not a GCTX file: expected the field dataset %s, found %s",
                   lay$file, path, gctx_describe_kind(kind))
    }
    gctx_dataset(fid, path, lay$file, length(ids),
                 sprintf("%d values at %s (one per %s)", length(ids), path, dimension))
    type_meta_field(gctx_read_vector(fid, path, lay$file), name, meta_types)
  })
  meta_frame(cols, as.vector(fields), ids)
}

# Positions of a selection of rows or columns: NULL selects all (and gives
# NULL back), a character vector selects by id (the first of repeated ids),
# a numeric vector by position.  Repeats and any order are kept.
select_positions <- function(sel, ids, dimension) {
  what <- if (dimension == "row") "rows" else "cols"
  sel <- check_selection(sel, what)
  if (is.null(sel)) return(NULL)
  pos <- if (is.character(sel)) match(sel, ids) else sel
  bad <- is.na(pos) | pos > length(ids)
  if (any(bad)) {
    selection_missing(sel[bad], what, if (dimension == "row") "row" else "column", length(ids))
  }
  pos
}

# Reads the values at the selected rows and columns (NULL: all) as a double
# matrix, reading from the file only the hyperslabs that hold the distinct
# selected positions; repeats and order are then made in memory.  HDF5's
# cost of a selection grows faster than its number of blocks, so the
# columns are read in batches of at most `max_runs` runs of neighbouring
# columns; rows in more than `max_row_runs` runs are read as the range they
# span, for at most about 2^23 values a batch, and picked in memory.
# Floating-point values (`direct`) are read straight into their place in
# the result, which is allocated once; integers go through rhdf5's own
# conversion a batch at a time.
gctx_read_values <- function(fid, ri, ci, dims, max_runs = 64L, max_row_runs = 256L,
                             direct = TRUE) {
  nr <- if (is.null(ri)) dims[1] else length(ri)
  nc <- if (is.null(ci)) dims[2] else length(ci)
  if (nr == 0 || nc == 0) return(matrix(double(), nr, nc))
  if (is.null(ri) && is.null(ci)) {
    x <- suppressMessages(rhdf5::h5read(fid, gctx_matrix))
    x <- unname(x)
    if (storage.mode(x) != "double") storage.mode(x) <- "double"
    return(x)
  }
  ur <- if (!is.null(ri)) sort.int(unique(ri))
  uc <- if (!is.null(ci)) sort.int(unique(ci)) else seq_len(dims[2])
  run_id <- function(u) cumsum(c(TRUE, diff(u) != 1L))
  row_idx <- ur
  row_pick <- NULL
  if (!is.null(ur) && run_id(ur)[length(ur)] > max_row_runs) {
    row_idx <- seq.int(ur[1], ur[length(ur)])
    row_pick <- ur - ur[1] + 1L
  }
  read_rows <- if (is.null(row_idx)) dims[1] else length(row_idx)
  cap <- if (is.null(row_pick)) length(uc) else max(1, 2^23 %/% read_rows)
  g1 <- (run_id(uc) - 1L) %/% max_runs
  g2 <- (seq_along(uc) - 1L) %/% cap
  batch <- cumsum(c(TRUE, diff(g1) != 0L | diff(g2) != 0L))
  if (direct && is.null(row_pick)) {
    x <- gctx_read_into(fid, row_idx, uc, batch, read_rows)
  } else {
    read_batch <- function(cols) {
      part <- suppressMessages(rhdf5::h5read(fid, gctx_matrix, index = list(row_idx, cols)))
      part <- unname(part)
      if (!is.null(row_pick)) part <- part[row_pick, , drop = FALSE]
      if (storage.mode(part) != "double") storage.mode(part) <- "double"
      part
    }
    if (batch[length(batch)] == 1L) {
      x <- read_batch(uc)
    } else {
      x <- matrix(0, if (is.null(ur)) dims[1] else length(ur), length(uc))
      for (b in split(seq_along(uc), batch)) x[, b] <- read_batch(uc[b])
    }
  }
  rmap <- if (!is.null(ri) && !identical(ri, ur)) match(ri, ur)
  cmap <- if (!is.null(ci) && !identical(ci, uc)) match(ci, uc)
  if (!is.null(rmap) || !is.null(cmap)) {
    x <- x[if (is.null(rmap)) TRUE else rmap, if (is.null(cmap)) TRUE else cmap, drop = FALSE]
  }
  x
}

# Reads rows `rows` (NULL: all) of columns `cols` into a new double matrix,
# one batch of columns (`batch`, a batch number per column) per read, each
# straight into its columns of the result: the memory side of the read
# selects the same columns of the result as the file side selects of the
# matrix.
gctx_read_into <- function(fid, rows, cols, batch, nrow) {
  x <- matrix(0, nrow, length(cols))
  did <- h5_open(rhdf5::H5Dopen(fid, gctx_matrix))
  on.exit(rhdf5::H5Dclose(did))
  fs <- rhdf5::H5Dget_space(did)
  on.exit(rhdf5::H5Sclose(fs), add = TRUE)
  ms <- rhdf5::H5Screate_simple(dim(x))
  on.exit(rhdf5::H5Sclose(ms), add = TRUE)
  for (b in split(seq_along(cols), batch)) {
    rhdf5::H5Sselect_index(fs, list(rows, cols[b]))
    rhdf5::H5Sselect_index(ms, list(NULL, b))
    # Fills the selected columns of x in place; x is this call's own.
    rhdf5::H5Dread(did, h5spaceFile = fs, h5spaceMem = ms, buf = x)
  }
  x
}

#' Read a GCTX expression matrix
#'
#' Reads an expression matrix with its row and column metadata from a GCTX
#' file (the HDF5 form of GCT 1.3), whole or in part, or presents it lazily
#' as a matrix on disk.
#'
#' The values are the dataset `/0/DATA/0/matrix`, the row and column ids the
#' datasets `/0/META/ROW/id` and `/0/META/COL/id`, and every other dataset
#' beside an id is one metadata field. Values are given exactly as stored
#' (single-precision values are widened exactly to double). Ids stored as
#' space-padded fixed-length strings lose the padding; ids stored as numbers
#' are given as text. A metadata field stored as text is typed by the rule
#' of [read_gct()], so that a field has the same type from a GCT file and
#' from the GCTX made of it: numbers only when no value's text says more
#' than its number (`007` and `0001` stay text), integer when every value
#' is a whole number; a field stored as numbers keeps its type (integers as
#' integer, floats as double). `meta_types` names other types. The
#' ids are a field only where [write_gctx()] recorded a field `id` holding
#' them (as from a GCT 1.3 file whose metadata repeat the ids under that
#' name): it is then given back in its place.
#'
#' Only the objects the layout names are reached, each checked before it is
#' read (that it is a dataset reached without links to other places, of the
#' expected rank and type, with as many ids as the matrix has rows and
#' columns, and no larger than the file can hold), so that a damaged file or
#' one whose sizes are false is an error naming the file and costs no more
#' than it holds. Every HDF5 object opened is closed, also when the read
#' fails or is interrupted.
#'
#' Only the parts of the file holding the selected rows and columns are
#' read. A file stores each column's values together, so a selection of
#' columns reads little of a large file, while a selection of rows reads
#' every column (a little of each).
#'
#' @param file Path of the GCTX file; `~` is expanded.
#' @param rows,cols The rows and columns to read: `NULL` for all, a
#'   character vector of ids, or a numeric vector of positions. Repeated and
#'   reordered selections are kept. An id selects the first row (column)
#'   with that id. The result is `identical()` to the whole matrix subset
#'   with `[rows, cols, drop = FALSE]`, with its metadata subset the same
#'   way. Unknown ids and positions out of range are errors.
#' @param meta `TRUE` to read the row and column metadata.
#' @param meta_types The types of metadata fields, as for [read_gct()]:
#'   `"character"`, `"integer"` or `"double"`, one for every field or a
#'   vector named by field.
#' @param lazy `TRUE` to read no values: the result is then a
#'   `DelayedMatrix` on the file (package HDF5Array) with the ids as
#'   dimnames, subset to `rows` and `cols`; its metadata is read with
#'   [read_gctx_meta()].
#' @return A double matrix with the row and column ids as dimnames and, with
#'   `meta = TRUE`, the attributes `"rdesc"` and `"cdesc"`: data frames with
#'   one row per matrix row (column), the ids as row names, and one column
#'   per metadata field. With `lazy = TRUE`, a `DelayedMatrix`.
#' @examples
#' if (requireNamespace("rhdf5", quietly = TRUE)) {
#'   m <- matrix(rnorm(12), 3, 4, dimnames = list(paste0("g", 1:3), paste0("s", 1:4)))
#'   attr(m, "cdesc") <- data.frame(dose = c(1, 1, 10, 10), row.names = colnames(m))
#'   f <- tempfile(fileext = ".gctx")
#'   write_gctx(m, f)
#'   read_gctx(f, cols = c("s4", "s1"))
#'   read_gctx_meta(f, "col")
#' }
#' @export
read_gctx <- function(file, rows = NULL, cols = NULL, meta = TRUE, lazy = FALSE,
                      meta_types = NULL) {
  check_flag(meta, "meta")
  check_flag(lazy, "lazy")
  meta_types <- check_meta_types(meta_types)
  rows <- check_selection(rows, "rows")
  cols <- check_selection(cols, "cols")
  # The file is opened with interrupts held until its closing is registered.
  # rhdf5 opens dataspaces and property lists before it registers their
  # closing: what a read stopped between the two left open is closed.
  need_package("rhdf5", "reading GCTX")
  fid <- NULL
  before <- h5_ids()
  on.exit({
    if (!is.null(fid)) gctx_close(fid)
    if (ending_by_failure()) suspendInterrupts(h5_close_since(before))
  })
  suspendInterrupts(fid <- gctx_open(file))
  lay <- gctx_layout(fid, file)
  ri <- select_positions(rows, lay$row_ids, "row")
  ci <- select_positions(cols, lay$col_ids, "col")
  if (lazy) {
    # HDF5Array opens the file itself.
    suspendInterrupts({
      gctx_close(fid)
      fid <- NULL
    })
    return(gctx_lazy(file, lay, ri, ci))
  }
  x <- gctx_try(gctx_read_values(fid, ri, ci, lay$dim, direct = lay$class == "FLOAT"),
                file, gctx_matrix)
  dimnames(x) <- list(if (is.null(ri)) lay$row_ids else lay$row_ids[ri],
                      if (is.null(ci)) lay$col_ids else lay$col_ids[ci])
  if (meta) {
    attr(x, "rdesc") <- subset_rows(gctx_read_meta(fid, lay, "row", meta_types), ri)
    attr(x, "cdesc") <- subset_rows(gctx_read_meta(fid, lay, "col", meta_types), ci)
  }
  x
}

subset_rows <- function(df, i) if (is.null(i)) df else df[i, , drop = FALSE]

gctx_lazy <- function(file, lay, ri, ci) {
  need_package("HDF5Array", "read_gctx(lazy = TRUE)", "r-bioc-hdf5array")
  # HDF5Array opens the file and a property list before it registers their
  # closing: a time limit or an interrupt between the two leaves them open
  # (and an open file is not written again in this session), and its
  # checks of the file take a time limit met inside them for a file that is
  # not HDF5.  So it runs with interrupts and time limits held (it reads
  # only the dataset's description), and whatever a failure of the lazy
  # matrix's making left open is closed here.
  before <- h5_ids()
  done <- FALSE
  on.exit(if (!done) suspendInterrupts(h5_close_since(before)))
  x <- gctx_try({
    x <- suspendInterrupts(HDF5Array::HDF5Array(check_path(file, "file"), gctx_matrix))
    if (DelayedArray::type(x) != "double") DelayedArray::type(x) <- "double"
    dimnames(x) <- list(lay$row_ids, lay$col_ids)
    if (!is.null(ri) || !is.null(ci)) {
      x <- x[if (is.null(ri)) seq_len(lay$dim[1]) else ri,
             if (is.null(ci)) seq_len(lay$dim[2]) else ci, drop = FALSE]
    }
    x
  }, file, gctx_matrix)
  done <- TRUE
  x
}

#' Read the metadata of a GCTX file
#'
#' Reads the row or column metadata of a GCTX file without its values.
#'
#' @param file Path of the GCTX file; `~` is expanded.
#' @param dimension `"row"` or `"col"`.
#' @param ids The rows (columns) to give: `NULL` for all, ids or positions,
#'   as for the `rows` and `cols` of [read_gctx()].
#' @param meta_types The types of fields, as for [read_gctx()].
#' @return A data frame with one row per selected row (column), the ids as
#'   row names, and one column per metadata field, typed as by
#'   [read_gctx()]; the same as its `"rdesc"` (`"cdesc"`) attribute.
#' @examples
#' if (requireNamespace("rhdf5", quietly = TRUE)) {
#'   m <- read_gct(system.file("extdata", "example.gct", package = "norvelIO"))
#'   attr(m, "cdesc") <- data.frame(group = c("ctrl", "ctrl", "treat", "treat"),
#'                                  row.names = colnames(m))
#'   f <- tempfile(fileext = ".gctx")
#'   write_gctx(m, f)
#'   read_gctx_meta(f, "col")
#'   read_gctx_meta(f, "col", ids = "treat_1")
#' }
#' @export
read_gctx_meta <- function(file, dimension = c("row", "col"), ids = NULL, meta_types = NULL) {
  dimension <- check_choice(dimension, c("row", "col"), "dimension")
  meta_types <- check_meta_types(meta_types)
  # The file is opened with interrupts held until its closing is registered.
  # rhdf5 opens dataspaces and property lists before it registers their
  # closing: what a read stopped between the two left open is closed.
  need_package("rhdf5", "reading GCTX")
  fid <- NULL
  before <- h5_ids()
  on.exit({
    if (!is.null(fid)) gctx_close(fid)
    if (ending_by_failure()) suspendInterrupts(h5_close_since(before))
  })
  suspendInterrupts(fid <- gctx_open(file))
  lay <- gctx_layout(fid, file)
  i <- select_positions(ids, lay[[paste0(dimension, "_ids")]], dimension)
  subset_rows(gctx_read_meta(fid, lay, dimension, meta_types), i)
}
