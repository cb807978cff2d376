# Every case is read twice: from a file and from the same text in memory.
read_both <- function(content, keep.desc = FALSE, envir = parent.frame()) {
  f <- write_bytes(content, envir = envir)
  structure(list(file = read_gct(f, keep.desc = keep.desc),
                 text = read_gct(text = content, keep.desc = keep.desc)), file = f)
}

expect_gct <- function(content, expected, keep.desc = FALSE, warning = NULL) {
  warned <- character()
  got <- withCallingHandlers(read_both(content, keep.desc), warning = function(w) {
    warned <<- c(warned, conditionMessage(w))
    invokeRestart("muffleWarning")
  })
  # One warning from the file, which names it, one from the text.
  if (!is.null(warning)) warning <- c(sprintf("reading '%s': %s", attr(got, "file"), warning), warning)
  expect_identical(warned, as.character(warning))
  expect_identical(got$file, expected, label = paste("file:", encodeString(content)))
  expect_identical(got$text, expected, label = paste("text:", encodeString(content)))
}

# read_gct() gives `message`, naming the file it reads, with the class of a
# format error; the routine gives its own text (`routine`), the same unless
# read_gct() says it in the file's terms.
expect_gct_error <- function(content, message, routine = message) {
  f <- write_bytes(content)
  expect_balanced(expect_error(read_gct(f), sprintf("reading '%s': %s", f, message), fixed = TRUE,
                               class = "norvelIO_format_error"))
  expect_balanced(expect_error(read_gct(text = content), message, fixed = TRUE,
                               class = "norvelIO_format_error"))
  expect_balanced(expect_error(.Call(norvelIO:::c_read_gct, NULL, content, FALSE), routine,
                               fixed = TRUE))
}

rows_error <- function(declared, found, line = 1) {
  sprintf("GCT format error: line %d declares %d rows, but the file has %d data line%s", line,
          declared, found, if (found == 1) "" else "s")
}

gct_matrix <- function(values, rows, cols, desc = NULL) {
  m <- matrix(as.double(values), length(rows), length(cols), byrow = TRUE,
              dimnames = list(rows, cols))
  if (!is.null(desc)) attr(m, "desc") <- desc
  m
}

feature_error <- function(declared, found) {
  sprintf(paste("GCT format error: feature number differs from the record in the 2nd line",
                "(%d) and rest of the file (%d). Check file consistency."), declared, found)
}
sample_error <- function(declared, found) {
  sprintf(paste("Sample number differs from the specification in the 2nd line (%d),",
                "and sample names in the 3rd line (%d)"), declared, found)
}

test_that("a GCT text becomes a matrix with feature and sample names", {
  content <- paste0("#1.2\n2\t3\nName\tDescription\ts1\ts2\ts3\n",
                    "g1\tfirst\t1\t2.5\t-3\ng2\tsecond\t1e3\t0.25\t7\n")
  expected <- gct_matrix(c(1, 2.5, -3, 1000, 0.25, 7), c("g1", "g2"), c("s1", "s2", "s3"))
  expect_gct(content, expected)
  expect_gct(content, gct_matrix(c(1, 2.5, -3, 1000, 0.25, 7), c("g1", "g2"),
                                 c("s1", "s2", "s3"), desc = c("first", "second")),
             keep.desc = TRUE)
  # The routine contract: exactly these attributes, in this order.
  m <- .Call(norvelIO:::c_read_gct, write_bytes(content), NULL, TRUE)
  expect_identical(names(attributes(m)), c("dim", "dimnames", "desc"))
  expect_identical(typeof(m), "double")
  expect_identical(.Call(norvelIO:::c_read_gct, NULL, content, FALSE), expected)
})

test_that("layout cases read the same from a file and from text", {
  hdr <- "2\t2\nN\tD\ta\tb\n"
  m22 <- function(v, rows = c("g1", "g2")) gct_matrix(v, rows, c("a", "b"))
  cases <- list(
    list("comments everywhere", paste0("#v\n#x\n2\t2\n#y\nN\tD\ta\tb\n#z\ng1\td\t1\t2\n",
                                       "#g9\td\t5\t5\ng2\td\t3\t4\n#end\n"), m22(1:4)),
    list("no comment at all, no final newline", paste0(hdr, "g1\td\t1\t2\ng2\td\t3\t4"), m22(1:4)),
    list("CRLF line ends", gsub("\n", "\r\n", paste0(hdr, "g1\td\t1\t2\ng2\td\t3\t4\n")),
         m22(1:4)),
    list("third field of the dimension line ignored",
         "2\t2\textra\nN\tD\ta\tb\ng1\td\t1\t2\ng2\td\t3\t4\n", m22(1:4)),
    list("short lines among the rows are skipped",
         paste0(hdr, "\ng1\td\t1\t2\nonly\tname\ng2\td\t3\t4\n"), m22(1:4)),
    list("missing values", paste0(hdr, "g1\td\tNA\tna\ng2\td\tNa\t\n"), m22(rep(NA, 4))),
    list("near-missing values read as numbers",
         paste0(hdr, "g1\td\tnA\t NA\ng2\td\tN/A\tNA \n"), m22(rep(0, 4)),
         "4 values are not a number and read as 0; the first, line 3, value 1: 'nA'"),
    list("numbers as atof reads them",
         paste0(hdr, "g1\td\t  2.5x\tabc\ng2\td\t0x1A\t-1e-2 \n"), m22(c(2.5, 0, 26, -0.01)),
         "2 values are not a number and read as 0; the first, line 3, value 1: '  2.5x'"),
    list("a TAB before the values makes an NA and shifts them",
         paste0(hdr, "g1\td\t\t1\ng2\td\t3\t4\n"), m22(c(NA, 1, 3, 4))),
    list("empty surplus fields are ignored",
         paste0(hdr, "g1\td\t1\t2\t\ng2\td\t3\t4\t\t\t\n"), m22(1:4)),
    list("cells a short line does not reach are NA",
         paste0(hdr, "g1\td\t1\ng2\td\t\t\n"), m22(c(1, NA, NA, NA))),
    list("repeated names", paste0("2\t2\nN\tD\ta\ta\ng\td\t1\t2\ng\td\t3\t4\n"),
         gct_matrix(1:4, c("g", "g"), c("a", "a")))
  )
  for (case in cases) expect_gct(case[[2]], case[[3]], warning = case[4][[1]])
})

test_that("a text ending in a newline reads as one that does not", {
  content <- "1\t1\nN\tD\ts\ng\td\t5"
  expect_identical(read_gct(text = content), read_gct(text = paste0(content, "\n")))
  expect_identical(read_gct(text = c("1\t1", "N\tD\ts", "g\td\t5")), read_gct(text = content))
})

test_that("zero declared features give a matrix without rows", {
  m <- read_both("0\t2\nN\tD\tx\ty\n")
  expect_identical(m$file, m$text)
  expect_identical(dim(m$file), c(0L, 2L))
  expect_identical(colnames(m$file), c("x", "y"))
  expect_identical(typeof(m$file), "double")
})

test_that("format errors have their exact texts", {
  hdr <- "2\t2\nN\tD\ta\tb\n"
  expect_gct_error("", "GCT format error: the file is empty", feature_error(0, -2))
  expect_gct_error("#only a comment\n", paste(
    "GCT format error: the file ends at line 1, before its dimension line",
    "(the numbers of rows and columns)"), feature_error(0, -2))
  expect_gct_error("3\t2\n",
                   "GCT format error: the file ends at line 1, before its header line (the sample names)",
                   feature_error(3, -1))
  # A dimension line that holds no numbers, after a comment that looks like
  # one (as some exports write it), is said so, not as 0 samples.
  expect_gct_error("#1.2\n#2\t2\nN\tD\ta\tb\n", paste(
    "GCT format error: line 3 should declare the numbers of rows and columns; its fields are",
    "'N' and 'D'; line 2, which looks like them, begins with '#' and is a comment line"),
    feature_error(0, -1))
  expect_gct_error("2 2\nN\tD\ta\tb\n",
                   "The second line of GCT does not have two elements separated by tab")
  expect_gct_error("2\t2\nN\tD\ta\tb\t\n", sample_error(2, 3))
  expect_gct_error("2\t2\nN\tD\ta\n", sample_error(2, 1))
  expect_gct_error(paste0(hdr, "g1\td\t1\t2\n"), rows_error(2, 1), feature_error(2, 1))
  expect_gct_error(paste0(hdr, "g1\td\t1\t2\ng2\td\t3\t4\n\n"), rows_error(2, 3),
                   feature_error(2, 3))
  expect_gct_error(paste0(hdr, "g1\td\t1\t2\ng2\td\t3\t4\ng3\n"), rows_error(2, 3),
                   feature_error(2, 3))
  expect_gct_error(paste0(hdr, "g1\td\t1\t2\ng2\td\t3\t4\ng3\td\t5\t6\ng4\td\t7\t8\n"),
                   rows_error(2, 4), feature_error(2, 4))
  expect_gct_error(paste0(hdr, "g1\td\t1\t2\ng2\td\t3\t4\t5\n"),
                   "GCT format error: data line 2 ('g2') has 3 values, while the 2nd line declares 2 samples.")
  expect_gct_error(paste0(hdr, "g1\td\t1\t2\t\t9\t\ng2\td\t3\t4\n"),
                   "GCT format error: data line 1 ('g1') has 4 values, while the 2nd line declares 2 samples.")
})

test_that("a declared dimension R cannot allocate ends with R's error", {
  expect_balanced(expect_error(read_gct(text = "-1\t2\nN\tD\ta\tb\n"), "negative"))
  expect_balanced(expect_error(read_gct(text = "1\t-2\n"), "negative"))
})

test_that("the routine checks its arguments in order", {
  f <- write_bytes("0\t0\nN\tD\n")
  call <- function(...) .Call(norvelIO:::c_read_gct, ...)
  expect_error(call(f, NULL, NA), "'keep.desc' must be TRUE or FALSE", fixed = TRUE)
  expect_error(call(NULL, NULL, NA), "'keep.desc' must be TRUE or FALSE", fixed = TRUE)
  expect_error(call(NULL, NULL, FALSE), "Either 'filename' or 'pchr' must be non-NULL", fixed = TRUE)
  expect_error(call(f, "1\t1", FALSE), "Only one of 'filename' and 'pchr' can be not NULL",
               fixed = TRUE)
  expect_error(call(1, NULL, FALSE),
               "'filename' must be a character vector with at least one element", fixed = TRUE)
  expect_error(call(NULL, character(), FALSE),
               "'pchr' must be a character vector with at least one element", fixed = TRUE)
  expect_identical(dim(call(c(f, "ignored"), NULL, "TRUE")), c(0L, 0L))
})

test_that("the wrapper checks its arguments", {
  f <- write_bytes("0\t0\nN\tD\n")
  expect_error(read_gct(), "give exactly one of 'file' and 'text'", fixed = TRUE)
  expect_error(read_gct(f, text = "x"), "give exactly one of 'file' and 'text'", fixed = TRUE)
  expect_error(read_gct(f, keep.desc = NA), "'keep.desc' must be TRUE or FALSE", fixed = TRUE)
  expect_error(read_gct(f, keep.desc = c(TRUE, FALSE)), "'keep.desc' must be TRUE or FALSE",
               fixed = TRUE)
  expect_error(read_gct(text = 1), "'text' must be a character vector without NA", fixed = TRUE)
  expect_error(read_gct(text = NA_character_), "'text' must be a character vector without NA",
               fixed = TRUE)
  expect_error(read_gct(c(f, f)), "'file' must be a single file name", fixed = TRUE)
  expect_identical(read_gct(NULL, text = "0\t0\nN\tD"), read_gct(f))
})

test_that("the counters balance after reading", {
  content <- "#1.2\n2\t2\nN\tD\ta\tb\ng1\td\t1\t2\ng2\td\t3\t4\n"
  expect_balanced(read_both(content, keep.desc = TRUE))
})
