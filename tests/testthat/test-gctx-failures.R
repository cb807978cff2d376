# GCTX reads and writes that fail: a full disk, damaged files, interrupts,
# time limits and the caller's own errors.  Whatever can crash R (at once
# or at its exit) runs in a child R, bounded in time.

# Runs R code in a child R with this package and the given arguments: its
# exit status (124 when it ran out of time) and its standard output.
run_child <- function(code, args = character(), seconds = 300) {
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(code, script)
  out <- suppressWarnings(system2("timeout", c(seconds, shQuote(file.path(R.home("bin"), "Rscript")),
                                               shQuote(script), shQuote(args)),
                                  env = child_r_env(), stdout = TRUE, stderr = FALSE))
  list(status = if (is.null(attr(out, "status"))) 0L else attr(out, "status"), out = out)
}

is_root_on_linux <- function() {
  identical(Sys.info()[["sysname"]], "Linux") && identical(Sys.info()[["effective_user"]], "root")
}

# A directory on a file system of 200 KB of its own, removed when the
# calling test ends; the test is skipped where none can be mounted.
small_file_system <- function(envir = parent.frame()) {
  skip_if_not(is_root_on_linux(), "mounting a file system needs root on Linux")
  dir <- tempfile()
  dir.create(dir)
  if (system2("mount", c("-t", "tmpfs", "-o", "size=200k", "tmpfs", shQuote(dir))) != 0) {
    unlink(dir, recursive = TRUE)
    skip("no tmpfs can be mounted here")
  }
  do.call(on.exit, list(substitute({
    system2("umount", shQuote(dir))
    unlink(dir, recursive = TRUE)
  }, list(dir = dir)), add = TRUE), envir = envir)
  dir
}

test_that("a GCTX write on a full disk says so, leaves the old file, and R exits normally", {
  skip_if_not_installed("rhdf5")
  skip_if_not_installed("HDF5Array")
  dir <- small_file_system()
  set.seed(3)
  big <- matrix(runif(2e5), 2000, 100, dimnames = list(paste0("g", 1:2000), paste0("s", 1:100)))
  gct <- withr_tempfile(".gct")
  write_gct(big, gct)
  res <- run_child(c(
    "suppressPackageStartupMessages(library(norvelIO))",
    "dir <- commandArgs(TRUE)[1]",
    "big <- read_gct(commandArgs(TRUE)[2])",
    "target <- file.path(dir, 'x.gctx')",
    "write_gctx(matrix(1:6 / 2, 2, 3, dimnames = list(c('a', 'b'), c('c', 'd', 'e'))), target)",
    "before <- readBin(target, 'raw', 1e6)",
    "writes <- list(",
    "  plain = function() write_gctx(big, target),",
    "  compressed = function() write_gctx(big, target, compression_level = 1),",
    "  delayed = function() write_gctx(DelayedArray::DelayedArray(big), target),",
    "  converted = function() gct_to_gctx(commandArgs(TRUE)[2], target))",
    "for (n in names(writes)) {",
    "  e <- tryCatch({writes[[n]](); NULL}, error = identity)",
    "  cat(n, class(e)[1], identical(readBin(target, 'raw', 1e6), before),",
    "      paste(list.files(dir, all.files = TRUE, no.. = TRUE), collapse = ','),",
    "      conditionMessage(e), sep = '\\t')",
    "  cat('\\n')",
    "}",
    "cat('done\\n')"), c(dir, gct))
  # The child exits normally: no HDF5 object of a failed write is left to
  # crash it at its exit.
  expect_identical(res$status, 0L)
  expect_identical(res$out[length(res$out)], "done")
  rows <- strsplit(res$out[-length(res$out)], "\t", fixed = TRUE)
  expect_identical(vapply(rows, `[`, "", 1), c("plain", "compressed", "delayed", "converted"))
  for (r in rows) {
    expect_identical(r[2:4], c("norvelIO_write_error", "TRUE", "x.gctx"), info = r[1])
    expect_match(r[5], sprintf("cannot write '%s': the disk (or the quota) is full (", file.path(dir, "x.gctx")),
                 fixed = TRUE, info = r[1])
    expect_match(r[5], "the file is left as it was", fixed = TRUE, info = r[1])
  }
})

# Damaged copies of a small file, each read in a child of its own that
# must end normally; each copy has bytes overwritten at a place that breaks
# an object the layout names (an object header, a dataset's layout).
test_that("damaged GCTX files give clean errors and R exits normally after each", {
  skip_if_not_installed("rhdf5")
  skip_if_not_installed("HDF5Array")
  dir <- withr_tempfile()
  dir.create(dir)
  set.seed(7)
  x <- matrix(rnorm(40 * 12), 40, 12, dimnames = list(sprintf("g%02d", 1:40), sprintf("s%02d", 1:12)))
  attr(x, "rdesc") <- data.frame(sym = sprintf("SYM%d", 1:40), n = 1:40, row.names = rownames(x))
  attr(x, "cdesc") <- data.frame(dose = runif(12), cell = sample(letters, 12, TRUE),
                                 row.names = colnames(x))
  base <- file.path(dir, "base.gctx")
  write_gctx(x, base, chunk = c(10, 3))
  b0 <- readBin(base, "raw", file.size(base))
  # Seeds whose damage breaks the matrix, the ids or a field, found by
  # damaging copies until each kind of failure showed.
  files <- vapply(c(158, 231, 235, 245, 290, 299), function(k) {
    set.seed(k)
    b <- b0
    len <- sample(1:16, 1)
    at <- sample(length(b) - len, 1)
    b[at + 0:(len - 1)] <- as.raw(sample(0:255, len, TRUE))
    f <- file.path(dir, sprintf("damaged%03d.gctx", k))
    writeBin(b, f)
    f
  }, "")
  code <- c(
    "suppressPackageStartupMessages(library(norvelIO))",
    "f <- commandArgs(TRUE)[1]",
    "reads <- list(function() read_gctx(f), function() read_gctx_meta(f, 'row'),",
    "              function() read_gctx(f, cols = 2, lazy = TRUE), function() read_gctx(f, rows = 3))",
    "for (r in reads) cat(tryCatch({r(); 'ok'}, error = function(e) paste(class(e)[1], conditionMessage(e))), '\\n')",
    "write_gctx(matrix(1, 1, 1, dimnames = list('a', 'b')), f)",
    "cat(identical(read_gctx(f, meta = FALSE), matrix(1, 1, 1, dimnames = list('a', 'b'))), '\\n')")
  errors <- 0
  for (f in files) {
    res <- run_child(code, f)
    expect_identical(res$status, 0L, info = f)
    expect_identical(trimws(res$out), c(trimws(res$out[1:4]), "TRUE"), info = f)
    said <- trimws(res$out[1:4])
    failed <- said != "ok"
    errors <- errors + sum(failed)
    expect_true(all(startsWith(said[failed], "norvelIO_format_error")), info = f)
    expect_true(all(grepl(f, said[failed], fixed = TRUE)), info = f)
    expect_false(any(grepl("h5checktype", said)), info = f)
  }
  expect_gt(errors, 10)
})

test_that("a write in pieces of whole chunks gives the values and the chunks of the matrix", {
  skip_if_not_installed("rhdf5")
  skip_if_not_installed("HDF5Array")
  set.seed(11)
  # More values than one piece holds, in chunks that do not divide the matrix.
  x <- matrix(round(rnorm(1300 * 900), 3), 1300, 900,
              dimnames = list(paste0("g", 1:1300), paste0("s", 1:900)))
  f <- withr_tempfile(".gctx")
  chunk_of <- function(f) {
    fid <- rhdf5::H5Fopen(f, "H5F_ACC_RDONLY")
    on.exit(rhdf5::H5Fclose(fid))
    did <- rhdf5::H5Dopen(fid, "/0/DATA/0/matrix")
    on.exit(rhdf5::H5Dclose(did), add = TRUE, after = FALSE)
    dcpl <- rhdf5::H5Dget_create_plist(did)
    on.exit(rhdf5::H5Pclose(dcpl), add = TRUE, after = FALSE)
    rev(rhdf5::H5Pget_chunk(dcpl))
  }
  for (case in list(list(NULL, 0L), list(c(300, 7), 4L), list(c(1300, 1), 1L), list(c(50, 900), 0L))) {
    write_gctx(x, f, chunk = case[[1]], compression_level = case[[2]])
    expect_identical(unclass(read_gctx(f, meta = FALSE)), x)
    want <- if (is.null(case[[1]])) norvelIO:::gctx_default_chunk(1300, 900) else case[[1]]
    expect_equal(chunk_of(f), want)
    # A DelayedMatrix in blocks of a few columns each.
    old <- DelayedArray::getAutoBlockSize()
    suppressMessages(DelayedArray::setAutoBlockSize(8 * 1300 * 20))
    write_gctx(DelayedArray::DelayedArray(x), f, chunk = case[[1]], compression_level = case[[2]])
    suppressMessages(DelayedArray::setAutoBlockSize(old))
    expect_identical(unclass(read_gctx(f, meta = FALSE)), x)
    expect_equal(chunk_of(f), want)
  }
})

test_that("SIGINT ends a long GCTX write within a second and leaves the old file whole", {
  skip_if_not_installed("rhdf5")
  skip_on_os("windows")
  dir <- withr_tempfile()
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  target <- file.path(dir, "x.gctx")
  write_gctx(matrix(1, 1, 1, dimnames = list("a", "b")), target)
  before <- readBin(target, "raw", 1e6)
  out <- file.path(dir, "out.txt")
  script <- withr_tempfile(".R")
  # 80 MB written compressed: several seconds, which one call of HDF5 took.
  writeLines(c(
    "suppressPackageStartupMessages(library(norvelIO))",
    "args <- commandArgs(TRUE)",
    "set.seed(1)",
    "x <- matrix(round(rnorm(1e7), 3), 10000, 1000, dimnames = list(paste0('g', 1:10000), paste0('s', 1:1000)))",
    "cat('start\\n', file = args[2])",
    "r <- tryCatch({write_gctx(x, args[1], compression_level = 6); 'finished'},",
    "              interrupt = function(i) 'interrupted')",
    "cat(r, format(as.numeric(Sys.time()), digits = 15), '\\n', file = args[2], append = TRUE)"), script)
  pid <- as.integer(system2("sh", c("-c", shQuote(sprintf("%s %s %s %s >/dev/null 2>&1 & echo $!",
    shQuote(file.path(R.home("bin"), "Rscript")), shQuote(script), shQuote(target), shQuote(out)))),
    env = child_r_env(), stdout = TRUE))
  on.exit(tools::pskill(pid, tools::SIGKILL), add = TRUE, after = FALSE)
  deadline <- Sys.time() + 120
  while (!file.exists(out) && Sys.time() < deadline) Sys.sleep(0.05)
  Sys.sleep(0.5)
  sent <- as.numeric(Sys.time())
  tools::pskill(pid, tools::SIGINT)
  while (file.exists(sprintf("/proc/%d", pid)) && Sys.time() < deadline) Sys.sleep(0.05)
  said <- strsplit(readLines(out)[2], " ", fixed = TRUE)[[1]]
  expect_identical(said[1], "interrupted")
  expect_lt(as.numeric(said[2]) - sent, if (nzchar(Sys.getenv("NORVELIO_SANITIZED"))) 5 else 1)
  expect_identical(readBin(target, "raw", 1e6), before)
  expect_setequal(list.files(dir, all.files = TRUE, no.. = TRUE), c("x.gctx", "out.txt"))
})

test_that("a time limit during GCTX reads and writes is said as a time limit", {
  skip_if_not_installed("rhdf5")
  skip_if_not_installed("HDF5Array")
  dir <- withr_tempfile()
  dir.create(dir)
  f <- file.path(dir, "x.gctx")
  set.seed(2)
  x <- matrix(round(rnorm(2e6), 3), 2000, 1000, dimnames = list(paste0("g", 1:2000), paste0("s", 1:1000)))
  write_gctx(x, f)
  before <- readBin(f, "raw", file.size(f))
  limited <- function(limit, expr) {
    on.exit(setTimeLimit(elapsed = Inf))
    setTimeLimit(elapsed = limit, transient = TRUE)
    tryCatch({
      expr
      "finished"
    }, error = conditionMessage)
  }
  ids <- function() vapply(rhdf5::h5validObjects(), function(h) h@ID, "")
  open_before <- ids()
  said <- character()
  for (limit in seq(0.01, 0.5, length.out = 12)) {
    said <- c(said,
              limited(limit, read_gctx(f, rows = seq(1, 2000, by = 7))),
              limited(limit, read_gctx(f, cols = 1:3, lazy = TRUE)),
              limited(limit, read_gctx_meta(f, "col")))
  }
  expect_true(all(said %in% c("finished", "reached elapsed time limit")), info = paste(unique(said), collapse = " | "))
  expect_true("reached elapsed time limit" %in% said)
  # Nothing a stopped read opened is left open.
  expect_setequal(ids(), open_before)
  took <- system.time(expect_identical(limited(0.5, write_gctx(x, f, compression_level = 6)),
                                       "reached elapsed time limit"))
  expect_lt(took[["elapsed"]], if (nzchar(Sys.getenv("NORVELIO_SANITIZED"))) 10 else 2)
  expect_identical(readBin(f, "raw", file.size(f) + 1), before)
  expect_identical(list.files(dir, all.files = TRUE, no.. = TRUE), "x.gctx")
})

test_that("an error of the caller's DelayedArray seed passes through a GCTX write as it is", {
  skip_if_not_installed("rhdf5")
  skip_if_not_installed("HDF5Array")
  env <- new.env()
  setClass("FailingSeed", slots = c(dim = "integer", dimnames = "list"), where = env)
  setMethod("dim", "FailingSeed", function(x) x@dim, where = env)
  setMethod("dimnames", "FailingSeed", function(x) x@dimnames, where = env)
  # Empty extracts (which DelayedArray makes to learn the type) succeed.
  setMethod(DelayedArray::extract_array, "FailingSeed", function(x, index) {
    len <- mapply(function(i, n) if (is.null(i)) n else length(i), index, x@dim)
    if (any(len == 0)) return(array(double(), len))
    stop(structure(class = c("seed_failure", "error", "condition"),
                   list(message = "the seed's store is offline", call = NULL)))
  }, where = env)
  on.exit(removeClass("FailingSeed", where = env), add = TRUE)
  seed <- new("FailingSeed", dim = c(4L, 3L), dimnames = list(paste0("g", 1:4), paste0("s", 1:3)))
  d <- DelayedArray::DelayedArray(seed)
  dir <- withr_tempfile()
  dir.create(dir)
  f <- file.path(dir, "x.gctx")
  expect_error(write_gctx(d, f), "the seed's store is offline", fixed = TRUE, class = "seed_failure")
  expect_length(list.files(dir, all.files = TRUE, no.. = TRUE), 0)
})

test_that("GCTX writers keep the owner, group and mode of the file they replace", {
  skip_if_not_installed("rhdf5")
  skip_if_not(is_root_on_linux(), "giving a file to another user needs root")
  dir <- withr_tempfile()
  dir.create(dir)
  f <- file.path(dir, "x.gctx")
  gct <- file.path(dir, "x.gct")
  x <- matrix(1:6 / 2, 2, 3, dimnames = list(c("a", "b"), c("c", "d", "e")))
  write_gct(x, gct)
  writes <- list(function() write_gctx(x, f), function() gct_to_gctx(gct, f))
  for (write in writes) {
    write_gctx(matrix(1, 1, 1, dimnames = list("a", "b")), f)
    expect_identical(system2("chown", c("65534:65534", shQuote(f))), 0L)
    Sys.chmod(f, "640", use_umask = FALSE)
    write()
    info <- file.info(f, extra_cols = TRUE)
    expect_identical(c(info$uid, info$gid), c(65534L, 65534L))
    expect_identical(info$mode, as.octmode("640"))
    expect_identical(unclass(read_gctx(f, meta = FALSE)), x)
  }
})

test_that("a message quoting bytes that are not UTF-8 shows them as escapes", {
  bytes <- as.raw(c(0x61, 0xff, 0xfe, 0x62, 0xc3, 0xa9, 0x63, 0xe9))
  text <- rawToChar(bytes)
  e <- tryCatch(norvelIO:::stop_format("found '%s'", text), error = identity)
  expect_true(validUTF8(conditionMessage(e)))
  expect_identical(conditionMessage(e), "found 'a\\xff\\xfeb\u00e9c\\xe9'")
  expect_identical(nchar(conditionMessage(e)), 24L)
  w <- tryCatch(norvelIO:::warn_norvelio("found '%s'", text), warning = identity)
  expect_identical(conditionMessage(w), conditionMessage(e))
  # Valid text, and text marked latin1, are kept as they are.
  expect_identical(norvelIO:::utf8_text("\u00b5 <ff> \\xff"), "\u00b5 <ff> \\xff")
  expect_identical(norvelIO:::utf8_text(iconv("\u00e9", "UTF-8", "latin1")), "\u00e9")
  # From the readers: an id asked of a GCTX file and a field of a GCT file,
  # not UTF-8, quoted by their errors.
  skip_if_not_installed("rhdf5")
  f <- withr_tempfile(".gctx")
  write_gctx(matrix(1:4 / 2, 2, 2, dimnames = list(c(rawToChar(as.raw(c(0x67, 0xff))), "b"),
                                                  c("s1", "s2"))), f)
  expect_error(read_gctx(f, rows = rawToChar(as.raw(c(0x68, 0xfe)))),
               "1 row id in 'rows' is not in the file: 'h\\xfe'", fixed = TRUE)
  gct <- write_bytes(c(charToRaw("#1.2\n1\t"), as.raw(c(0xff, 0x41)), charToRaw("\n")), ".gct")
  e <- tryCatch(read_gct(gct), error = identity)
  expect_match(conditionMessage(e), "its fields are '1' and '\\xffA'", fixed = TRUE)
  expect_true(validUTF8(conditionMessage(e)))
})
