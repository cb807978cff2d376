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
    list("missing values, white space around them allowed",
         paste0(hdr, "g1\td\tNA\tna\ng2\td\t Na \t\n"), m22(rep(NA, 4))),
    list("other spellings of missing are not numbers",
         paste0(hdr, "g1\td\tnA\t NA\ng2\td\tN/A\tNA \n"), m22(rep(NA, 4)),
         "2 values are not a number and read as NA; the first, line 3, column 3: 'nA'"),
    list("a number is the whole field, white space around it aside",
         paste0(hdr, "g1\td\t  2.5x\t 2.5 \ng2\td\t0x1A\t-1e-2 \n"), m22(c(NA, 2.5, NA, -0.01)),
         "2 values are not a number and read as NA; the first, line 3, column 3: '  2.5x'"),
    list("a TAB before the values makes an NA and shifts them",
         paste0(hdr, "g1\td\t\t1\ng2\td\t3\t4\n"), m22(c(NA, 1, 3, 4))),
    list("empty surplus fields are ignored",
         paste0(hdr, "g1\td\t1\t2\t\ng2\td\t3\t4\t\t\t\n"), m22(1:4)),
    list("cells a short line does not reach are NA, and said so",
         paste0(hdr, "g1\td\t1\ng2\td\t\t\n"), m22(c(1, NA, NA, NA)),
         paste("1 row has fewer values than the 2 samples declared (a file cut short?); the",
               "values missing read as NA; the first, line 3 ('g1'), has 1 value")),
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

test_that("only a whole field is a number: one warning per read counts the others", {
  not_numbers <- c("#N/A", "N/A", "NULL", "-", "\"1.5\"", "1.5abc", "1,5", "0x1A", "1e", "nan(1)")
  numbers <- list(c(" 1.5 ", "+7", "1.", ".5", "1E3", "-2e-2", "Inf", "-inf", "NaN", "1e400"),
                  c(1.5, 7, 1, 0.5, 1000, -0.02, Inf, -Inf, NaN, Inf))
  n <- length(not_numbers)
  content <- paste0("#1.2\n2\t", n, "\nN\tD\t", paste0("s", seq_len(n), collapse = "\t"), "\n",
                    "g1\td\t", paste(not_numbers, collapse = "\t"), "\n",
                    "g2\td\t", paste(numbers[[1]], collapse = "\t"), "\n")
  warning <- sprintf("%d values are not a number and read as NA; the first, line 4, column 3: '#N/A'", n)
  expected <- gct_matrix(c(rep(NA, n), numbers[[2]]), c("g1", "g2"), paste0("s", seq_len(n)))
  expect_gct(content, expected, warning = warning)
  # The routine itself, and a read in chunks, which warns once for all its chunks.
  expect_warning(m <- .Call(norvelIO:::c_read_gct, NULL, content, FALSE), warning, fixed = TRUE)
  expect_identical(m, expected)
  chunks <- list()
  warned <- character()
  f <- write_bytes(content)
  withCallingHandlers(
    read_gct_chunked(f, function(b) chunks[[length(chunks) + 1]] <<- b, chunk_rows = 1),
    warning = function(w) {
      warned <<- c(warned, conditionMessage(w))
      invokeRestart("muffleWarning")
    })
  expect_identical(warned, sprintf("reading '%s': %s", f, warning))
  expect_identical(do.call(rbind, chunks), expected)
  # A value outside the selection is never looked at.
  expect_silent(x <- read_gct(text = content, rows = "g2"))
  expect_identical(x, expected["g2", , drop = FALSE])
  expect_warning(x <- read_gct(text = content, cols = c("s2", "s1")),
                 "2 values are not a number and read as NA; the first, line 4, column 3: '#N/A'",
                 fixed = TRUE)
  expect_identical(x, expected[, c("s2", "s1")])
})

test_that("a file cut short in its last row is reported, not read as complete", {
  head <- "#1.2\n3\t3\nN\tD\ta\tb\tc\ng1\td\t1\t2\t3\ng2\td\t4\t5\t6\n"
  for (last in c("g3\td\t7\t8", "g3\td\t7")) {
    held <- if (last == "g3\td\t7") 1 else 2
    expected <- gct_matrix(c(1:6, 7, if (held == 2) 8 else NA, NA), c("g1", "g2", "g3"), c("a", "b", "c"))
    expect_gct(paste0(head, last), expected, warning = sprintf(paste(
      "1 row has fewer values than the 3 samples declared (a file cut short?); the values",
      "missing read as NA; the first, line 6 ('g3'), has %s"), if (held == 2) "2 values" else "1 value"))
  }
  expect_gct_error(paste0(head, "g3\td"), rows_error(3, 2, line = 2), routine = feature_error(3, 2))
})

without_attr <- function(x, name) {
  attr(x, name) <- NULL
  x
}

# A matrix that grows as its rows arrive (a pipe, a compressed file, a
# dimension line that claims more than the file holds) holds what one made
# whole at once holds, in every way of reading.
test_that("a matrix grown row by row reads as one allocated at once", {
  set.seed(7)
  rows <- 7000
  cols <- 40  # more cells than a grown matrix starts with
  values <- matrix(sprintf("%.3f", rnorm(rows * cols)), rows)
  values[sample(length(values), 50)] <- "NA"
  ids <- sprintf("g%04d", seq_len(rows))
  content <- paste0("#1.2\n", rows, "\t", cols, "\nName\tDescription\t",
                    paste0("s", seq_len(cols), collapse = "\t"), "\n",
                    paste(ids, paste0("d", seq_len(rows)), apply(values, 1, paste, collapse = "\t"),
                          sep = "\t", collapse = "\n"), "\n")
  plain <- write_bytes(content)
  gz <- tempfile(fileext = ".gz")
  on.exit(unlink(gz), add = TRUE)
  con <- gzfile(gz, "wb")
  writeLines(content, con, sep = "")
  close(con)
  whole <- read_gct(plain, keep.desc = TRUE)
  expect_identical(dim(whole), c(as.integer(rows), as.integer(cols)))
  expect_identical(whole[, 1], setNames(suppressWarnings(as.numeric(values[, 1])), ids))
  expect_balanced({
    expect_identical(read_gct(gz, keep.desc = TRUE), whole)
    expect_identical(read_gct(gz, rows = c(2999, 5, 1), cols = c("s40", "s2")),
                     read_gct(plain, rows = c(2999, 5, 1), cols = c("s40", "s2")))
    chunks <- list()
    read_gct_chunked(gz, function(b) chunks[[length(chunks) + 1]] <<- b, chunk_rows = 2500,
                     keep.desc = TRUE)
    expect_identical(lengths(lapply(chunks, rownames)), c(2500L, 2500L, 2000L))
    expect_identical(do.call(rbind, chunks), without_attr(whole, "desc"))
    expect_identical(unlist(lapply(chunks, attr, "desc")), attr(whole, "desc"))
  })
  # A FIFO says no size: its matrix doubles as the rows come.
  if (on_linux() && nzchar(Sys.which("mkfifo"))) {
    fifo <- tempfile()
    on.exit(unlink(fifo), add = TRUE)
    system2("mkfifo", fifo)
    system(sprintf("cat '%s' > '%s' &", plain, fifo))
    expect_identical(read_gct(fifo, keep.desc = TRUE), whole)
  }
  # The same text read as GCT 1.3, its row metadata growing with the rows.
  v13 <- sub("#1.2\n([0-9]+)\t([0-9]+)\nName\tDescription", "#1.3\n\\1\t\\2\t1\t0\nid\tdesc", content)
  gz13 <- tempfile(fileext = ".gz")
  on.exit(unlink(gz13), add = TRUE)
  con <- gzfile(gz13, "wb")
  writeLines(v13, con, sep = "")
  close(con)
  m13 <- read_gct(gz13)
  expect_identical(without_attr(without_attr(m13, "rdesc"), "cdesc"), without_attr(whole, "desc"))
  expect_identical(attr(m13, "rdesc")$desc, attr(whole, "desc"))
})

test_that("a dimension line's claim costs what the file holds", {
  lie <- function(content, gz = FALSE) {
    f <- tempfile(fileext = if (gz) ".gz" else ".gct")
    con <- if (gz) gzfile(f, "wb") else file(f, "wb")
    writeLines(content, con, sep = "")
    close(con)
    # MB of cons cells and vector cells the read needed beyond what lives
    # already.
    before <- sum(gc(reset = TRUE)[, "used"] * c(56, 8)) / 2^20
    err <- tryCatch(read_gct(f), error = conditionMessage)
    used <- sum(gc()[, "max used"] * c(56, 8)) / 2^20 - before
    unlink(f)
    list(err = err, used = used)
  }
  cases <- list(
    list("#1.3\n1\t1\t100000000\t100000000\nid\ta\tb\n", FALSE,
         paste("GCT 1.3 format error: line 3, the header, should hold 'id', 100000000 row-metadata",
               "field names and 1 column ids (100000002 fields); it holds 3 fields")),
    list("#1.3\n1\t1\t0\t100000000\nid\ts\nm\t1\n", FALSE,
         "GCT 1.3 format error: the file ends at line 4, before its column-metadata lines end"),
    list("1000000000\t1000000000\nN\tD\ta\n", TRUE,
         "Sample number differs from the specification in the 2nd line (1000000000), and sample names in the 3rd line (1)"),
    list(paste0("1000000000\t3\nN\tD\ta\tb\tc\n", strrep("g\td\t1\t2\t3\n", 1000)), TRUE,
         rows_error(1000000000, 1000)),
    list("2000000000\t1\nN\tD\ta\ng\td\t1\n", FALSE, rows_error(2000000000, 1)))
  for (case in cases) {
    got <- lie(case[[1]], case[[2]])
    expect_true(startsWith(got$err, "reading '") && endsWith(got$err, paste0("': ", case[[3]])),
                label = got$err)
    expect_lt(got$used, 200)
  }
})

test_that("a file holding more than it had when opened reads whole (/proc files)", {
  skip_if_not(on_linux(), "/proc is Linux's")
  gct <- "x\n3\t2\nN\tD\ta\tb\ng1\td\t1\t2\ng2\td\t3\t4\ng3\td\t5\t6\n#"
  # A process whose environment (NUL-separated, its size 0 to stat) holds
  # the GCT; "#G=x" makes its first line a comment.
  holder <- write_bytes(gct)
  script <- write_bytes(c("env -i \"#G=$(cat \"$1\")\" sleep 60 >/dev/null 2>&1 &\n", "echo $!\n"))
  pid <- system2("sh", c(script, holder), stdout = TRUE)
  on.exit(tools::pskill(as.integer(pid)), add = TRUE)
  f <- sprintf("/proc/%s/environ", pid)
  # The forked shell has an environment of its own until env and then sleep
  # replace it: the command line naming sleep is what proves that the
  # environment read is the GCT.
  started <- function() {
    cmd <- readBin(sprintf("/proc/%s/cmdline", pid), "raw", 64)
    identical(cmd[seq_len(match(as.raw(0), cmd, 0L))], c(charToRaw("sleep"), as.raw(0)))
  }
  for (i in 1:100) if (started()) break else Sys.sleep(0.1)
  expected <- gct_matrix(1:6, c("g1", "g2", "g3"), c("a", "b"))
  expect_identical(file.size(f), 0)
  # The NUL byte that ends the environment is dropped and said: in a
  # warning by the R functions, on the console by the routine.
  said <- function(x) {
    expect_warning(value <- x, "1 NUL byte dropped", class = "norvelIO_warning")
    value
  }
  expect_identical(said(read_gct(f)), expected)
  expect_identical(said(read_gct(f, rows = 1)), expected[1, , drop = FALSE])
  expect_identical(said(read_gct(f, rows = "g3", cols = "b")), expected[3, 2, drop = FALSE])
  chunks <- list()
  said(read_gct_chunked(f, function(b) chunks[[length(chunks) + 1]] <<- b, chunk_rows = 2))
  expect_identical(chunks, list(expected[1:2, ], expected[3, , drop = FALSE]))
  console <- capture.output(value <- .Call(norvelIO:::c_read_gct, f, NULL, FALSE), type = "message")
  expect_identical(value, expected)
  expect_match(console, "1 NUL byte dropped", all = FALSE)
})

test_that("column-metadata lines beyond the first room grow in", {
  k <- 40
  content <- paste0("#1.3\n1\t2\t1\t", k, "\nid\tkind\ta\tb\n",
                    paste0(sprintf("f%02d\t-666\tx%d\ty%d", seq_len(k), seq_len(k), seq_len(k)),
                           collapse = "\n"),
                    "\ng\tgene\t1.5\t2.5\n")
  m <- read_gct(text = content)
  cdesc <- attr(m, "cdesc")
  expect_identical(names(cdesc), sprintf("f%02d", seq_len(k)))
  expect_identical(unlist(cdesc["b", ], use.names = FALSE), sprintf("y%d", seq_len(k)))
  expect_identical(unname(m[1, ]), c(1.5, 2.5))
  # One line short of the declared: the file ends inside them.
  short <- sub("f40\t-666\tx40\ty40\n", "", content, fixed = TRUE)
  expect_error(read_gct(text = short), "GCT 1.3 format error: line ", fixed = TRUE)
})
