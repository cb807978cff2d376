# A file that cannot be read is one R error in R's words from every reader,
# naming the file and nothing else; the routines themselves keep the
# kernel's report of failed opens.

readers <- list(read_gmt = read_gmt, read_gct = function(f) read_gct(f), read_chip = read_chip,
                read_varnex_exprs = read_varnex_exprs)
if (requireNamespace("rhdf5", quietly = TRUE)) readers$read_gctx <- read_gctx
routines <- list(read_gmt = function(f) .Call(norvelIO:::c_read_gmt, f),
                 read_gct = function(f) .Call(norvelIO:::c_read_gct, f, NULL, FALSE),
                 read_chip = function(f) .Call(norvelIO:::c_read_chip, f),
                 read_varnex_exprs = function(f) .Call(norvelIO:::c_read_varnex_exprs, f))

test_that("a missing file or a directory is one error in R's words, from every reader", {
  dir <- tempfile("dir")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  cases <- list(list(file.path(tempdir(), "no-such-%s%d.gmt"), "No such file or directory"),
                list(dir, "Is a directory"))
  for (reader in names(readers)) {
    for (case in cases) {
      printed <- capture.output(
        expect_balanced(err <- tryCatch(readers[[reader]](case[[1]]), error = conditionMessage)),
        type = "message")
      expect_identical(err, sprintf("cannot open file '%s': %s", case[[1]], case[[2]]), label = reader)
      expect_identical(printed, character(), label = reader)
    }
  }
})

test_that("an unreadable file is refused in R's words", {
  skip_on_os("windows")
  f <- write_bytes("S\td\tg\n")
  Sys.chmod(f, "000")
  skip_if(file.access(f, 4L) == 0L, "the file stays readable (run as root)")
  expect_error(read_gmt(f), sprintf("cannot open file '%s': Permission denied", f), fixed = TRUE)
})

test_that("a session meeting three missing files reports each one alone", {
  for (i in 1:3) {
    f <- file.path(tempdir(), sprintf("absent-%d.gct", i))
    expect_identical(tryCatch(read_gct(f), error = conditionMessage),
                     sprintf("cannot open file '%s': No such file or directory", f))
  }
})

test_that("the routines report a failed open through die, with the kernel's text", {
  # The kernel's warning buffer keeps the failed opens of earlier calls: the
  # report holds each call's alone once it is emptied.
  for (reader in names(routines)) {
    reset_kernel_warnings()
    missing <- file.path(tempdir(), sprintf("absent-%s", reader))
    printed <- capture.output(
      expect_balanced(err <- tryCatch(routines[[reader]](missing), error = conditionMessage)),
      type = "message")
    line <- sprintf("ls_createFromFile\t'%s': No such file or directory\n", missing)
    expect_identical(err, line, label = reader)
    expect_identical(printed, c(paste0("PROBLEM: ", sub("\n$", "", line)), ""), label = reader)
  }
  reset_kernel_warnings()
})

test_that("failures are classed by kind, and the GCTX functions name a missing package", {
  expect_kind <- function(expr, kind) {
    err <- tryCatch(expr, error = identity)
    expect_identical(class(err), c(paste0("norvelIO_", kind, "_error"), "norvelIO_error",
                                   "error", "condition"))
    invisible(err)
  }
  err <- expect_kind(read_gmt(file.path(tempdir(), "no-such.gmt")), "input")
  expect_identical(err$file, file.path(tempdir(), "no-such.gmt"))
  expect_kind(read_gct(tempdir()), "input")
  expect_kind(read_gct(1), "argument")
  expect_kind(read_gct(text = "x", keep.desc = NA), "argument")
  # A routine's fault of its own (an exception it does not expect) stays an
  # internal error in a write, where a fault of the file is a write error.
  failed <- function(kind) {
    list(value = NULL, warnings = character(), failure = list(kind = kind, message = "vector"))
  }
  err <- expect_kind(norvelIO:::call_routine(failed("internal"), "x.gct", writing = TRUE), "internal")
  expect_identical(conditionMessage(err), "writing 'x.gct': vector")
  expect_kind(norvelIO:::call_routine(failed("format"), "x.gct", writing = TRUE), "write")
  # The package's own default names the Debian package of a Bioconductor one.
  err <- expect_kind(norvelIO:::need_package("notInstalled.pkg", "read_gctx()"), "package")
  expect_identical(conditionMessage(err), paste(
    "read_gctx() needs the package 'notInstalled.pkg';",
    "install it (on Debian: apt-get install r-bioc-notinstalled.pkg)"))
})

test_that("a selection the file lacks reads the same from the GCT and the GCTX reader", {
  skip_if_not_installed("rhdf5")
  m <- matrix(1:8 + 0.5, 2, 4, dimnames = list(c("g1", "g2"), paste0("s", 1:4)))
  gct <- withr_tempfile(".gct")
  gctx <- withr_tempfile(".gctx")
  write_gct(m, gct)
  write_gctx(m, gctx)
  cases <- list(
    list(list(cols = 99), "1 column position in 'cols' is out of range: 99 (the file has 4 columns)"),
    list(list(rows = c(3, 1, 7, 3)), "2 row positions in 'rows' are out of range: 3, 7 (the file has 2 rows)"),
    list(list(rows = c("g9", "g1", "g8")), "2 row ids in 'rows' are not in the file: 'g9', 'g8'"),
    list(list(cols = paste0("x", 1:7)),
         "7 column ids in 'cols' are not in the file: 'x1', 'x2', 'x3', 'x4', 'x5', ..."),
    list(list(rows = 1.5), "'rows' must be ids (a character vector) or positions (whole numbers >= 1)"))
  for (case in cases) {
    for (reader in list(read_gct, read_gctx)) {
      err <- tryCatch(do.call(reader, c(list(if (identical(reader, read_gct)) gct else gctx), case[[1]])),
                      error = identity)
      expect_identical(conditionMessage(err), case[[2]])
      expect_s3_class(err, "norvelIO_argument_error")
    }
  }
})

test_that("a damaged bzip2 block is reported as such, not as the text it garbles", {
  set.seed(11)
  values <- matrix(round(runif(3000 * 5), 4), 3000, 5)
  gct <- c("#1.2", "3000\t5", paste(c("Name", "Description", paste0("s", 1:5)), collapse = "\t"),
           paste(paste0("g", 1:3000), "d", apply(values, 1, paste, collapse = "\t"), sep = "\t"))
  rnk <- paste0("g", 1:15000, "\t", round(rnorm(15000), 4))
  cls <- c("#numeric", rbind(paste0("#p", 1:40), apply(matrix(round(runif(40 * 400), 4), 40), 1, paste, collapse = " ")))
  cases <- list(list(read_gct, gct, ".gct.bz2"), list(read_rnk, rnk, ".rnk.bz2"), list(read_cls, cls, ".cls.bz2"))
  for (case in cases) {
    packed <- memCompress(charToRaw(paste0(paste(case[[2]], collapse = "\n"), "\n")), "bzip2")
    f <- withr_tempfile(case[[3]])
    for (at in seq(800, length(packed) - 200, length.out = 12)) {
      damaged <- packed
      damaged[at] <- xor(damaged[at], as.raw(0x55))
      writeBin(damaged, f)
      # The garbled text may also hold NULs, which are warned about.
      err <- tryCatch(withCallingHandlers(case[[1]](f), warning = function(w) invokeRestart("muffleWarning")),
                      error = identity)
      expect_s3_class(err, "norvelIO_input_error")
      expect_match(conditionMessage(err), sprintf("'%s' is (corrupt|truncated)", f), fixed = FALSE)
    }
  }
})

test_that("the exported functions print nothing: reports travel in conditions", {
  gz <- withr_tempfile(".gct.gz")
  con <- gzfile(gz, "wb")
  writeLines(c("#1.2", "5000\t1", "Name\tDescription\ts", rep("G\td\t1", 5000)), con)
  close(con)
  cut <- withr_tempfile(".gct.gz")
  writeBin(head(readBin(gz, "raw", file.size(gz)), -10), cut)
  nul <- write_bytes(c(charToRaw("S\td\ta"), as.raw(0), charToRaw("b\n")), ".gmt")
  printed <- capture.output(type = "message", {
    err <- tryCatch(read_gct(cut), error = identity)
    expect_s3_class(err, "norvelIO_input_error")
    expect_match(conditionMessage(err), sprintf("'%s' is truncated", cut), fixed = TRUE)
    expect_identical(err$file, cut)
    # A kernel warning is a classed R warning naming the file, which
    # suppressWarnings() silences.
    w <- tryCatch(read_gmt(nul), warning = identity)
    expect_s3_class(w, "norvelIO_warning")
    expect_identical(conditionMessage(w), sprintf("'%s': 1 NUL byte dropped, the first on line 1", nul))
    expect_silent(suppressWarnings(read_gmt(nul)))
  })
  expect_identical(printed, character())
  # The routine called directly keeps the kernel's console report.
  printed <- capture.output(try(.Call(norvelIO:::c_read_gmt, cut), silent = TRUE), type = "message")
  expect_match(printed[1], "^PROBLEM: .* is truncated")
})

test_that("memory refused while reading is said in the file's terms", {
  skip_if_not(file.exists("/proc/self/status"), "needs /proc")
  skip_if(nzchar(Sys.getenv("NORVELIO_SANITIZED")), "the sanitizers reserve address space")
  skip_if(Sys.which("sh") == "", "no shell")
  f <- withr_tempfile(".gct")
  con <- file(f, "w")
  writeLines(c("#1.2", "50000\t100", paste(c("Name", "Description", paste0("s", 1:100)), collapse = "\t")),
             con)
  writeLines(rep(paste(c("g", "d", rep("1.5", 100)), collapse = "\t"), 50000), con)
  close(con)
  rscript <- shQuote(file.path(R.home("bin"), "Rscript"))
  run <- function(limit_kb, code) {
    script <- withr_tempfile(".R", envir = parent.frame())
    writeLines(code, script)
    limit <- if (is.null(limit_kb)) "" else sprintf("ulimit -v %d; ", limit_kb)
    suppressWarnings(system2("sh", c("-c", shQuote(paste0(limit, rscript, " ", shQuote(script)))),
                             env = child_r_env(), stdout = TRUE, stderr = TRUE))
  }
  # The address space of an R that has loaded the package, and 20 MB more:
  # less than the 40 MB matrix needs.
  status <- run(NULL, c("library(norvelIO)", "cat(grep('^VmSize', readLines('/proc/self/status'), value = TRUE))"))
  base <- as.integer(sub("\\D*(\\d+).*", "\\1", grep("VmSize", status, value = TRUE)))
  skip_if(length(base) != 1L || is.na(base), "cannot measure the child's memory")
  out <- run(base + 20000L, c(
    "library(norvelIO)",
    sprintf("err <- tryCatch(read_gct('%s'), error = identity)", f),
    "cat(class(err)[1], conditionMessage(err), sep = '\\n')"))
  expect_identical(tail(out, 2), c("norvelIO_memory_error", sprintf("not enough memory to read '%s'", f)))
})

test_that("a real export whose dimension line is commented out is said so", {
  f <- file.path(Sys.getenv("NORVELIO_REALDATA", "/work/shared/realdata"), "gct", "testSet_rand1200.gct")
  skip_if_not(file.exists(f), "no real files here")
  expect_error(read_gct(f), paste0(
    "reading '", f, "': GCT format error: line 3 should declare the numbers of rows and columns; ",
    "its fields are 'NAME' and 'Description'; line 2, which looks like them, begins with '#' and ",
    "is a comment line"), fixed = TRUE, class = "norvelIO_format_error")
})

test_that("the same fault of an argument reads the same in every function", {
  gct <- write_bytes("#1.2\n1\t1\nName\tDescription\ts\ng\td\t1\n", ".gct")
  m <- matrix(1, 1, 1, dimnames = list("g", "s"))
  cb <- function(block) NULL
  cases <- list(
    list("'meta' must be TRUE or FALSE",
         quote(read_gct(gct, meta = NA)), quote(read_gct_chunked(gct, cb, meta = 1)),
         quote(read_gctx(gct, meta = "yes"))),
    list("'file' must be a single file name (a character string)",
         quote(read_gct(c(gct, gct))), quote(read_gmt(NA_character_)), quote(read_chip(1)),
         quote(read_gctx(NULL)), quote(write_gct(m, 5)), quote(write_gmt(list(), c("a", "b")))),
    list(sprintf("'chunk_rows' must be a whole number from 1 to %d", .Machine$integer.max),
         quote(read_gct_chunked(gct, cb, chunk_rows = 0)), quote(read_gct_chunked(gct, cb, chunk_rows = 2.5)),
         quote(gct_to_gctx(gct, tempfile(), chunk_rows = -1))),
    list("'type' must be \"double\" or \"float\"",
         quote(write_gctx(m, tempfile(), type = "int")), quote(gct_to_gctx(gct, tempfile(), type = 1))),
    list("'cols' must be ids (a character vector) or positions (whole numbers >= 1)",
         quote(read_gct(gct, cols = list(1))), quote(read_gct_chunked(gct, cb, cols = -2)),
         quote(read_gctx(gct, cols = TRUE))))
  for (case in cases) {
    for (call in case[-1]) {
      if (grepl("gctx", deparse(call)[1]) && !requireNamespace("rhdf5", quietly = TRUE)) next
      err <- tryCatch(eval(call), error = identity)
      expect_identical(conditionMessage(err), case[[1]], label = deparse(call)[1])
      expect_s3_class(err, "norvelIO_argument_error")
    }
  }
})

test_that("a fault of a file carries its class, file and line, from every text reader", {
  # A GMT line never breaks its format (a line that holds no set is passed
  # over): its fault here is a compressed file cut short, which is on no
  # line.
  gz <- withr_tempfile(".gmt.gz")
  con <- gzfile(gz, "wb")
  writeLines(rep("S\td\tg1\tg2", 2000), con)
  close(con)
  bytes <- readBin(gz, "raw", file.size(gz))
  writeBin(bytes[seq_len(length(bytes) - 20L)], gz)
  cases <- list(
    list(read_gmt, gz, NULL, "input", NULL),
    list(read_gct, ".gct", "#1.2\n1\t1\nName\tDescription\ta\n\ng\td\t1\t2\n", "format", 5L),
    list(read_gct, ".gct", "#1.3\n1\t2\t0\t0\nid\ta\n", "format", 3L),
    list(read_chip, ".chip", "a\tb\tc\np\tq\tr\ns\tt\n", "format", 3L),
    list(read_varnex_exprs, ".txt", "h\nid\t1\t2\t3\t4\t5\t6\nid2\t1\n", "format", 3L),
    list(read_cls, ".cls", "3 2 1\n# A B\n\nA B\n", "format", 4L),
    list(read_rnk, ".rnk", "#c\na\t1\nb 2\n", "format", 3L),
    list(function(f) read_rnk(f, duplicates = "error"), ".rnk", "a\t1\nb\t2\na\t3\n", "format", 3L),
    list(read_grp, ".grp", "A\n\nB\tC\n", "format", 3L),
    list(read_gmx, ".gmx", "A\nd\ng\ng2\tx\n", "format", 4L),
    list(read_gmx, ".gmx", "A\t\tB\n", "format", 1L))
  for (case in cases) {
    f <- if (is.null(case[[3]])) case[[2]] else write_bytes(case[[3]], case[[2]])
    err <- tryCatch(case[[1]](f), error = identity)
    label <- basename(f)
    expect_s3_class(err, paste0("norvelIO_", case[[4]], "_error"))
    expect_identical(err$file, f, label = label)
    expect_identical(err$line, case[[5]], label = label)
    # The line the condition carries is the one the message names.
    if (!is.null(case[[5]]) && grepl("line [0-9]+:", conditionMessage(err))) {
      expect_match(conditionMessage(err), sprintf("line %d:", case[[5]]), fixed = TRUE, label = label)
    }
  }
  # Text in memory: its fault still has its line.
  err <- tryCatch(read_rnk("a\t1\nb 2\n"), error = identity)
  expect_s3_class(err, "norvelIO_format_error")
  expect_identical(err$line, 2L)
})
