chip_matrix <- function(ids, symbols, titles) {
  matrix(c(ids, symbols, titles), length(ids), 3,
         dimnames = list(ids, c("ProbeSetID", "GeneSymbol", "GeneTitle")))
}

column_error <- function(line, found, header) {
  sprintf("Line %d has %d columns, while the first line has %d. Exist", line, found, header)
}

test_that("probe lines become a character matrix named by probe set", {
  hdr <- "Probe Set ID\tGene Symbol\tGene Title\n"
  cases <- list(
    list("three columns", paste0(hdr, "p1\tS1\tt one\np2\tS2\tt two\n"),
         chip_matrix(c("p1", "p2"), c("S1", "S2"), c("t one", "t two"))),
    list("extra columns are dropped", "a\tb\tc\td\te\np1\tS1\tT1\tx\ty\n",
         chip_matrix("p1", "S1", "T1")),
    list("empty fields stay empty texts", paste0(hdr, "p1\t\tT1\np2\t\tT2\np3\tS3\t\n"),
         chip_matrix(c("p1", "p2", "p3"), c("", "", "S3"), c("T1", "T2", ""))),
    list("CRLF and no final newline", paste0("a\tb\tc\r\np1\tS1\tT1\r\np2\tS2\tT2"),
         chip_matrix(c("p1", "p2"), c("S1", "S2"), c("T1", "T2"))),
    list("repeated probe ids", paste0(hdr, "p\tA\tx\np\tB\ty\n"),
         chip_matrix(c("p", "p"), c("A", "B"), c("x", "y"))),
    list("fields as they stand", paste0(hdr, " p1 \t\"S1\"\t#t\n"),
         chip_matrix(" p1 ", "\"S1\"", "#t"))
  )
  for (case in cases) {
    expect_identical(read_chip(write_bytes(case[[2]])), case[[3]], label = case[[1]])
  }
})

test_that("a header-only file gives a 0 x 3 matrix", {
  m <- read_chip(write_bytes("a\tb\tc\n"))
  expect_identical(dim(m), c(0L, 3L))
  expect_identical(typeof(m), "character")
  expect_identical(colnames(m), c("ProbeSetID", "GeneSymbol", "GeneTitle"))
})

test_that("the routine sets exactly dim and dimnames", {
  f <- write_bytes("a\tb\tc\np1\tS1\tT1\n")
  m <- .Call(norvelIO:::c_read_chip, c(f, "ignored"))
  expect_identical(attributes(m), list(
    dim = c(1L, 3L),
    dimnames = list("p1", c("ProbeSetID", "GeneSymbol", "GeneTitle"))))
})

test_that("format errors have their exact texts and leave nothing behind", {
  few <- "CHIP file must contain at least 3 columns"
  cases <- list(
    list("", few),
    list("\n", few),
    list("a\tb\n", few),
    list("a\tb\tc\np1\tS1\n", column_error(2, 2, 3)),
    list("a\tb\tc\np1\tS1\tT1\tx\n", column_error(2, 4, 3)),
    list("a\tb\tc\np1\tS1\tT1\np2\tS2\tT2\n\n", column_error(4, 1, 3)),
    list("a\tb\tc\np1\tS1\tT1\np2\tS2\tT2\np3\tS3\tT3\t\n", column_error(4, 4, 3)),
    list("a\tb\tc\td\te\np1\tS1\tT1\n", column_error(2, 3, 5)),
    list("a\tb\tc\np\t%s%d\tT\nq\n", column_error(3, 1, 3))
  )
  for (case in cases) {
    f <- write_bytes(case[[1]])
    expect_balanced(expect_error(read_chip(f), case[[2]], fixed = TRUE))
  }
  # The message is the whole error text after the file's name, and the
  # error is a format error.
  f <- write_bytes("a\tb\n")
  err <- tryCatch(read_chip(f), error = identity)
  expect_identical(conditionMessage(err), sprintf("reading '%s': %s", f, few))
  expect_s3_class(err, "norvelIO_format_error")
})

test_that("a NUL byte is dropped, the rest of its line kept, and said once", {
  f <- write_bytes(c(charToRaw("a\tb\tc\np1\tS"), as.raw(0), charToRaw("\tT1\n")))
  msg <- said_while(expect_balanced(got <- read_chip(f)))
  expect_identical(msg, sprintf("'%s': 1 NUL byte dropped, the first on line 2", f))
  expect_identical(unname(got[1, ]), c("p1", "S", "T1"))
})

test_that("the counters balance after reading", {
  expect_balanced(read_chip(write_bytes("a\tb\tc\np1\tS1\tT1\np2\t\tT2\n")))
})

test_that("arguments are checked", {
  expect_error(read_chip(NULL), "'file' must be a single file name", fixed = TRUE)
  expect_error(.Call(norvelIO:::c_read_chip, list("a")),
               "'file' must be a character vector with at least one element", fixed = TRUE)
})
