# GCTX: reading (whole, in part, lazily), writing, converting.  The round
# trips use generated matrices and always run; the real files are read
# where the corpus is present.

realdata <- Sys.getenv("NORVELIO_REALDATA", "/work/shared/realdata")

skip_without_hdf5 <- function() {
  skip_if_not_installed("rhdf5")
}

skip_without_realdata <- function() {
  skip_without_hdf5()
  skip_if_not(dir.exists(file.path(realdata, "gctx")), "the real-data corpus is absent")
}

# A GCT 1.3 export parsed with base R alone: the text of its values and
# metadata, for comparison with what the GCTX reader gives.
read_export <- function(path) {
  lines <- readLines(path, n = 3L)
  dims <- as.integer(strsplit(lines[2], "\t")[[1]])
  tab <- read.delim(path, skip = 2L, header = TRUE, check.names = FALSE,
                    colClasses = "character", quote = "", comment.char = "",
                    na.strings = character())
  nrf <- dims[3]
  # The last rows are the data rows; those before them the column metadata
  # lines that are present.
  data <- tab[seq(nrow(tab) - dims[1] + 1L, nrow(tab)), , drop = FALSE]
  cmeta <- tab[seq_len(nrow(tab) - dims[1]), , drop = FALSE]
  value_cols <- seq(nrf + 2L, ncol(tab))
  list(row_ids = data[[1]], col_ids = names(tab)[value_cols],
       values = as.matrix(data[, value_cols]),
       rmeta = data[, seq(2L, length.out = nrf), drop = FALSE],
       cmeta = setNames(lapply(seq_len(nrow(cmeta)),
                               function(i) unlist(cmeta[i, value_cols], use.names = FALSE)),
                        cmeta[[1]]))
}

# Each metadata field of the GCTX that the export holds agrees with it: text
# as written, numbers to the export's printed precision.
expect_meta_agrees <- function(frame, export_fields, label) {
  common <- intersect(names(frame), names(export_fields))
  expect_gt(length(common), 0)
  for (f in common) {
    got <- frame[[f]]
    txt <- export_fields[[f]]
    if (is.character(got)) {
      expect_identical(ifelse(is.na(got), "na", got), txt, info = paste(label, f))
    } else {
      decimals <- max(nchar(sub("^[^.]*[.]?", "", txt)))
      expect_lte(max(abs(got - as.numeric(txt))), 0.5 * 10^-decimals + 1e-6,
                 label = paste(label, f))
    }
  }
}

real_files <- list(
  list(gctx = "modzs_n25x50.gctx", gct = "modzs_n25x50.gct", dim = c(50L, 25L),
       rfields = c("is_bing", "is_lm", "pr_gene_id", "pr_gene_symbol", "pr_gene_title"),
       ncfields = 15L),
  list(gctx = "modzs_n272x978.gctx", gct = "modzs_n272x978.gct", dim = c(978L, 272L),
       rfields = c("is_bing", "is_lm", "pr_gene_id", "pr_gene_symbol", "pr_gene_title"),
       ncfields = 15L)
)

test_that("the real GCTX files read with their dimensions, ids and metadata, agreeing with their exports", {
  skip_without_realdata()
  for (case in real_files) {
    m <- read_gctx(file.path(realdata, "gctx", case$gctx))
    ex <- read_export(file.path(realdata, "gct", case$gct))
    expect_identical(dim(m), case$dim, info = case$gctx)
    expect_true(is.double(m))
    # Ids without the padding of fixed-length strings.
    expect_identical(rownames(m), ex$row_ids, info = case$gctx)
    expect_identical(colnames(m), ex$col_ids, info = case$gctx)
    expect_false(any(grepl(" $", c(rownames(m), colnames(m)))))
    # Values to the export's printed precision (2 or 4 decimals).
    decimals <- max(nchar(sub("^[^.]*[.]?", "", ex$values)))
    expect_lte(max(abs(m - array(as.numeric(ex$values), dim(m)))), 0.5 * 10^-decimals + 1e-6,
               label = case$gctx)
    rd <- attr(m, "rdesc")
    cd <- attr(m, "cdesc")
    expect_identical(names(rd), case$rfields)
    expect_identical(ncol(cd), case$ncfields)
    expect_identical(rownames(rd), rownames(m))
    expect_identical(rownames(cd), colnames(m))
    # The export repeats the ids as a field named "id".
    if ("id" %in% names(ex$rmeta)) expect_identical(ex$rmeta$id, rownames(m))
    if ("id" %in% names(ex$cmeta)) expect_identical(ex$cmeta$id, colnames(m))
    expect_meta_agrees(rd, ex$rmeta, case$gctx)
    expect_meta_agrees(cd, ex$cmeta, case$gctx)
  }
})

test_that("the real files' metadata keep their stored types; text fields are typed", {
  skip_without_realdata()
  new <- read_gctx_meta(file.path(realdata, "gctx", "modzs_n25x50.gctx"), "col")
  old <- read_gctx_meta(file.path(realdata, "gctx", "modzs_n272x978.gctx"), "col")
  # 32-bit integer datasets in the newer file, float32 in the older one.
  expect_type(new$distil_nsample, "integer")
  expect_type(old$distil_nsample, "double")
  # pr_gene_id is text in the older file and reads as integers.
  expect_type(read_gctx_meta(file.path(realdata, "gctx", "modzs_n272x978.gctx"))$pr_gene_id,
              "integer")
  # Space padding is gone, inner spaces and bytes are kept.
  expect_identical(old$pert_idose[1], "10 \xb5M")
  expect_identical(old$pert_itime[1], "6 h")
})

test_that("slices of the real files are identical to the whole read subset", {
  skip_without_realdata()
  f <- file.path(realdata, "gctx", "modzs_n272x978.gctx")
  whole <- read_gctx(f)
  cases <- list(
    list(rows = c("222103_at", "200814_at", "222103_at"), cols = c(5, 2, 2, 200)),
    list(rows = NULL, cols = colnames(whole)[c(272, 1, 100:110)]),
    list(rows = 978:1, cols = NULL),
    list(rows = integer(), cols = 1:3)
  )
  for (case in cases) {
    ri <- if (is.character(case$rows)) match(case$rows, rownames(whole)) else case$rows
    ci <- if (is.character(case$cols)) match(case$cols, colnames(whole)) else case$cols
    want <- whole[if (is.null(ri)) TRUE else ri, if (is.null(ci)) TRUE else ci, drop = FALSE]
    attr(want, "rdesc") <- if (is.null(ri)) attr(whole, "rdesc") else attr(whole, "rdesc")[ri, , drop = FALSE]
    attr(want, "cdesc") <- if (is.null(ci)) attr(whole, "cdesc") else attr(whole, "cdesc")[ci, , drop = FALSE]
    expect_identical(read_gctx(f, rows = case$rows, cols = case$cols), want)
  }
})

test_that("a GCTX written from a real file has the dataset types of that file", {
  skip_without_realdata()
  src <- file.path(realdata, "gctx", "modzs_n25x50.gctx")
  out <- withr_tempfile(".gctx")
  write_gctx(read_gctx(src), out)
  describe <- function(path) {
    fid <- rhdf5::H5Fopen(path, flags = "H5F_ACC_RDONLY")
    on.exit(rhdf5::H5Fclose(fid))
    ls <- rhdf5::h5ls(fid)
    ls <- ls[ls$otype == "H5I_DATASET", ]
    paths <- paste0(ls$group, "/", ls$name)
    t(vapply(paths, function(p) {
      did <- rhdf5::H5Dopen(fid, p)
      on.exit(rhdf5::H5Dclose(did))
      tid <- rhdf5::H5Dget_type(did)
      c(rhdf5::H5Tget_size(tid), if (ls$dclass[paths == p] == "STRING") rhdf5::H5Tget_strpad(tid) else NA,
        ls$dclass[paths == p], ls$dim[paths == p])
    }, character(4)))
  }
  expect_identical(describe(out), describe(src))
  expect_identical(rhdf5::h5readAttributes(out, "/")$version,
                   rhdf5::h5readAttributes(src, "/")$version)
  expect_identical(read_gctx(out), read_gctx(src))
})

# A random matrix with the values that are easy to lose, and metadata of
# every type a reader gives.
random_gctx_matrix <- function(nr, nc, seed) {
  set.seed(seed)
  x <- matrix(rnorm(nr * nc) * 10^sample(-300:300, nr * nc, TRUE), nr, nc,
              dimnames = list(paste0("g", seq_len(nr)), sprintf("s%03d", seq_len(nc))))
  special <- c(NA, NaN, Inf, -Inf, 0, -0, 5e-324, -2.2e-308, .Machine$double.xmax)
  x[sample(length(x), length(special))] <- special
  attr(x, "rdesc") <- data.frame(
    symbol = c(sample(c("TP53", "\u00b5-crystallin", "trailing blank "), nr, TRUE)[-1], NA),
    entrez = c(sample(1e6, nr - 1), NA),
    score = c(rnorm(nr - 1), NA),
    row.names = rownames(x), check.names = FALSE, stringsAsFactors = FALSE)
  attr(x, "cdesc") <- data.frame(
    zeta = sample(letters, nc, TRUE), dose = runif(nc), n = sample(10L, nc, TRUE),
    row.names = colnames(x), check.names = FALSE, stringsAsFactors = FALSE)
  x
}

test_that("write_gctx then read_gctx gives back the identical matrix and metadata", {
  skip_without_hdf5()
  x <- random_gctx_matrix(37, 23, 1)
  f <- withr_tempfile(".gctx")
  for (args in list(list(), list(chunk = c(1, 1)), list(chunk = c(5, 3), compression_level = 6),
                    list(chunk = c(1000, 1000)), list(compression_level = 9))) {
    do.call(write_gctx, c(list(x, f), args))
    expect_identical(read_gctx(f), x, info = deparse(args))
  }
  # Fields in the order written, not the order HDF5 lists them in.
  expect_identical(names(read_gctx_meta(f, "col")), c("zeta", "dose", "n"))
})

test_that("matrices without metadata, integer matrices and empty matrices round-trip", {
  skip_without_hdf5()
  f <- withr_tempfile(".gctx")
  x <- matrix(1:6, 2, dimnames = list(c("a", "b"), c("1", "2", "3")))
  write_gctx(x, f)
  y <- read_gctx(f)
  storage.mode(x) <- "double"
  expect_identical(y[, , drop = FALSE], x)
  expect_identical(dim(attr(y, "rdesc")), c(2L, 0L))
  expect_identical(rownames(attr(y, "cdesc")), c("1", "2", "3"))
  for (d in list(c(0, 3), c(3, 0), c(0, 0))) {
    e <- matrix(numeric(), d[1], d[2],
                dimnames = list(as.character(seq_len(d[1])), as.character(seq_len(d[2]))))
    write_gctx(e, f)
    expect_identical(dim(read_gctx(f)), as.integer(d))
  }
})

test_that("float values are each rounded to the nearest single-precision number", {
  skip_without_hdf5()
  x <- random_gctx_matrix(20, 10, 2)
  x[] <- rnorm(200) * 10^sample(-45:45, 200, TRUE)
  x[1:6, 1] <- c(1e300, -1e300, 1e-50, 1 + 2^-30, NA, -0)
  f <- withr_tempfile(".gctx")
  write_gctx(x, f, type = "float")
  y <- read_gctx(f)
  # writeBin's size = 4 rounds as a C float does.
  want <- readBin(writeBin(as.vector(x), raw(), size = 4), "double", size = 4, n = length(x))
  ok <- !is.na(x)
  expect_identical(as.vector(y)[ok], want[ok])
  expect_identical(y[c(1:4, 6), 1], c(g1 = Inf, g2 = -Inf, g3 = 0, g4 = 1, g6 = 0))
  expect_identical(1 / y[6, 1], -Inf)
  # A float has no NA of R: missing values come back as NaN.
  expect_true(is.nan(y[5, 1]))
  expect_identical(attr(y, "rdesc"), attr(x, "rdesc"))
})

test_that("rows and columns are selected by id or position, repeated and in any order", {
  skip_without_hdf5()
  x <- random_gctx_matrix(30, 40, 3)
  f <- withr_tempfile(".gctx")
  write_gctx(x, f, chunk = c(7, 3))
  whole <- read_gctx(f)
  cases <- list(
    list(rows = c("g3", "g1", "g3"), cols = NULL),
    list(rows = NULL, cols = c(40, 1, 2, 3, 20, 2)),
    list(rows = 30:1, cols = c("s010", "s009")),
    list(rows = c(5, 5, 5), cols = c(1, 40)),
    list(rows = character(), cols = NULL),
    list(rows = 1:3, cols = integer()),
    list(rows = factor(c("g2", "g1")), cols = 3)
  )
  for (case in cases) {
    ri <- if (is.numeric(case$rows)) case$rows else match(as.character(case$rows), rownames(x))
    ci <- if (is.numeric(case$cols)) case$cols else match(as.character(case$cols), colnames(x))
    want <- whole[if (is.null(case$rows)) TRUE else ri, if (is.null(case$cols)) TRUE else ci,
                  drop = FALSE]
    attr(want, "rdesc") <- if (is.null(case$rows)) attr(whole, "rdesc") else attr(whole, "rdesc")[ri, , drop = FALSE]
    attr(want, "cdesc") <- if (is.null(case$cols)) attr(whole, "cdesc") else attr(whole, "cdesc")[ci, , drop = FALSE]
    expect_identical(read_gctx(f, rows = case$rows, cols = case$cols), want,
                     info = deparse(case))
    if (!is.null(case$cols)) {
      expect_identical(read_gctx_meta(f, "col", case$cols), attr(want, "cdesc"))
    }
    attr(want, "rdesc") <- attr(want, "cdesc") <- NULL
    expect_identical(read_gctx(f, rows = case$rows, cols = case$cols, meta = FALSE), want)
  }
})

test_that("unknown ids and positions out of range are errors that name them", {
  skip_without_hdf5()
  x <- random_gctx_matrix(10, 10, 4)
  f <- withr_tempfile(".gctx")
  write_gctx(x, f)
  expect_error(read_gctx(f, rows = c("g1", "nope")),
               "1 row id in 'rows' is not in the file: 'nope'", fixed = TRUE)
  expect_error(read_gctx(f, cols = c(paste0("x", 1:7), "s001", "x1")),
               "7 column ids in 'cols' are not in the file: 'x1', 'x2', 'x3', 'x4', 'x5', ...",
               fixed = TRUE)
  expect_error(read_gctx(f, cols = c(1, 11, 12)),
               "2 column positions in 'cols' are out of range: 11, 12 (the file has 10 columns)",
               fixed = TRUE)
  shape <- "'rows' must be ids (a character vector) or positions (whole numbers >= 1)"
  expect_error(read_gctx(f, rows = c(1, NA)), shape, fixed = TRUE)
  expect_error(read_gctx(f, rows = 1.5), shape, fixed = TRUE)
  expect_error(read_gctx(f, rows = 0), shape, fixed = TRUE)
  expect_error(read_gctx(f, rows = TRUE), shape, fixed = TRUE)
  expect_error(read_gctx_meta(f, "row", ids = "zz"), "1 row id in 'rows' is not in the file: 'zz'",
               fixed = TRUE)
})

test_that("lazy reading gives a DelayedMatrix on the file with the ids as dimnames", {
  skip_without_hdf5()
  skip_if_not_installed("HDF5Array")
  x <- random_gctx_matrix(25, 12, 5)
  f <- withr_tempfile(".gctx")
  write_gctx(x, f, type = "float")
  whole <- read_gctx(f, meta = FALSE)
  lz <- read_gctx(f, lazy = TRUE)
  expect_s4_class(lz, "DelayedMatrix")
  expect_identical(dimnames(lz), dimnames(whole))
  expect_identical(as.matrix(lz), whole)
  part <- read_gctx(f, rows = c("g5", "g1"), cols = c(12, 1, 1), lazy = TRUE)
  expect_identical(as.matrix(part), whole[c("g5", "g1"), c(12, 1, 1), drop = FALSE])
  # Block processing over the file gives what the matrix in memory gives.
  expect_equal(DelayedArray::rowSums(lz), rowSums(whole))
  expect_identical(read_gctx_meta(f, "row"), attr(x, "rdesc"))
})

test_that("per-gene statistics by blocks of columns on BiocParallel workers are those of the matrix", {
  skip_without_hdf5()
  skip_if_not_installed("HDF5Array")
  skip_if_not_installed("BiocParallel")
  set.seed(15)
  m <- matrix(rnorm(60 * 45, mean = 3), 60, 45,
              dimnames = list(sprintf("g%02d", 1:60), sprintf("s%02d", 1:45)))
  f <- withr_tempfile(".gctx")
  write_gctx(m, f, chunk = c(60, 4))
  stats <- function(x, bp) {
    parts <- DelayedArray::blockApply(
      x, function(b) cbind(sum = rowSums(b), sq = rowSums(b^2)),
      grid = DelayedArray::colAutoGrid(x, ncol = 7), BPPARAM = bp)
    tot <- Reduce(`+`, parts)
    n <- ncol(x)
    mean <- tot[, "sum"] / n
    list(blocks = length(parts), mean = unname(mean),
         sd = unname(sqrt((tot[, "sq"] - n * mean^2) / (n - 1))))
  }
  params <- list(serial = BiocParallel::SerialParam())
  # Forked workers open the file in each process.
  if (.Platform$OS.type == "unix") params$forked <- BiocParallel::MulticoreParam(2)
  for (name in names(params)) {
    got <- stats(read_gctx(f, lazy = TRUE), params[[name]])
    expect_identical(got$blocks, 7L, info = name)
    expect_equal(got$mean, unname(rowMeans(m)), tolerance = 1e-12, info = name)
    expect_equal(got$sd, unname(apply(m, 1, sd)), tolerance = 1e-10, info = name)
    # A lazy selection is processed the same way.
    got <- stats(read_gctx(f, rows = c("g07", "g01"), cols = 45:20, lazy = TRUE), params[[name]])
    expect_equal(got$mean, unname(rowMeans(m[c(7, 1), 45:20])), tolerance = 1e-12, info = name)
  }
})

test_that("ids and text fields stored space-padded lose the padding, and only then", {
  skip_without_hdf5()
  x <- random_gctx_matrix(4, 3, 12)
  attr(x, "rdesc")$symbol <- c("trailing blank ", "a", "b", "c")
  f <- withr_tempfile(".gctx")
  write_gctx(x, f)
  # Null-terminated strings keep their trailing blanks.
  expect_identical(read_gctx_meta(f)$symbol, attr(x, "rdesc")$symbol)
  # Rewrite the row ids and one field as an older writer stored them:
  # fixed-length strings padded with spaces.
  padded <- function(path, values, size) {
    rhdf5::h5delete(f, path)
    fid <- rhdf5::H5Fopen(f)
    on.exit(rhdf5::H5Fclose(fid))
    tid <- rhdf5::H5Tcopy("H5T_C_S1")
    rhdf5::H5Tset_size(tid, size)
    rhdf5::H5Tset_strpad(tid, "SPACEPAD")
    sid <- rhdf5::H5Screate_simple(length(values))
    did <- rhdf5::H5Dcreate(fid, path, tid, sid)
    rhdf5::H5Dwrite(did, formatC(values, width = -size))
    rhdf5::H5Dclose(did)
    rhdf5::H5Sclose(sid)
  }
  padded("/0/META/ROW/id", rownames(x), 8L)
  padded("/0/META/ROW/symbol", c("a b", "7", "na", "x"), 6L)
  got <- read_gctx(f)
  expect_identical(rownames(got), rownames(x))
  expect_identical(attr(got, "rdesc")$symbol, c("a b", "7", NA, "x"))
})

test_that("files that are not GCTX are refused, saying what was expected and found", {
  skip_without_hdf5()
  text <- write_bytes("#1.3\n1\t1\t0\t0\n")
  expect_error(read_gctx(text),
               "is not a GCTX file: expected an HDF5 file, found text beginning \"#1.3\"",
               fixed = TRUE)
  gz <- withr_tempfile(".gz")
  con <- gzfile(gz, "w"); writeLines("x", con); close(con)
  expect_error(read_gctx(gz), "expected an HDF5 file, found gzip-compressed data", fixed = TRUE)
  expect_error(read_gctx(write_bytes("")), "found an empty file", fixed = TRUE)
  expect_error(read_gctx(withr_tempfile(".gctx")), "No such file or directory", fixed = TRUE,
               class = "norvelIO_input_error")

  other <- withr_tempfile(".h5")
  rhdf5::h5createFile(other)
  rhdf5::h5write(1:3, other, "counts")
  expect_error(read_gctx(other),
               "expected the matrix dataset at /0/DATA/0/matrix, found nothing",
               fixed = TRUE)
  x <- random_gctx_matrix(4, 3, 6)
  f <- withr_tempfile(".gctx")
  write_gctx(x, f)
  rhdf5::h5delete(f, "/0/META/COL/id")
  expect_error(read_gctx(f), "expected the column ids at /0/META/COL/id, found nothing", fixed = TRUE)
  write_gctx(x, f)
  rhdf5::h5delete(f, "/0/META/ROW/id")
  rhdf5::h5write(c("a", "b"), f, "/0/META/ROW/id")
  expect_error(read_gctx(f), "expected 4 row ids at /0/META/ROW/id (the matrix has 4 rows), found 2",
               fixed = TRUE)
  rhdf5::h5closeAll()
})

test_that("write_gctx refuses what the layout cannot hold", {
  skip_without_hdf5()
  f <- withr_tempfile(".gctx")
  x <- random_gctx_matrix(4, 3, 7)
  expect_error(write_gctx(unname(x), f), "'x' must have row names")
  expect_error(write_gctx(matrix("a", 1, 1, dimnames = list("a", "b")), f), "numeric matrix")
  y <- x
  attr(y, "rdesc")$id <- rev(rownames(x))
  expect_error(write_gctx(y, f), "field named \"id\" that differs from the row ids")
  y <- x
  attr(y, "cdesc") <- attr(y, "cdesc")[, c(1, 1)]
  names(attr(y, "cdesc")) <- c("k", "k")
  expect_error(write_gctx(y, f), "has the field \"k\" twice")
  y <- x
  attr(y, "cdesc")$when <- as.list(1:3)
  expect_error(write_gctx(y, f), "field \"when\" is of class list")
  expect_error(write_gctx(x, f, compression_level = 10), "'compression_level'")
  expect_error(write_gctx(x, f, chunk = c(0, 1)), "'chunk'")
  y <- x
  attr(y, "cdesc") <- cbind(id = colnames(x), attr(x, "cdesc"), id = colnames(x))
  expect_error(write_gctx(y, f), "'cdesc' has the field \"id\" twice", fixed = TRUE)
  expect_false(file.exists(f))
})

# GCT 1.3 files written by some tools repeat the ids as a metadata field
# named "id", which read_gct() gives as a field like any other; in the
# GCTX layout that name is the id dataset.  Each case is a GCT 1.3 text
# (its rows "g..." or numbers, columns "s..."), written to a file.
id_field_cases <- list(
  first = c("#1.3", "2\t2\t2\t1", "id\tid\tsym\ts1\ts2", "dose\tna\tna\t1\t2",
            "g1\tg1\tA\t1\t2", "g2\tg2\tB\t3\t4"),
  middle_of_columns = c("#1.3", "2\t2\t1\t3", "id\tsym\ts1\ts2", "dose\tna\t1\t2",
                        "id\tna\ts1\ts2", "cell\tna\tx\ty", "g1\tA\t1\t2", "g2\tB\t3\t4"),
  only_field = c("#1.3", "2\t2\t1\t0", "id\tid\ts1\ts2", "g1\tg1\t1\t2", "g2\tg2\t3\t4"),
  # Numeric ids: the field reads as integers (or doubles), the ids as text.
  typed_integer = c("#1.3", "3\t1\t2\t0", "id\tsym\tid\ts1", "5720\tA\t5720\t1",
                    "466\tB\t466\t2", "6009\tC\t6009\t3"),
  typed_double = c("#1.3", "2\t1\t1\t0", "id\tid\ts1", "1.50\t1.50\t1", "2\t2\t2"),
  repeated_ids = c("#1.3", "3\t1\t1\t0", "id\tid\ts1", "g1\tg1\t1", "g1\tg1\t2",
                   "g2\tg2\t3")
)

test_that("a metadata field named id that repeats the ids survives every round trip", {
  skip_without_hdf5()
  f <- withr_tempfile(".gctx")
  gct <- withr_tempfile(".gct")
  for (name in names(id_field_cases)) {
    writeLines(id_field_cases[[name]], gct)
    x <- read_gct(gct)
    expect_true("id" %in% c(names(attr(x, "rdesc")), names(attr(x, "cdesc"))), info = name)
    write_gctx(x, f)
    expect_identical(read_gctx(f), x, info = name)
    # The ids are stored once: no dataset besides the id dataset holds them.
    ls <- rhdf5::h5ls(f)
    expect_identical(sum(ls$name == "id"), 2L, info = name)
    # A selection subsets the field with the others.
    want <- x[2:1, 1, drop = FALSE]
    attr(want, "rdesc") <- attr(x, "rdesc")[2:1, , drop = FALSE]
    attr(want, "cdesc") <- attr(x, "cdesc")[1, , drop = FALSE]
    expect_identical(read_gctx(f, rows = 2:1, cols = 1), want, info = name)
    expect_identical(read_gctx_meta(f, "col", 1), attr(want, "cdesc"), info = name)
    # The conversion, a row at a time (the field typed block by block).
    for (rows in list(1, NULL)) {
      gct_to_gctx(gct, f, chunk_rows = rows)
      expect_identical(read_gctx(f), x, info = paste(name, rows))
    }
    # And back to GCT 1.3.
    write_gct(read_gctx(f), gct, version = "1.3")
    expect_identical(read_gct(gct), x, info = name)
  }
  # Built in R: the ids as text in a field "id" come back as text, even
  # where the GCT reader would type them as numbers.
  x <- matrix(1:4, 2, dimnames = list(c("1", "2"), c("a", "b")))
  storage.mode(x) <- "double"
  attr(x, "rdesc") <- data.frame(k = 1:2, id = c("1", "2"), row.names = rownames(x))
  attr(x, "cdesc") <- data.frame(id = factor(c("a", "b")), row.names = colnames(x))
  write_gctx(x, f)
  y <- read_gctx(f)
  expect_identical(attr(y, "rdesc"), attr(x, "rdesc"))
  expect_identical(attr(y, "cdesc")$id, c("a", "b"))
  attr(x, "rdesc")$id <- c(1, 2)
  expect_error(write_gctx(x, f), "field named \"id\" that differs from the row ids",
               fixed = TRUE)
})

test_that("the real files and their GCT 1.3 exports round-trip through the other format", {
  skip_without_realdata()
  gct <- withr_tempfile(".gct")
  gctx <- withr_tempfile(".gctx")
  # GCTX -> GCT 1.3: the older file's float32 fields of whole numbers stay
  # doubles.
  for (name in c("modzs_n25x50.gctx", "modzs_n272x978.gctx")) {
    x <- read_gctx(file.path(realdata, "gctx", name))
    write_gct(x, gct, version = "1.3")
    expect_identical(read_gct(gct), x, info = name)
  }
  # GCT 1.3 -> GCTX: the 978-row export repeats its ids as row and column
  # fields named "id".  (The 50-row export is malformed as published.)
  for (name in c("modzs_n272x978.gct", "test_p100.gct")) {
    path <- file.path(realdata, "gct", name)
    x <- read_gct(path)
    write_gctx(x, gctx)
    expect_identical(read_gctx(gctx), x, info = name)
    gct_to_gctx(path, gctx, chunk_rows = 100)
    expect_identical(read_gctx(gctx), x, info = name)
  }
})

# A stand-in for the chunked GCT reader: hands the rows of a matrix to the
# callback in blocks, each with its text metadata typed over the block
# alone.
block_reader <- function(x, block_rows) {
  function(callback) {
    for (s in seq(1, nrow(x), by = block_rows)) {
      i <- s:min(nrow(x), s + block_rows - 1)
      b <- x[i, , drop = FALSE]
      rd <- attr(x, "rdesc")[i, , drop = FALSE]
      text <- vapply(rd, is.character, NA)
      rd[text] <- lapply(rd[text], norvelIO:::meta_column)
      attr(b, "rdesc") <- rd
      attr(b, "cdesc") <- attr(x, "cdesc")
      callback(b)
    }
  }
}

test_that("a GCTX built block by block holds the matrix and its metadata typed over all rows", {
  skip_without_hdf5()
  x <- random_gctx_matrix(53, 9, 8)
  # Text in one block only: the whole field is text.
  attr(x, "rdesc")$mixed <- c(as.character(1:40), "x", as.character(42:53))
  f <- withr_tempfile(".gctx")
  for (level in c(0L, 5L)) {
    for (rows in c(1, 10, 53, 100)) {
      norvelIO:::gctx_from_blocks(block_reader(x, rows), f, rows, NULL, "double", level,
                                  nrow_hint = 53)
      expect_identical(read_gctx(f), x, info = paste(level, rows))
    }
  }
  # A block wider than 1024 chunks is written in runs of columns.
  x <- random_gctx_matrix(7, 2100, 16)
  norvelIO:::gctx_from_blocks(block_reader(x, 3), f, 3, c(2, 1), "double", 0L)
  expect_identical(read_gctx(f), x)
})

test_that("blocks that disagree are an error and leave no file behind", {
  skip_without_hdf5()
  x <- random_gctx_matrix(10, 4, 13)
  f <- withr_tempfile(".gctx")
  other_cols <- function(callback) {
    callback(x[1:5, , drop = FALSE])
    y <- x[6:10, , drop = FALSE]
    colnames(y)[2] <- "zz"
    callback(y)
  }
  expect_error(norvelIO:::gctx_from_blocks(other_cols, f, 5, NULL, "double", 0L),
               "the block of rows from 6 has other columns than the first block", fixed = TRUE)
  expect_false(file.exists(f))
  other_fields <- function(callback) {
    b <- x[1:5, , drop = FALSE]
    attr(b, "rdesc") <- attr(x, "rdesc")[1:5, ]
    callback(b)
    b <- x[6:10, , drop = FALSE]
    attr(b, "rdesc") <- attr(x, "rdesc")[6:10, 2:1]
    callback(b)
  }
  expect_error(norvelIO:::gctx_from_blocks(other_fields, f, 5, NULL, "double", 0L),
               "different row-metadata fields", fixed = TRUE)
  expect_false(file.exists(f))
})

test_that("gct_to_gctx converts a GCT file as the whole read gives it", {
  skip_without_hdf5()
  skip_if_not(exists("read_gct_chunked", asNamespace("norvelIO")))
  x <- random_gctx_matrix(45, 7, 9)
  gct <- withr_tempfile(".gct")
  out <- withr_tempfile(".gctx")
  write_gct(x, gct, version = "1.3")
  whole <- read_gct(gct)
  for (rows in list(4, 45, NULL)) {
    gct_to_gctx(gct, out, chunk_rows = rows)
    expect_identical(read_gctx(out), whole)
  }
})

test_that("scattered selections read in batches give the same matrix", {
  skip_without_hdf5()
  x <- random_gctx_matrix(300, 200, 10)
  f <- withr_tempfile(".gctx")
  write_gctx(x, f, chunk = c(50, 4))
  whole <- read_gctx(f, meta = FALSE)
  set.seed(11)
  rows <- c(sample(300, 150, TRUE), 1, 300)
  cols <- c(seq(1, 200, by = 2), 199, 3)
  fid <- rhdf5::H5Fopen(f, flags = "H5F_ACC_RDONLY")
  on.exit(rhdf5::H5Fclose(fid))
  # Straight into the result, or through rhdf5's conversion a batch at a
  # time; few row runs (read as they are) and many (read as their span).
  few_rows <- c(7, 3, 3, 150:160, 299)
  for (direct in c(TRUE, FALSE)) {
    for (runs in list(c(1L, 1L), c(2L, 3L), c(64L, 256L))) {
      info <- paste(direct, deparse(runs))
      for (r in list(rows, few_rows)) {
        got <- norvelIO:::gctx_read_values(fid, r, cols, dim(x), runs[1], runs[2], direct)
        expect_identical(got, unname(whole[r, cols]), info = info)
        got <- norvelIO:::gctx_read_values(fid, r, NULL, dim(x), runs[1], runs[2], direct)
        expect_identical(got, unname(whole[r, ]), info = info)
      }
      got <- norvelIO:::gctx_read_values(fid, NULL, cols, dim(x), runs[1], runs[2], direct)
      expect_identical(got, unname(whole[, cols]), info = info)
    }
  }
})

test_that("a few columns of a large file are read without reading the file", {
  skip_without_hdf5()
  skip_if_not(file.exists("/proc/self/io"), "no /proc/self/io to count the bytes read")
  bytes_read <- function() {
    io <- readLines("/proc/self/io")
    as.numeric(sub("^rchar: ", "", io[startsWith(io, "rchar:")]))
  }
  set.seed(14)
  nr <- 500
  nc <- 2000
  x <- matrix(rnorm(nr * nc), nr, nc,
              dimnames = list(sprintf("g%03d", seq_len(nr)), sprintf("s%04d", seq_len(nc))))
  f <- withr_tempfile(".gctx")
  cols <- c("s1999", "s0007", "s1000", "s0500", "s0007")
  # One column per chunk: the ids and four columns of the 8 MB of values
  # are well under a tenth of it.  With the default chunks (65 columns of
  # these 500 rows), the four chunks that hold those columns.
  for (case in list(list(chunk = c(500, 1), share = 0.1), list(chunk = NULL, share = 0.2))) {
    write_gctx(x, f, chunk = case$chunk)
    invisible(read_gctx(f, cols = 1))
    before <- bytes_read()
    got <- read_gctx(f, cols = cols)
    used <- bytes_read() - before
    expect_identical(unclass(got)[, ], x[, cols])
    expect_lt(used, case$share * file.size(f))
  }
})

test_that("the dimensions a GCT declares are read from plain and compressed files", {
  cases <- list(
    list("#1.2\n3\t2\nName\tDescription\ta\tb\n", c(3, 2)),
    list("#1.3\n978\t272\t6\t16\nid\tx\n", c(978, 272)),
    list("#1.2\t\t\n7129\t38\t\t\n", c(7129, 38)),
    list("#1203\t18\nName\tDescription\n", NULL),
    list("#1.2\n7 4\nName\n", NULL),
    list("", NULL)
  )
  for (case in cases) {
    f <- write_bytes(case[[1]], ".gct")
    expect_identical(norvelIO:::gct_declared_dims(f), case[[2]], info = case[[1]])
    gz <- withr_tempfile(".gct.gz")
    con <- gzfile(gz, "wb")
    writeBin(charToRaw(case[[1]]), con)
    close(con)
    expect_identical(norvelIO:::gct_declared_dims(gz), case[[2]], info = case[[1]])
  }
  expect_identical(norvelIO:::gct_block_rows(c(20000, 10000)), 209L)
  expect_identical(norvelIO:::gct_block_rows(c(50, 25)), 50L)
})

# Writers replace a file only whole.  Each case makes a write fail
# part-way; the file it would have replaced must be as it was, and no
# temporary file may remain beside it.
test_that("a GCTX write that fails part-way leaves the old file and no temporary file", {
  skip_without_hdf5()
  skip_if_not_installed("HDF5Array")
  dir <- withr_tempfile()
  dir.create(dir)
  target <- file.path(dir, "old.gctx")
  old <- random_gctx_matrix(6, 4, 21)
  write_gctx(old, target)
  before <- readBin(target, "raw", file.size(target))
  gone <- file.path(dir, "gone.gctx")
  write_gctx(random_gctx_matrix(6, 4, 22), gone)
  lazy <- read_gctx(gone, lazy = TRUE)
  unlink(gone)
  bad_gct <- file.path(dir, "bad.gct")
  writeLines(c("#1.2", "4\t2", "Name\tDescription\ta\tb", "g1\td\t1\t2", "g2\td\t3\t4",
               "g3\td\t5", "g4"), bad_gct)
  fails <- list(
    # The values of a lazy matrix whose file is gone fail at the first block.
    lazy_source_gone = function() write_gctx(lazy, target),
    # A GCT whose third row is malformed, read a row at a time.
    gct_bad_partway = function() gct_to_gctx(bad_gct, target, chunk_rows = 1),
    metadata_refused = function() {
      x <- old
      attr(x, "cdesc")$bad <- I(as.list(1:4))
      write_gctx(x, target)
    }
  )
  for (name in names(fails)) {
    expect_error(suppressWarnings(fails[[name]]()), info = name)
    expect_identical(readBin(target, "raw", file.size(target) + 1), before, info = name)
    expect_setequal(list.files(dir, all.files = TRUE, no.. = TRUE), c("old.gctx", "bad.gct"))
  }
  expect_identical(read_gctx(target), old)
})

test_that("a GCTX write through a symbolic link replaces its target and keeps its permissions", {
  skip_without_hdf5()
  dir <- withr_tempfile()
  dir.create(file.path(dir, "data"), recursive = TRUE)
  target <- file.path(dir, "data", "x.gctx")
  write_gctx(random_gctx_matrix(5, 4, 1), target)
  Sys.chmod(target, "640", use_umask = FALSE)
  link <- file.path(dir, "link.gctx")
  file.symlink(file.path("data", "x.gctx"), link)
  new <- random_gctx_matrix(6, 5, 2)
  write_gctx(new, link)
  expect_identical(Sys.readlink(link), file.path("data", "x.gctx"))
  expect_identical(read_gctx(target), new)
  expect_identical(file.mode(target), as.octmode("640"))
  gct <- file.path(dir, "y.gct")
  write_gct(new, gct, version = "1.3")
  gct_to_gctx(gct, link)
  expect_identical(read_gctx(target), read_gct(gct))
  expect_identical(file.mode(target), as.octmode("640"))
  expect_identical(sort(list.files(dir, recursive = TRUE, all.files = TRUE)),
                   c("data/x.gctx", "link.gctx", "y.gct"))
  # A read-only file stays as it is (root may write it anyway).
  Sys.chmod(target, "440", use_umask = FALSE)
  skip_if(file.access(target, 2L) == 0L, "the file stays writable (run as root)")
  expect_error(write_gctx(random_gctx_matrix(5, 4, 3), link), "Permission denied", fixed = TRUE)
  expect_identical(read_gctx(target), read_gct(gct))
})

test_that("a device or a pipe in the target's place is left as it is", {
  skip_without_hdf5()
  skip_if_not(nzchar(Sys.which("mkfifo")), "no mkfifo here")
  dir <- withr_tempfile()
  dir.create(dir)
  fifo <- file.path(dir, "pipe.gctx")
  skip_if(system2("mkfifo", shQuote(fifo)) != 0, "no mkfifo here")
  link <- file.path(dir, "link.gctx")
  file.symlink("pipe.gctx", link)
  gct <- file.path(dir, "x.gct")
  write_gct(random_gctx_matrix(5, 4, 1), gct)
  writes <- list(function(f) write_gctx(random_gctx_matrix(5, 4, 1), f), function(f) gct_to_gctx(gct, f))
  for (write in writes) {
    for (f in c(fifo, link)) {
      expect_error(write(f), sprintf("cannot write '%s': it is not a regular file", f), fixed = TRUE,
                   class = "norvelIO_write_error")
    }
  }
  expect_identical(system2("test", c("-p", shQuote(fifo))), 0L)  # still a pipe
  expect_identical(Sys.readlink(link), "pipe.gctx")
  expect_identical(sort(list.files(dir, all.files = TRUE, no.. = TRUE)), c("link.gctx", "pipe.gctx", "x.gct"))
})

test_that("converting a GCT file onto itself is refused before anything is written", {
  skip_without_hdf5()
  dir <- withr_tempfile()
  dir.create(file.path(dir, "sub"), recursive = TRUE)
  gct <- file.path(dir, "x.gct")
  writeLines(c("#1.2", "1\t1", "Name\tDescription\ta", "g\td\t1"), gct)
  before <- readLines(gct)
  file.symlink(gct, link <- file.path(dir, "link.gct"))
  for (out in list(gct, link, file.path(dir, "sub", "..", "x.gct"))) {
    expect_error(gct_to_gctx(gct, out), "it is the same file", info = out)
    expect_error(gct_to_gctx(link, out), "it is the same file", info = out)
    expect_identical(readLines(gct), before)
  }
  expect_setequal(list.files(dir, all.files = TRUE, no.. = TRUE), c("x.gct", "link.gct", "sub"))
})

test_that("a reader of a GCTX being overwritten sees the old file or the new one", {
  skip_without_hdf5()
  f <- withr_tempfile(".gctx")
  ids <- list(paste0("g", 1:200), paste0("s", 1:50))
  a <- matrix(1.5, 200, 50, dimnames = ids)
  b <- matrix(2.5, 200, 50, dimnames = ids)
  write_gctx(a, f)
  # A child reads the file over and over while this process rewrites it; a
  # read of a half-written file would hold other values (or zeros).
  reader <- withr_tempfile(".R")
  writeLines(c("suppressPackageStartupMessages(library(norvelIO))",
               "f <- commandArgs(TRUE)[1]",
               "for (i in 1:60) {",
               "  m <- tryCatch(read_gctx(f, meta = FALSE), error = function(e) NULL)",
               "  cat(if (is.null(m)) 'error' else paste(unique(as.vector(m)), collapse = ' '), '\n')",
               "}",
               "cat('done\n')"), reader)
  out <- withr_tempfile(".txt")
  system2(file.path(R.home("bin"), "Rscript"), c(reader, f), env = child_r_env(),
          stdout = out, stderr = FALSE, wait = FALSE)
  deadline <- Sys.time() + 300
  repeat {
    write_gctx(b, f)
    write_gctx(a, f)
    seen <- if (file.exists(out)) readLines(out, warn = FALSE) else character()
    if ("done" %in% seen || Sys.time() > deadline) break
  }
  seen <- trimws(seen[seen != "done"])
  expect_length(seen, 60)
  expect_true(all(seen %in% c("1.5", "2.5")), info = paste(unique(seen), collapse = " | "))
})

test_that("a metadata field has one type from the GCT and from the GCTX made of it", {
  skip_without_hdf5()
  gct <- withr_tempfile(".gct")
  writeLines(c("#1.3", "3\t2\t4\t2",
               "id\tplate\tentrez\tscore\tclone\ts1\ts2",
               "dose\tna\tna\tna\tna\t10.0\t0.5",
               "well\tna\tna\tna\tna\t007\t012",
               "g1\t0001\t5720\t1.5\t2310009E13\t1\t2",
               "g2\t0002\t466\tna\t1e5\t3\t4",
               "g3\t0010\t\t-2\tn/a\t5\t6"), gct)
  x <- read_gct(gct)
  rd <- attr(x, "rdesc")
  cd <- attr(x, "cdesc")
  # Ids with leading zeros and clone names keep their text; numbers are numbers.
  expect_identical(rd$plate, c("0001", "0002", "0010"))
  expect_identical(rd$entrez, c(5720L, 466L, NA))
  expect_identical(rd$score, c(1.5, NA, -2))
  expect_identical(rd$clone, c("2310009E13", "1e5", "n/a"))
  expect_identical(cd$dose, c(10, 0.5))
  expect_identical(cd$well, c("007", "012"))
  f <- withr_tempfile(".gctx")
  for (convert in list(function() gct_to_gctx(gct, f),
                       function() gct_to_gctx(gct, f, chunk_rows = 1),
                       function() write_gctx(x, f))) {
    convert()
    y <- read_gctx(f)
    expect_identical(attr(y, "rdesc"), rd)
    expect_identical(attr(y, "cdesc"), cd)
    expect_identical(read_gctx_meta(f, "row"), rd)
  }
  # The caller names types; the same names give the same frames from both.
  types <- c(entrez = "character", plate = "integer", dose = "character")
  xt <- read_gct(gct, meta_types = types)
  gct_to_gctx(gct, f)
  yt <- read_gctx(f, meta_types = types)
  expect_identical(attr(xt, "rdesc")$plate, c(1L, 2L, 10L))
  expect_identical(attr(xt, "rdesc")$entrez, c("5720", "466", NA))
  expect_identical(attr(xt, "cdesc")$dose, c("10.0", "0.5"))
  expect_identical(attr(yt, "rdesc"), attr(xt, "rdesc"))
  # A GCTX stores 10.0 as the number 10: asked as text it is the number's text.
  expect_identical(attr(yt, "cdesc")$dose, c("10", "0.5"))
  expect_identical(attr(read_gct(gct, meta_types = "character"), "rdesc")$score,
                   c("1.5", NA, "-2"))
  # Text that is no number, asked to be one, is NA in one warning.
  expect_warning(got <- read_gct(gct, meta_types = c(clone = "double")),
                 "metadata field 'clone': 1 value is not a number and read as NA; the first: 'n/a'",
                 fixed = TRUE)
  expect_identical(attr(got, "rdesc")$clone, c(2310009e13, 1e5, NA))
  # The converter writes the types it is given.
  gct_to_gctx(gct, f, meta_types = c(plate = "integer"))
  expect_identical(read_gctx_meta(f, "row")$plate, c(1L, 2L, 10L))
  for (bad in list(c(a = "numeric"), c("character", "double"), c(a = NA), 1L, c(x = "integer", "double"))) {
    expect_error(read_gct(gct, meta_types = bad), "'meta_types' must be", info = deparse(bad))
    expect_error(read_gctx(f, meta_types = bad), "'meta_types' must be", info = deparse(bad))
  }
})

test_that("gct_to_gctx keeps the descriptions of GCT 1.2 as the row field Description", {
  skip_without_hdf5()
  gct <- withr_tempfile(".gct")
  writeLines(c("#1.2", "3\t2", "Name\tDescription\ta\tb",
               "g1\ttumor protein p53\t1\t2", "g2\t007\t3\t4", "g3\t\t5\t6"), gct)
  f <- withr_tempfile(".gctx")
  for (rows in c(1, 3)) {
    gct_to_gctx(gct, f, chunk_rows = rows)
    y <- read_gctx(f)
    # Text, whatever it looks like: a description is never a number.
    expect_identical(attr(y, "rdesc"), data.frame(Description = c("tumor protein p53", "007", NA),
                                                  row.names = c("g1", "g2", "g3")))
    expect_identical(unclass(y)[, ], unclass(read_gct(gct))[, ])
  }
})

test_that("sizes a GCTX declares are checked before anything is read", {
  skip_without_hdf5()
  f <- withr_tempfile(".gctx")
  rhdf5::h5createFile(f)
  rhdf5::h5createGroup(f, "0")
  for (g in c("0/DATA", "0/DATA/0", "0/META", "0/META/ROW", "0/META/COL")) rhdf5::h5createGroup(f, g)
  # 1e9 ids of 8 bytes and a matching matrix, in a file of a few KB.
  rhdf5::h5createDataset(f, "0/DATA/0/matrix", c(1e9, 2), storage.mode = "double",
                         chunk = c(1000, 1), level = 6)
  rhdf5::h5createDataset(f, "0/META/ROW/id", 1e9, storage.mode = "character", size = 8,
                         chunk = 1000, level = 6)
  rhdf5::h5write(c("a", "b"), f, "0/META/COL/id")
  expect_lt(file.size(f), 1e5)
  for (read in list(function() read_gctx(f), function() read_gctx(f, lazy = TRUE),
                    function() read_gctx_meta(f, "col"))) {
    took <- system.time(expect_error(read(), "is damaged: /0/DATA/0/matrix declares 1000000000 x 2 values",
                                     fixed = TRUE))
    expect_lt(took[["elapsed"]], 10)
  }
  # Ids fewer than the matrix's rows are refused before they are read.
  g <- withr_tempfile(".gctx")
  write_gctx(random_gctx_matrix(4, 3, 5), g)
  rhdf5::h5delete(g, "/0/META/COL/id")
  rhdf5::h5createDataset(g, "/0/META/COL/id", 1e9, storage.mode = "character", size = 8,
                         chunk = 1000, level = 6)
  expect_error(read_gctx(g), "expected 3 column ids at /0/META/COL/id (the matrix has 3 columns), found 1000000000",
               fixed = TRUE)
})

test_that("damaged and hostile GCTX files give an error naming the file, and never crash R", {
  skip_without_hdf5()
  skip_if_not_installed("HDF5Array")
  dir <- withr_tempfile()
  out <- suppressWarnings(system2(file.path(R.home("bin"), "Rscript"),
                                  c(test_path("gctx-corpus.R"), dir),
                                  env = child_r_env(), stdout = TRUE, stderr = FALSE))
  # The child ran to its end and exited normally (a crash at exit included).
  expect_null(attr(out, "status"))
  expect_identical(out[length(out)], "done")
  rows <- strsplit(out[-length(out)], "\t", fixed = TRUE)
  name <- vapply(rows, `[`, "", 1)
  result <- vapply(rows, `[`, "", 2)
  message <- vapply(rows, `[`, "", 3)
  expect_gt(length(name), 80)
  expect_true(all(result %in% c("ok", "error")))
  errors <- result == "error"
  expect_true(all(vapply(which(errors), function(i) grepl(name[i], message[i], fixed = TRUE), NA)),
              info = paste(name[errors], message[errors], collapse = "\n"))
  # Whatever the read did, the path could be written at once after it.
  expect_true(all(vapply(rows, `[`, "", 4) == "written"))
  expect_match(message[grepl("^link_", name)], "link to another place|cannot read /0/META/COL")
  expect_match(message[name %in% c("ids_1e9.gctx", "matrix_1e9.gctx")], "is damaged")
  expect_true(all(as.numeric(vapply(rows, `[`, "", 5))[grepl("1e9", name)] < 10))
  expect_true(all(errors[!grepl("^flip", name)]))
})

test_that("without rhdf5 the GCTX functions say which package they need", {
  # A library in which rhdf5 cannot load stands first in the child's path.
  lib <- withr_tempfile()
  dir.create(file.path(lib, "rhdf5"), recursive = TRUE)
  writeLines(c("Package: rhdf5", "Version: 0.0.1", "Built: R 4.2.2; ; 2020-01-01; unix"),
             file.path(lib, "rhdf5", "DESCRIPTION"))
  code <- sprintf(paste(".libPaths(c('%s', .libPaths()))",
                        "for (f in list(function() norvelIO::read_gctx('x.gctx'),",
                        "               function() norvelIO::write_gctx(matrix(1), 'x.gctx'),",
                        "               function() norvelIO::gct_to_gctx('x.gct', 'x.gctx')))",
                        "  cat(tryCatch(f(), error = conditionMessage), '\\n')", sep = "\n"), lib)
  out <- system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote(code)),
                 env = child_r_env(), stdout = TRUE, stderr = TRUE)
  expect_length(grep("needs the package 'rhdf5'; install it (on Debian: apt-get install r-bioc-rhdf5)",
                     out, fixed = TRUE), 3)
})

test_that("a read_gctx interrupted anywhere leaves nothing of the file open", {
  skip_without_hdf5()
  f <- withr_tempfile(".gctx")
  x <- random_gctx_matrix(400, 60, 41)
  write_gctx(x, f)
  stopped <- 0
  # Time limits of growing length stop the read at every stage: opening,
  # checking the layout, reading ids, values and metadata.
  for (limit in seq(0.002, 0.4, length.out = 40)) {
    res <- tryCatch({
      setTimeLimit(elapsed = limit, transient = TRUE)
      read_gctx(f, rows = seq(1, 400, by = 3), cols = c(60, 1:30))
      "done"
    }, error = function(e) "stopped", finally = setTimeLimit())
    stopped <- stopped + (res == "stopped")
    left <- Filter(function(h) {
      identical(tryCatch(rhdf5::H5Fget_name(h), error = function(e) ""), normalizePath(f))
    }, rhdf5::h5validObjects())
    expect_length(left, 0)
  }
  expect_gt(stopped, 0)
  write_gctx(x, f)
  expect_identical(read_gctx(f), x)
})
