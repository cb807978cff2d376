numeric_names <- c("RPKM_MultiMap", "ReadCount_MultiMap", "RPKM_UniqMap",
                   "ReadCount_UniqMap", "MultiProp", "AllMappingReads")
header <- "id\trpkm\tcount\trpkm_u\tcount_u\tprop\tall\n"

# The data frame exactly as the routine builds it.
varnex_frame <- function(ids, rm, cm, ru, cu, mp, ar, annotations = list()) {
  columns <- c(list(as.double(rm), as.integer(cm), as.double(ru), as.integer(cu),
                    as.double(mp), as.integer(ar)), annotations)
  names(columns) <- c(numeric_names, sprintf("Annotation%d", seq_along(annotations)))
  structure(columns, row.names = ids, class = "data.frame")
}

test_that("feature lines become a data frame with typed columns", {
  content <- paste0(header, "f1\t1.5\t10\t2.5\t20\t0.25\t1000\n",
                    "f2\t0\t0\t0\t0\t1\t7\n")
  x <- read_varnex_exprs(write_bytes(content))
  expect_identical(x, varnex_frame(c("f1", "f2"), c(1.5, 0), c(10, 0), c(2.5, 0), c(20, 0),
                                   c(0.25, 1), c(1000, 7)))
  expect_identical(names(attributes(x)), c("names", "row.names", "class"))
  expect_identical(attr(x, "row.names"), c("f1", "f2"))
})

test_that("annotation columns follow the line with the most annotations", {
  content <- paste0(header,
                    "a\t1\t1\t1\t1\t1\t1\tx1\tx2\n",
                    "b\t2\t2\t2\t2\t2\t2\n",
                    "c\t3\t3\t3\t3\t3\t3\ty1\ty2\ty3\n",
                    "d\t4\t4\t4\t4\t4\t4\t\n")
  x <- read_varnex_exprs(write_bytes(content))
  expect_identical(x, varnex_frame(
    c("a", "b", "c", "d"), 1:4, 1:4, 1:4, 1:4, 1:4, 1:4,
    list(c("x1", NA, "y1", ""), c("x2", NA, "y2", NA), c(NA, NA, "y3", NA))))
})

test_that("a level or a count is the whole field; what is not reads NA, counted in one warning", {
  content <- paste0(header,
                    "f\t1e3\t12.7\tNA\t1e3\t\t-3x\n",
                    "g\t abc\t 42\t.5\t-7\tinf\t+8\n",
                    "h\t#N/A\t1,5\t0x1A\t12.0\t 2.5 \t2147483648\n",
                    "i\t-\t\"3\"\tNULL\tna\tNaN\t-2147483647\n")
  warning <- paste("10 values are not a number, or in a count column not a whole number an R integer",
                   "holds, and read as NA; the first, line 2, column 3 (ReadCount_MultiMap): '12.7'")
  expect_warning(x <- read_varnex_exprs(write_bytes(content)), warning, fixed = TRUE)
  expect_identical(x$RPKM_MultiMap, c(1000, NA, NA, NA))
  expect_identical(x$ReadCount_MultiMap, c(NA, 42L, NA, NA))
  expect_identical(x$RPKM_UniqMap, c(NA, 0.5, NA, NA))
  expect_identical(x$ReadCount_UniqMap, c(1000L, -7L, 12L, NA))
  expect_identical(x$MultiProp, c(NA, Inf, 2.5, NaN))
  expect_identical(x$AllMappingReads, c(NA, 8L, NA, -2147483647L))
  # The routine itself warns the same, once.
  warned <- character()
  withCallingHandlers(.Call(norvelIO:::c_read_varnex_exprs, write_bytes(content)), warning = function(w) {
    warned <<- c(warned, conditionMessage(w))
    invokeRestart("muffleWarning")
  })
  expect_identical(warned, warning)
})

test_that("the warning counts the fields of every batch, the read-ahead ones too", {
  n <- 5000L
  lines <- sprintf("E%d\t%s\t%d\t1\t2\t0.5\t7", seq_len(n), ifelse(seq_len(n) %% 100 == 0, "n/a", "1.5"),
                   seq_len(n))
  f <- write_bytes(paste0(header, paste(lines, collapse = "\n"), "\n"))
  expect_warning(x <- read_varnex_exprs(f), paste(
    "50 values are not a number, or in a count column not a whole number an R integer holds, and",
    "read as NA; the first, line 101, column 2 (RPKM_MultiMap): 'n/a'"), fixed = TRUE)
  expect_identical(which(is.na(x$RPKM_MultiMap)), seq.int(100L, n, by = 100L))
  expect_identical(x$ReadCount_MultiMap, seq_len(n))
})

test_that("the header is never looked at; CRLF and a missing final newline are fine", {
  content <- "just one field\r\nf\t1\t2\t3\t4\t5\t6\tann\r\ng\t1\t2\t3\t4\t5\t6"
  x <- read_varnex_exprs(write_bytes(content))
  expect_identical(rownames(x), c("f", "g"))
  expect_identical(x$Annotation1, c("ann", NA))
})

test_that("a header-only or empty file gives the six columns and no row", {
  empty <- varnex_frame(character(), double(), integer(), double(), integer(), double(),
                        integer())
  expect_identical(read_varnex_exprs(write_bytes(header)), empty)
  expect_identical(read_varnex_exprs(write_bytes("")), empty)
  expect_identical(dim(read_varnex_exprs(write_bytes(header))), c(0L, 6L))
})

test_that("repeated identifiers are kept", {
  x <- .Call(norvelIO:::c_read_varnex_exprs,
             write_bytes(paste0(header, "f\t1\t1\t1\t1\t1\t1\nf\t2\t2\t2\t2\t2\t2\n")))
  expect_identical(attr(x, "row.names"), c("f", "f"))
})

test_that("a line of fewer than 7 fields ends the call with the exact error", {
  msg <- "Input file must contain no less than 7 columns"
  good <- "f\t1\t1\t1\t1\t1\t1\n"
  for (content in list(paste0(header, good, "g\t1\t1\t1\t1\t1\n"),
                       paste0(header, "\n", good),
                       paste0(header, good, "\n"),
                       paste0(header, good, good, "\n\n"))) {
    f <- write_bytes(content)
    expect_balanced(expect_error(read_varnex_exprs(f), msg, fixed = TRUE))
  }
  f <- write_bytes(paste0(header, "x\n"))
  err <- tryCatch(read_varnex_exprs(f), error = identity)
  expect_identical(conditionMessage(err), sprintf("reading '%s': %s", f, msg))
  expect_s3_class(err, "norvelIO_format_error")
})

test_that("the counters balance after reading, with annotations and a NUL byte", {
  f <- write_bytes(c(charToRaw(paste0(header, "a\t1\t1\t1\t1\t1\t1\tx\n")),
                     charToRaw("b\t2\t2\t2\t2\t2\t2\ty"), as.raw(0), charToRaw("z\tw\n")))
  # The kernel's warning is an R warning; nothing is printed.
  expect_warning(msg <- capture.output(expect_balanced(x <- read_varnex_exprs(f)), type = "message"),
                 sprintf("'%s': 1 NUL byte dropped, the first on line 3", f), fixed = TRUE,
                 class = "norvelIO_warning")
  expect_identical(msg, character())
  # The NUL goes and the rest of its line stays: "yz" and a second annotation.
  expect_identical(x$Annotation1, c("x", "yz"))
  expect_identical(x$Annotation2, c(NA, "w"))
  expect_identical(ncol(x), 8L)
})

test_that("arguments are checked", {
  expect_error(read_varnex_exprs(character()), "'file' must be a single file name", fixed = TRUE)
  expect_error(.Call(norvelIO:::c_read_varnex_exprs, NULL),
               "'file' must be a character vector with at least one element", fixed = TRUE)
})
