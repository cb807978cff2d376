# Writing GCTX: the layout read_gctx() reads, with the dataset types of the
# newer files in circulation (fixed-length null-terminated strings,
# 32-bit integers, 64-bit floats, the root attribute version = "GCTX1.0").

# Values per chunk of the matrix when none is asked for: 256 KiB of
# doubles.  A chunk spans as many rows as that allows (all rows of most
# matrices) and as few columns, so reading a column reads little else.
gctx_chunk_values <- 32768

gctx_default_chunk <- function(nr, nc, rows = NULL) {
  r <- if (is.null(rows)) min(nr, gctx_chunk_values) else rows
  r <- max(1, r)
  c(r, max(1, min(nc, gctx_chunk_values %/% r)))
}

# The metadata of one dimension as columns ready to be written: integers as
# 32-bit integers, doubles as 64-bit floats, text (and factors) as strings,
# logicals as integers.  A field named "id" that holds the ids (as text, or
# typed as GCT 1.3 metadata text is typed, which is how read_gct() gives a
# file's "id" field) is the id dataset itself: it is not written again, and
# its place among the fields and its form are recorded.  The result carries
# the attributes "fields" (every field name in order, "id" included) and
# "id_form" ("text" or "typed", NULL without an "id" field).
gctx_meta_columns <- function(df, ids, dimension) {
  what <- if (dimension == "row") "rdesc" else "cdesc"
  if (is.null(df)) return(structure(list(), fields = character()))
  if (!is.data.frame(df) || nrow(df) != length(ids)) {
    stop_argument("attribute '%s' must be a data frame with one row per %s (%d)",
                 what, dimension, length(ids))
  }
  cols <- as.list(df)
  names(cols) <- names(df)
  if (is.null(names(cols))) names(cols) <- character(length(cols))
  fields <- names(cols)
  if (sum(fields == "id") > 1L) {
    stop_argument("'%s' has the field \"id\" twice; a file holds one dataset per name", what)
  }
  id_form <- NULL
  if ("id" %in% fields) {
    id_form <- gctx_id_form(cols[["id"]], ids)
    if (is.null(id_form)) {
      stop_argument("'%s' has a field named \"id\" that differs from the %s ids (as text, or typed as read_gct() types metadata); the file's id dataset holds the ids",
                   what, dimension)
    }
  }
  cols <- cols[fields != "id"]
  nm <- names(cols)
  bad <- nm == "" | nm == "." | grepl("/", nm, fixed = TRUE)
  if (any(bad)) {
    stop_argument("'%s' has a field that cannot be a dataset name: \"%s\"",
                 what, nm[bad][1])
  }
  if (anyDuplicated(nm)) {
    stop_argument("'%s' has the field \"%s\" twice; a file holds one dataset per name",
                 what, nm[anyDuplicated(nm)])
  }
  lapply(seq_along(cols), function(k) {
    v <- cols[[k]]
    if (is.factor(v)) v <- as.character(v)
    if (is.logical(v)) v <- as.integer(v)
    if (!is.character(v) && !is.integer(v) && !is.double(v)) {
      stop_argument("'%s' field \"%s\" is of class %s; fields must be numbers or text",
                   what, nm[k], class(cols[[k]])[1])
    }
    attributes(v) <- NULL
    v
  }) -> out
  names(out) <- nm
  structure(out, fields = fields, id_form = id_form)
}

# How a field named "id" holds the ids: "text" when it is the ids as they
# are, "typed" when it is the ids typed as metadata text (numbers for ids
# such as 5720); NULL when it holds anything else.
gctx_id_form <- function(v, ids) {
  if (is.factor(v)) v <- as.character(v)
  if (!is.atomic(v) || !is.null(dim(v))) return(NULL)
  v <- as.vector(v)
  typed <- meta_column(ids)
  if (identical(v, typed)) return("typed")
  if (identical(v, ids)) return("text")
  NULL
}

# Creates a dataset with the given HDF5 type, dims and chunking (in R's
# order, rows first) and gzip at `level` when level > 0; returns it open.
h5_create <- function(loc, name, tid, dims, maxdims = dims, chunk = NULL, level = 0L,
                      dapl = NULL) {
  dcpl <- rhdf5::H5Pcreate("H5P_DATASET_CREATE")
  on.exit(rhdf5::H5Pclose(dcpl))
  if (!is.null(chunk)) {
    rhdf5::H5Pset_chunk(dcpl, chunk)
    if (level > 0L) {
      rhdf5::H5Pset_shuffle(dcpl)
      rhdf5::H5Pset_deflate(dcpl, level)
    }
  }
  sid <- rhdf5::H5Screate_simple(dims, maxdims)
  on.exit(rhdf5::H5Sclose(sid), add = TRUE)
  h5_open(rhdf5::H5Dcreate(loc, name, tid, sid, dcpl = dcpl, dapl = dapl))
}

# Fixed-length null-terminated strings long enough for the longest value;
# UTF-8 when R holds any value as UTF-8.
h5_string_type <- function(x) {
  utf8 <- any(Encoding(x) == "UTF-8")
  tid <- rhdf5::H5Tcopy("H5T_C_S1")
  size <- if (length(x)) max(nchar(x, type = "bytes"), 0L) + 1L else 1L
  rhdf5::H5Tset_size(tid, size)
  rhdf5::H5Tset_strpad(tid, "NULLTERM")
  rhdf5::H5Tset_cset(tid, if (utf8) "UTF-8" else "ASCII")
  tid
}

# Writes one 1-d dataset whole: an id or metadata vector.
h5_write_vector <- function(loc, name, v, level) {
  n <- length(v)
  if (is.character(v)) {
    if (any(Encoding(v) == "latin1")) v <- enc2utf8(v)
    v[is.na(v)] <- "NA"
    tid <- h5_string_type(v)
  } else {
    tid <- if (is.integer(v)) "H5T_STD_I32LE" else "H5T_IEEE_F64LE"
  }
  chunk <- if (level > 0L && n > 0) min(n, 65536) else NULL
  did <- h5_create(loc, name, tid, n, n, chunk, level)
  on.exit(rhdf5::H5Dclose(did))
  if (n > 0) rhdf5::H5Dwrite(did, v)
}

# The groups and the root attribute; returns nothing.
gctx_create_groups <- function(fid) {
  for (g in c("0", "0/DATA", "0/DATA/0", "0/META", "0/META/ROW", "0/META/COL")) {
    rhdf5::H5Gclose(h5_open(rhdf5::H5Gcreate(fid, g)))
  }
  rhdf5::h5writeAttribute("GCTX1.0", fid, "version")
}

# Writes the ids and metadata fields of one dimension, and records the
# fields' order in the group's attribute "fields" (HDF5 lists a group's
# members by name), with "id" where the ids stand as a field of their own;
# the attribute "id_form" then says how that field holds them.
gctx_write_meta <- function(fid, dimension, ids, cols, level) {
  group <- gctx_meta_group[[dimension]]
  h5_write_vector(fid, paste0(group, "/id"), ids, level)
  for (k in seq_along(cols)) {
    h5_write_vector(fid, paste0(group, "/", names(cols)[k]), cols[[k]], level)
  }
  fields <- attr(cols, "fields")
  if (length(fields)) {
    gid <- h5_open(rhdf5::H5Gopen(fid, group))
    on.exit(rhdf5::H5Gclose(gid))
    rhdf5::h5writeAttribute(fields, gid, "fields")
    id_form <- attr(cols, "id_form")
    if (!is.null(id_form)) rhdf5::h5writeAttribute(id_form, gid, "id_form")
  }
}

# Where a write to `path` lands: the path itself or, through symbolic
# links, the file they lead to, so that writing through a link replaces
# its target and keeps the link; a link the text writers refuse (another
# user's, in a sticky folder anyone may write to) is refused here too.
write_target <- function(path) {
  call_routine(.Call(c_write_target, path), file = path, writing = TRUE)
}

# Begins writing `file`: the file is written under a temporary name beside
# its target and renamed over it only when the whole write succeeded
# (gctx_commit), so that a failed or interrupted write leaves the old file
# as it was and a reader sees the old file or the new one, never a part.
# The caller's on.exit calls gctx_abandon(), which closes what is open and
# removes the temporary file unless it was committed.
gctx_create_file <- function(file) {
  path <- check_path(file, "file")
  target <- write_target(path)
  dir <- dirname(target)
  if (!dir.exists(dir)) {
    stop_write("cannot create '%s': no such directory '%s'", file, dir)
  }
  if (dir.exists(target)) stop_write("cannot create '%s': it is a directory", file)
  # A device, a pipe or a socket is not replaced by a file under its name,
  # and an HDF5 file cannot be written through one.
  if (isFALSE(.Call(c_regular_file, target))) {
    stop_write("cannot write '%s': it is not a regular file", file)
  }
  # A file its owner made read-only is not replaced behind their back.
  if (file.exists(target) && file.access(target, 2L) != 0L) {
    stop_write("cannot write '%s': Permission denied", file)
  }
  w <- new.env(parent = emptyenv())
  w$file <- file
  w$target <- target
  w$tmp <- tempfile(paste0(".", basename(target), "."), tmpdir = dir, fileext = ".tmp")
  w$probe <- 2^20
  w$fid <- hdf5_errors(h5_open(rhdf5::H5Fcreate(w$tmp, flags = "H5F_ACC_EXCL")), function(e) {
    stop_write("cannot create '%s': %s", file, conditionMessage(e))
  })
  w$open <- TRUE
  w$done <- FALSE
  w
}

# Closes the temporary file, checking the close (the last data reach the
# disk there), gives it the target's permissions and renames it over the
# target.
gctx_commit <- function(w) {
  # Held from interrupts: the file is then either closed and in place, or
  # still open and abandoned.  The file is flushed before it is closed: a
  # close whose writes fail (a full disk) leaves HDF5 holding a file it has
  # freed, which crashes the process at its exit.
  suspendInterrupts({
    gctx_write_step(rhdf5::H5Fflush(w$fid), w, "closing")
    gctx_write_step(gctx_close(w$fid), w, "closing")
    w$open <- FALSE
    if (file.exists(w$target)) {
      kept <- .Call(c_keep_owner, w$target, w$tmp)
      if (is.character(kept)) {
        stop_write("cannot write '%s': its permissions cannot be kept (%s); the file is left as it was",
                   w$file, kept)
      }
    }
    if (!file.rename(w$tmp, w$target)) {
      stop_write("cannot write '%s': the finished file could not be renamed into place",
                   w$file)
    }
    w$done <- TRUE
  })
}

# HDF5 (1.10) frees a file whose close fails to write its last data but
# keeps its id, and then crashes at the process's exit closing it again;
# the same comes of a failed close of a dataset.  So the abandoned file is
# first flushed, which fails harmlessly; when it fails (a full disk), the
# temporary file, which is removed anyway, is cut to nothing to give back
# its space, and flushed again before anything is closed.  Should the
# flush still fail, the file is left open: HDF5 then closes it at exit.
gctx_abandon <- function(w) {
  if (is.null(w)) return(invisible())
  suspendInterrupts({
    if (isTRUE(w$open)) {
      w$open <- FALSE
      flush <- function() tryCatch({
        rhdf5::H5Fflush(w$fid)
        TRUE
      }, error = function(e) FALSE)
      flushed <- flush()
      if (!flushed) {
        try({
          con <- file(w$tmp, "r+b")
          truncate(con)
          close(con)
        }, silent = TRUE)
        flushed <- flush()
      }
      if (flushed) try(gctx_close(w$fid), silent = TRUE)
    }
    if (!isTRUE(w$done) && !is.null(w$tmp)) unlink(w$tmp)
  })
}

# Runs one step of a write; an HDF5 error becomes an error naming the file,
# which is left as it was: a full disk or quota said as such (HDF5 says
# only that a write failed, so a write of the size of a chunk beside the
# file asks the system why).  A time limit and the caller's own errors
# pass as they are.
gctx_write_step <- function(expr, w, what = "writing") {
  hdf5_errors(expr, function(e) {
    why <- if (grepl("write failed", conditionMessage(e), ignore.case = TRUE)) {
      .Call(c_write_probe, dirname(w$tmp), w$probe)
    }
    if (!is.null(why)) {
      stop_write("cannot write '%s': the disk (or the quota) is full (%s); the file is left as it was",
                 w$file, why)
    }
    stop_write("cannot write '%s' (%s failed: %s); the file is left as it was", w$file,
                 what, conditionMessage(e))
  })
}

gctx_value_type <- function(type) {
  if (type == "double") "H5T_IEEE_F64LE" else "H5T_IEEE_F32LE"
}

#' Write a GCTX expression matrix
#'
#' Writes a matrix with its row and column metadata as a GCTX file, the
#' layout [read_gctx()] reads, with the dataset types of the GCTX files in
#' circulation so that other GCTX readers open it.
#'
#' The values go to the chunked dataset `/0/DATA/0/matrix` (stored with the
#' column as the slow dimension, so that a column's values are together),
#' the ids to `/0/META/ROW/id` and `/0/META/COL/id` as fixed-length strings,
#' and each metadata field to a dataset beside the ids: integers as 32-bit
#' integers, doubles as 64-bit floats, text as fixed-length strings
#' (logicals as integers, factors as text). The fields' order is recorded in
#' the attribute `fields` of their group, so they read back in the order
#' written.
#'
#' A field named `id` (as GCT 1.3 files written by some tools hold, and as
#' [read_gct()] then gives) that holds the ids, as text or typed as
#' [read_gct()] types metadata, is the id dataset itself: it is not written
#' twice, and its place and form are recorded beside the fields, so that
#' [read_gctx()] gives it back. A field `id` that holds anything else is an
#' error, since the layout keeps the ids under that name.
#'
#' The file is written under a temporary name beside it and renamed into
#' place only when the whole write succeeded: a write that fails (a full
#' disk) or is interrupted leaves the file it would have replaced as it was,
#' and removes its temporary file. Through a symbolic link, the link's
#' target is replaced; an existing file's permissions are kept, and its owner
#' and group where the process may give them (as root), and one that is not
#' writable is refused. The values are written a few megabytes at a time,
#' in whole chunks, so that an interrupt or a time limit ends a write within
#' a fraction of a second.
#'
#' A `SummarizedExperiment` is written as its first assay, with its
#' `rowData` and `colData` as the row and column metadata and its row and
#' column names as the ids. A `DelayedMatrix` (such as the lazy matrix of
#' `read_gctx(lazy = TRUE)` or an `HDF5Array` assay) is written a block of
#' columns at a time, so that memory holds one block whatever its size (the
#' block size of DelayedArray, set with `DelayedArray::setAutoBlockSize()`).
#'
#' @param x A numeric matrix with row and column names (the ids), and
#'   optionally the attributes `"rdesc"` and `"cdesc"`: data frames with one
#'   row per matrix row (column), as [read_gctx()] gives; or a
#'   `DelayedMatrix` with row and column names; or a `SummarizedExperiment`.
#' @param file Path of the file to create or overwrite; `~` is expanded.
#' @param chunk Rows and columns per chunk of the matrix dataset. The default
#'   spans up to 32768 rows and as many columns as keep a chunk at 32768
#'   values, which suits reading columns.
#' @param type `"double"` (64-bit floats, every value kept) or `"float"`
#'   (32-bit floats: each value rounded to the nearest single-precision
#'   number, half the space).
#' @param compression_level gzip level from 0 (no compression) to 9.
#' @return `file`, invisibly.
#' @examples
#' if (requireNamespace("rhdf5", quietly = TRUE)) {
#'   m <- matrix(1:6 / 2, 2, 3, dimnames = list(c("g1", "g2"), c("a", "b", "c")))
#'   attr(m, "rdesc") <- data.frame(symbol = c("TP53", "MYC"), row.names = rownames(m))
#'   f <- tempfile(fileext = ".gctx")
#'   write_gctx(m, f)
#'   read_gctx(f)
#' }
#' @export
write_gctx <- function(x, file, chunk = NULL, type = c("double", "float"),
                       compression_level = 0L) {
  need_package("rhdf5", "write_gctx()")
  type <- check_choice(type, c("double", "float"), "type")
  level <- check_level(compression_level)
  rdesc <- attr(x, "rdesc", exact = TRUE)
  cdesc <- attr(x, "cdesc", exact = TRUE)
  if (inherits(x, "SummarizedExperiment")) {
    parts <- se_parts(x)
    x <- parts$values
    rdesc <- parts$rdesc
    cdesc <- parts$cdesc
  }
  delayed <- inherits(x, "DelayedMatrix")
  if (delayed) {
    if (!DelayedArray::type(x) %in% c("double", "integer")) {
      stop_argument("'x' must be a numeric matrix")
    }
  } else if (!is.matrix(x) || !(is.double(x) || is.integer(x))) {
    stop_argument("'x' must be a numeric matrix")
  }
  nr <- nrow(x)
  nc <- ncol(x)
  row_ids <- check_ids(rownames(x), nr, "row")
  col_ids <- check_ids(colnames(x), nc, "column")
  rcols <- gctx_meta_columns(rdesc, row_ids, "row")
  ccols <- gctx_meta_columns(cdesc, col_ids, "col")
  chunk <- if (is.null(chunk)) gctx_default_chunk(nr, nc) else check_chunk(chunk, nr, nc)

  # The temporary file is created with interrupts held until its removal is
  # registered.
  w <- NULL
  on.exit(gctx_abandon(w))
  suspendInterrupts(w <- gctx_create_file(file))
  fid <- w$fid
  w$probe <- gctx_probe_bytes(chunk)
  gctx_write_values(w, x, chunk, type, level, delayed)
  gctx_write_step({
    gctx_write_meta(fid, "row", row_ids, rcols, level)
    gctx_write_meta(fid, "col", col_ids, ccols, level)
  }, w)
  gctx_commit(w)
  invisible(file)
}

# The bytes a write of one chunk may need: what asks the system whether a
# failed write met a full disk.
gctx_probe_bytes <- function(chunk) min(2^26, max(2^16, 8 * prod(chunk)))

# Creates the groups and the matrix dataset, and writes the values.  The
# dataset has no chunk cache: the values go in whole chunks, each straight
# to the file, so that a write that fails fails there and not when the
# file is closed, and memory holds no copy of them.
gctx_write_values <- function(w, x, chunk, type, level, delayed) {
  fid <- w$fid
  nr <- nrow(x)
  nc <- ncol(x)
  did <- NULL
  on.exit(if (!is.null(did)) rhdf5::H5Dclose(did))
  gctx_write_step({
    gctx_create_groups(fid)
    dapl <- rhdf5::H5Pcreate("H5P_DATASET_ACCESS")
    rhdf5::H5Pset_chunk_cache(dapl, 521L, 0, 1)
    # An empty matrix has no chunk to give: it is stored contiguous.
    did <- tryCatch(h5_create(fid, gctx_matrix, gctx_value_type(type), c(nr, nc), c(nr, nc),
                              if (nr > 0 && nc > 0) chunk, level, dapl),
                    finally = rhdf5::H5Pclose(dapl))
  }, w)
  if (nr == 0 || nc == 0) return(invisible())
  if (delayed) return(gctx_write_blocks(w, did, x, chunk))
  # Written as it is: dropping its names would copy the matrix.
  if (!is.double(x)) storage.mode(x) <- "double"
  gctx_write_pieces(w, did, x, chunk, 1)
}

# Values in one piece of a write: whole chunks, about 4 MB of doubles,
# written by one call of HDF5 (a tenth of a second compressed), with
# a look for an interrupt or a time limit after each piece.
gctx_piece_values <- 2^19

# Writes the matrix `x` into the columns from `col0` of the matrix dataset
# in pieces of whole chunks (`col0` begins a chunk), in the order HDF5
# itself takes the chunks of one write of the whole (the columns' chunks
# slowest), so that the file holds the same chunks in the same places as
# from one write.
gctx_write_pieces <- function(w, did, x, chunk, col0) {
  nr <- nrow(x)
  nc <- ncol(x)
  per_piece <- max(1, gctx_piece_values %/% (chunk[1] * chunk[2]))
  row_chunks <- ceiling(nr / chunk[1])
  if (per_piece >= row_chunks) {
    rstep <- nr
    cstep <- chunk[2] * max(1, per_piece %/% row_chunks)
  } else {
    rstep <- chunk[1] * per_piece
    cstep <- chunk[2]
  }
  gctx_write_step({
    fs <- rhdf5::H5Dget_space(did)
    on.exit(rhdf5::H5Sclose(fs))
    ms <- rhdf5::H5Screate_simple(c(nr, nc))
    on.exit(rhdf5::H5Sclose(ms), add = TRUE)
    for (c0 in seq(1, nc, by = cstep)) {
      n <- min(cstep, nc - c0 + 1)
      for (r0 in seq(1, nr, by = rstep)) {
        k <- min(rstep, nr - r0 + 1)
        rhdf5::H5Sselect_hyperslab(fs, start = c(r0, col0 + c0 - 1), count = c(k, n))
        rhdf5::H5Sselect_hyperslab(ms, start = c(r0, c0), count = c(k, n))
        rhdf5::H5Dwrite(did, x, h5spaceMem = ms, h5spaceFile = fs)
        .Call(c_check_interrupt)
      }
    }
  }, w)
}

# Writes a DelayedMatrix into the open matrix dataset a block of columns at
# a time, each block realized only while it is written; a block holds as
# many values as DelayedArray's block size (getAutoBlockSize()) allows, in
# whole chunks.  An error in realizing a block is the caller's (its seed's)
# and passes as it is.
gctx_write_blocks <- function(w, did, x, chunk,
                              block_values = DelayedArray::getAutoBlockSize() / 8) {
  nr <- nrow(x)
  nc <- ncol(x)
  width <- max(1, block_values %/% max(nr, 1)) %/% chunk[2] * chunk[2]
  width <- min(nc, max(chunk[2], width))
  for (c0 in seq(1, nc, by = width)) {
    n <- min(width, nc - c0 + 1)
    block <- as.matrix(x[, seq.int(c0, length.out = n), drop = FALSE])
    if (!is.double(block)) storage.mode(block) <- "double"
    gctx_write_pieces(w, did, block, chunk, c0)
  }
}
