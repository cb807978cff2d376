# Converting a GCT file to GCTX a block of rows at a time, so that memory
# holds one block of values whatever the size of the file.  The row ids
# and row metadata are kept until the end (one value per row and field,
# small beside the matrix): a field is typed over all its rows.

# The dimensions a GCT file declares (rows, columns), from the first line
# that is not a comment; NULL when they cannot be read that way.  gzfile()
# reads plain files and gzip, bzip2 and xz ones alike.
gct_declared_dims <- function(file) {
  con <- tryCatch(gzfile(check_path(file, "gct_file"), "rb"), error = function(e) NULL)
  if (is.null(con)) return(NULL)
  on.exit(close(con))
  lines <- tryCatch(suppressWarnings(readLines(con, n = 3L)), error = function(e) character())
  lines <- lines[!startsWith(lines, "#")]
  if (!length(lines)) return(NULL)
  f <- suppressWarnings(as.numeric(strsplit(lines[1], "\t", fixed = TRUE)[[1]][seq_len(2L)]))
  if (anyNA(f) || any(f < 0) || any(f != trunc(f))) NULL else f
}

# Rows per block when none is asked for: a block of about 2^21 values
# (16 MB of doubles), at most the whole file.
gct_block_rows <- function(dims) {
  if (is.null(dims)) return(1000L)
  as.integer(max(1, min(dims[1], 2^21 %/% max(dims[2], 1))))
}

# Columns per write of a block of rows: as many as span 1024 chunks.
gctx_write_columns <- function(chunk_cols, ncol) {
  max(1, min(ncol, 1024 * chunk_cols))
}

# Writes a GCTX file from blocks of rows.  `reader(callback)` calls
# callback(block) with each block in order: a matrix of consecutive rows
# with all columns, carrying "rdesc" and "cdesc" as read_gct() gives them.
# The values go into a dataset extended by each block.  Without
# compression its chunks are those write_gctx() makes for the declared
# rows (`nrow_hint`), and the chunk cache is off, so HDF5 writes each
# block's part of a chunk straight to the file and never reads a chunk
# back.  A compressed chunk must be written whole, so with compression the
# chunks span `block_rows` rows and each block fills whole chunks.
gctx_from_blocks <- function(reader, gctx_file, block_rows, chunk, type, level,
                             nrow_hint = NULL, meta_types = NULL) {
  # The temporary file is created with interrupts held until its removal is
  # registered.
  w <- NULL
  on.exit(gctx_abandon(w))
  suspendInterrupts(w <- gctx_create_file(gctx_file))
  fid <- w$fid
  did <- NULL
  on.exit(if (!is.null(did)) rhdf5::H5Dclose(did), add = TRUE, after = FALSE)
  gctx_write_step(gctx_create_groups(fid), w)
  nrow_done <- 0
  col_ids <- NULL
  write_cols <- NULL
  chunk_cols <- NULL
  cdesc <- NULL
  row_ids <- list()
  rdesc <- list()
  from_desc <- FALSE
  callback <- function(block, ...) {
    if (!is.matrix(block) || !is.numeric(block)) {
      stop_format("the chunked reader gave a block that is not a numeric matrix")
    }
    k <- nrow(block)
    if (is.null(did)) {
      col_ids <<- check_ids(colnames(block), ncol(block), "column")
      cdesc <<- attr(block, "cdesc")
      ch <- chunk
      if (is.null(ch)) {
        ch <- if (level == 0L && !is.null(nrow_hint)) {
          gctx_default_chunk(max(nrow_hint, 1), ncol(block))
        } else {
          gctx_default_chunk(Inf, ncol(block), block_rows)
        }
      }
      write_cols <<- gctx_write_columns(ch[2], ncol(block))
      chunk_cols <<- ch[2]
      w$probe <- gctx_probe_bytes(ch)
      dapl <- rhdf5::H5Pcreate("H5P_DATASET_ACCESS")
      if (level == 0L) rhdf5::H5Pset_chunk_cache(dapl, 521L, 0, 1)
      did <<- gctx_write_step(
        h5_create(fid, gctx_matrix, gctx_value_type(type), c(0, ncol(block)),
                  c(rhdf5::H5Sunlimited(), rhdf5::H5Sunlimited()), ch, level, dapl), w)
      rhdf5::H5Pclose(dapl)
    } else if (!identical(colnames(block), col_ids)) {
      stop_format("the block of rows from %.0f has other columns than the first block",
                   nrow_done + 1)
    }
    row_ids[[length(row_ids) + 1L]] <<- check_ids(rownames(block), k, "row")
    rd <- attr(block, "rdesc")
    # The descriptions of GCT 1.2 are the row-metadata field "Description".
    desc <- attr(block, "desc")
    if (is.null(rd) && !is.null(desc)) {
      rd <- list(Description = desc)
      from_desc <<- TRUE
    }
    if (!is.null(rd)) rdesc[[length(rdesc) + 1L]] <<- rd
    if (k > 0 && ncol(block) > 0) gctx_write_step({
      rhdf5::H5Dset_extent(did, c(nrow_done + k, ncol(block)))
      fs <- rhdf5::H5Dget_space(did)
      on.exit(rhdf5::H5Sclose(fs))
      ms <- rhdf5::H5Screate_simple(c(k, ncol(block)))
      on.exit(rhdf5::H5Sclose(ms), add = TRUE)
      # The block is written as it is: its names and attributes play no
      # part in the write, and dropping them would copy it.
      if (!is.double(block)) storage.mode(block) <- "double"
      # HDF5 holds a map of every chunk a write touches (a few KB each), and
      # a block of rows touches a chunk of every column: the block goes in
      # runs of columns, so that the map stays small whatever the width,
      # each run of whole chunks' columns and of at most a piece's values,
      # with a look for an interrupt or a time limit after each.
      run <- min(write_cols, max(chunk_cols, (gctx_piece_values %/% k) %/% chunk_cols * chunk_cols))
      for (c0 in seq(1, ncol(block), by = run)) {
        n <- min(run, ncol(block) - c0 + 1)
        rhdf5::H5Sselect_hyperslab(fs, start = c(nrow_done + 1, c0), count = c(k, n))
        rhdf5::H5Sselect_hyperslab(ms, start = c(1, c0), count = c(k, n))
        rhdf5::H5Dwrite(did, block, h5spaceMem = ms, h5spaceFile = fs)
        .Call(c_check_interrupt)
      }
    }, w)
    nrow_done <<- nrow_done + k
    # Each block is a new matrix from the reader, and the blocks already
    # written are garbage that R lets pile up to several blocks before it
    # collects them.  A block outlives a collection while it is in hand, so
    # it is old by the time it is garbage and only a full collection frees
    # it: one after each large block keeps memory to the block in hand and
    # the next (a few milliseconds each, against the block's parse).  Small
    # blocks are left to R's own collections.
    if (8 * k * ncol(block) >= 2^22) invisible(gc(verbose = FALSE, full = TRUE))
    invisible(NULL)
  }
  reader(callback)
  if (is.null(did)) stop_format("the GCT file gave no block of rows")
  ids <- unlist(row_ids, use.names = FALSE)
  rcols <- list()
  if (length(rdesc)) {
    if (length(rdesc) != length(row_ids)) {
      stop_format("some blocks of rows came without their metadata")
    }
    fields <- names(rdesc[[1]])
    if (!all(vapply(rdesc, function(d) identical(names(d), fields), NA))) {
      stop_format("the blocks of rows came with different row-metadata fields")
    }
    # Each field is typed once over all its rows, from the text the blocks
    # give, so that it has the type the whole read gives it.
    joined <- lapply(seq_along(fields), function(j) {
      type_meta_field(unlist(lapply(rdesc, `[[`, j), use.names = FALSE), fields[j], meta_types,
                      if (from_desc) "character")
    })
    rcols <- gctx_meta_columns(meta_frame(joined, fields, ids), ids, "row")
  }
  if (!is.null(cdesc)) cdesc <- type_meta_frame(cdesc, meta_types)
  ccols <- gctx_meta_columns(cdesc, col_ids, "col")
  gctx_write_step({
    gctx_write_meta(fid, "row", ids, rcols, level)
    gctx_write_meta(fid, "col", col_ids, ccols, level)
  }, w)
  rhdf5::H5Dclose(did)
  did <- NULL
  gctx_commit(w)
  invisible(gctx_file)
}

#' Convert a GCT file to GCTX
#'
#' Converts a GCT expression matrix (version 1.2 or 1.3, plain or
#' compressed) to a GCTX file, reading it a block of rows at a time with
#' [read_gct_chunked()], so that memory holds one block of values whatever
#' the size of the file.
#'
#' The values are written as they are read into the matrix dataset, which
#' grows by one block at a time; the row and column ids and metadata are
#' written at the end, typed over all rows by the rule of [read_gct()], so
#' that a field has the same type from the GCT file and from the GCTX. The
#' descriptions of a GCT 1.2 file become the row-metadata field
#' `Description` (text). The file is then read in part with [read_gctx()],
#' or lazily with `read_gctx(lazy = TRUE)`.
#'
#' The GCTX file is written as [write_gctx()] writes: under a temporary name
#' renamed into place only when the whole conversion succeeded, so that an
#' error part-way through the GCT file leaves any file of that name as it
#' was. Converting a file onto itself is refused before anything is
#' written.
#'
#' @param gct_file Path of the GCT file; `~` is expanded.
#' @param gctx_file Path of the GCTX file to create or overwrite.
#' @param chunk_rows Rows per block. The default holds about two million
#'   values per block (16 MB), from the dimensions the file declares.
#' @param chunk,type,compression_level As for [write_gctx()]: rows and
#'   columns per chunk, `"double"` or `"float"` values, and the gzip level.
#'   The default chunks are those of [write_gctx()]; with compression they
#'   span `chunk_rows` rows instead (a compressed chunk is written whole, so
#'   it must not outgrow a block).
#' @param meta_types The types of metadata fields, as for [read_gct()]; the
#'   fields are written with these types.
#' @return `gctx_file`, invisibly.
#' @examples
#' if (requireNamespace("rhdf5", quietly = TRUE)) {
#'   f <- tempfile(fileext = ".gctx")
#'   gct_to_gctx(system.file("extdata", "example.gct", package = "norvelIO"), f)
#'   read_gctx_meta(f, "row")
#' }
#' @export
gct_to_gctx <- function(gct_file, gctx_file, chunk_rows = NULL, chunk = NULL,
                        type = c("double", "float"), compression_level = 0L,
                        meta_types = NULL) {
  need_package("rhdf5", "gct_to_gctx()")
  type <- check_choice(type, c("double", "float"), "type")
  level <- check_level(compression_level)
  meta_types <- check_meta_types(meta_types)
  refuse_same_file(gct_file, gctx_file)
  dims <- gct_declared_dims(gct_file)
  chunk_rows <- if (is.null(chunk_rows)) gct_block_rows(dims) else check_chunk_rows(chunk_rows, "chunk_rows")
  if (!is.null(chunk)) chunk <- check_chunk(chunk, Inf, Inf)
  # The metadata come as text, to be typed once over all rows.
  reader <- function(callback) {
    read_gct_chunked(gct_file, callback, chunk_rows = chunk_rows, keep.desc = TRUE,
                     meta_types = "character")
  }
  gctx_from_blocks(reader, gctx_file, chunk_rows, chunk, type, level, dims[1], meta_types)
}

# Writing the file being read would replace it before it is read whole:
# refused, whatever path (a link, a relative name) leads to it.
refuse_same_file <- function(input, output) {
  inp <- check_path(input, "gct_file")
  out <- write_target(check_path(output, "gctx_file"))
  if (!file.exists(inp) || !file.exists(out)) return(invisible())
  if (identical(normalizePath(inp), normalizePath(out))) {
    stop_argument("cannot convert '%s' to '%s': it is the same file, which the conversion would replace",
                  input, output)
  }
  invisible()
}
