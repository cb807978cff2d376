# Malformed input through every reader and the writer.  Each case gives
# exactly the result or the error listed, and leaves no counted block, Array
# or open descriptor behind.  Outcomes of note:
# - a NUL byte ends the line's text there: the reader sees the line cut short
#   and the reader warns "getLine: read a NULL character" (an R warning;
#   nothing is printed on the console);
# - a UTF-16 file is a run of such lines;
# - a file whose first line ends with a lone carriage return (classic Mac)
#   reads as its lines;
# - a UTF-8 byte-order mark at the start is dropped;
# - the R functions' messages end without a line end.

valid <- list(
  read_gmt = "A\tda\tg1\tg2\nB\tdb\tg3\n",
  read_gct = "#1.2\n2\t1\nName\tDescription\ts1\nG1\td1\t1.5\nG2\td2\t2.5\n",
  read_chip = "Probe Set ID\tGene Symbol\tGene Title\np1\tS1\tT1\np2\tS2\tT2\n",
  read_varnex_exprs = "feature\tr\tc\tr\tc\tp\tall\nE1\t1\t2\t3\t4\t5\t6\tx\nE2\t1.5\t2\t3\t4\t5\t6\n")

# Writes the bytes of the valid text of every reader after transforming them.
variant <- function(transform, envir = parent.frame()) {
  lapply(valid, function(text) write_bytes(transform(charToRaw(text)), envir = envir))
}
before_last_field <- function(bytes, insert) {
  i <- tail(which(bytes == charToRaw("\t")), 1)
  c(bytes[seq_len(i)], insert, bytes[-seq_len(i)])
}

gene_set <- function(name, description, genes) {
  list(name = name, description = description, genes = genes)
}
chip_matrix <- function(values, rows) {
  matrix(values, nrow = rows, ncol = 3, dimnames = list(if (rows) values[seq_len(rows)],
                                              c("ProbeSetID", "GeneSymbol", "GeneTitle")))
}
exprs_frame <- function(rows, rpkm = c(1, 1.5), all = c(6L, 6L), annotation = c("x", NA)) {
  n <- length(rows)
  df <- data.frame(RPKM_MultiMap = rpkm[seq_len(n)], ReadCount_MultiMap = rep(2L, n),
                   RPKM_UniqMap = rep(3, n), ReadCount_UniqMap = rep(4L, n),
                   MultiProp = rep(5, n), AllMappingReads = all[seq_len(n)])
  if (n) df$Annotation1 <- annotation
  row.names(df) <- rows
  df
}
gct_matrix <- function(values) matrix(values, 2, 1, dimnames = list(c("G1", "G2"), "s1"))
error <- function(text) structure(list(text), class = "expected_error")
# The error's message without the name of the file read, which every
# reader puts first.
caught <- function(e) error(unread(conditionMessage(e)))
unread <- function(text) sub("^reading '[^']*': ", "", text, useBytes = TRUE)
rows_error <- function(declared, found) {
  sprintf("GCT format error: line 2 declares %d rows, but the file has %d data line%s",
          declared, found, if (found == 1) "" else "s")
}

expect_outcome <- function(reader, path, expected, console = NULL, warning = NULL) {
  expect_balanced({
    warned <- character()
    printed <- capture.output(
      got <- withCallingHandlers(
        tryCatch(get(reader)(path), error = caught),
        warning = function(w) {
          warned <<- c(warned, unread(conditionMessage(w)))
          invokeRestart("muffleWarning")
        }),
      type = "message")
    expect_identical(got, expected, label = reader)
    # A kernel warning, once however often it came.
    if (!is.null(console)) {
      said <- grepl(console, warned, fixed = TRUE)
      expect_true(any(said), label = reader)
      warned <- warned[!said]
    }
    expect_identical(warned, if (is.null(warning)) character() else warning, label = reader)
    expect_identical(printed, character(), label = reader)
  })
}

good <- list(
  read_gmt = list(A = gene_set("A", "da", c("g1", "g2")), B = gene_set("B", "db", "g3")),
  read_gct = gct_matrix(c(1.5, 2.5)),
  read_chip = chip_matrix(c("p1", "p2", "S1", "S2", "T1", "T2"), 2),
  read_varnex_exprs = exprs_frame(c("E1", "E2")))

cases <- list(
  list(id = "well-formed", make = identity, expected = good),
  list(id = "CR LF line ends", make = function(b) charToRaw(gsub("\n", "\r\n", rawToChar(b))),
       expected = good),
  list(id = "no final newline", make = function(b) b[-length(b)], expected = good),
  list(id = "empty", make = function(b) raw(0), expected = list(
    read_gmt = setNames(list(), character(0)),
    read_gct = error("GCT format error: the file is empty"),
    read_chip = error("CHIP file must contain at least 3 columns"),
    read_varnex_exprs = exprs_frame(character(0)))),
  list(id = "only the header", make = function(b) {
    lines <- strsplit(rawToChar(b), "\n")[[1]]
    charToRaw(paste0(paste(lines[seq_len(if (lines[1] == "#1.2") 3 else 1)], collapse = "\n"), "\n"))
  }, expected = list(
    read_gmt = list(A = gene_set("A", "da", c("g1", "g2"))),
    read_gct = error(rows_error(2, 0)),
    read_chip = chip_matrix(character(0), 0),
    read_varnex_exprs = exprs_frame(character(0)))),
  list(id = "CR-only line ends", make = function(b) charToRaw(gsub("\n", "\r", rawToChar(b))),
       expected = good),
  list(id = "UTF-8 byte-order mark", make = function(b) c(as.raw(c(0xef, 0xbb, 0xbf)), b),
       expected = good),
  list(id = "byte-order mark and CR-only line ends",
       make = function(b) c(as.raw(c(0xef, 0xbb, 0xbf)), charToRaw(gsub("\n", "\r", rawToChar(b)))),
       expected = good),
  # The values stay as they are; a message shows the bytes that are not
  # UTF-8 as escapes, so that it is valid text.
  list(id = "invalid UTF-8", make = function(b) before_last_field(b, as.raw(c(0xff, 0xc3))),
       warning = list(
         read_gct = paste("1 value is not a number and read as NA; the first, line 5,",
                          "column 3: '\\xff\\xc32.5'"),
         read_varnex_exprs = paste("1 value is not a number, or in a count column not a whole",
                                   "number an R integer holds, and read as NA; the first, line 3,",
                                   "column 7 (AllMappingReads): '\\xff\\xc36'")),
       expected = list(
         read_gmt = list(A = good$read_gmt$A, B = gene_set("B", "db", "\xff\xc3g3")),
         read_gct = gct_matrix(c(1.5, NA)),
         read_chip = chip_matrix(c("p1", "p2", "S1", "S2", "T1", "\xff\xc3T2"), 2),
         read_varnex_exprs = exprs_frame(c("E1", "E2"), all = c(6L, NA)))),
  # A NUL byte goes, the rest of its line stays; said once.
  list(id = "NUL byte", console = "1 NUL byte dropped, the first on line",
       make = function(b) before_last_field(b, as.raw(0)), expected = good),
  list(id = "UTF-16 with byte-order mark",
       make = function(b) c(as.raw(c(0xff, 0xfe)),
                            iconv(rawToChar(b), "UTF-8", "UTF-16LE", toRaw = TRUE)[[1]]),
       expected = good),
  list(id = "UTF-16 big-endian with byte-order mark",
       make = function(b) c(as.raw(c(0xfe, 0xff)),
                            iconv(rawToChar(b), "UTF-8", "UTF-16BE", toRaw = TRUE)[[1]]),
       expected = good))

test_that("malformed files give their exact result or error in every reader", {
  kernel_counters()
  for (case in cases) {
    files <- variant(case$make)
    for (reader in names(valid)) {
      expect_outcome(reader, files[[reader]], case$expected[[reader]], case$console,
                     case$warning[[reader]])
    }
  }
})

test_that("a line of 50 MB comes through whole in every reader", {
  kernel_counters()
  # The line buffer grows 1024 bytes at a time; under AddressSanitizer every
  # growth is a copy, so the sanitized run (tests/sanitized) reads 2 MB.
  big <- strrep("x", if (nzchar(Sys.getenv("NORVELIO_SANITIZED"))) 2e6 else 5e7)
  files <- list(
    read_gmt = write_bytes(c("A\tda\t", big, "\n")),
    read_gct = write_bytes(c("#1.2\n1\t1\nName\tDescription\ts1\nG1\t", big, "\t1.5\n")),
    read_chip = write_bytes(c("Probe Set ID\tGene Symbol\tGene Title\np1\tS1\t", big, "\n")),
    read_varnex_exprs = write_bytes(c("h\nE1\t1\t2\t3\t4\t5\t6\t", big, "\n")))
  expect_balanced({
    expect_identical(read_gmt(files$read_gmt)$A$genes, big)
    expect_identical(attr(read_gct(files$read_gct, keep.desc = TRUE), "desc"), big)
    expect_identical(unname(read_chip(files$read_chip)[1, 3]), big)
    expect_identical(read_varnex_exprs(files$read_varnex_exprs)$Annotation1, big)
  })
})

test_that("GCT dimension lines: negative, zero, absurdly large, beyond 32 bits, junk", {
  kernel_counters()
  gct <- function(dims, rest = "Name\tDescription\ta\nG\td\t1\n") {
    tryCatch(read_gct(write_bytes(c("#1.2\n", dims, "\n", rest), envir = parent.frame(2))),
             error = caught)
  }
  expect_balanced({
    expect_identical(gct("-1\t1"),
                     error("GCT format error: line 2 declares a negative number of rows: '-1'"))
    expect_identical(gct("1\t-3"),
                     error("GCT format error: line 2 declares a negative number of columns: '-3'"))
    expect_identical(gct("0\t0", "Name\tDescription\n"),
                     matrix(numeric(0), 0, 0, dimnames = list(character(0), character(0))))
    expect_identical(gct("2000000000\t1"), error(rows_error(2000000000, 1)))
    expect_identical(gct("1\t2000000000"), error(paste(
      "Sample number differs from the specification in the 2nd line (2000000000),",
      "and sample names in the 3rd line (1)")))
    expect_identical(gct("1\t4294967297"), error(
      "The 2nd line of GCT declares a dimension out of range: '4294967297'"))
    expect_identical(gct("-99999999999\t1"), error(
      "The 2nd line of GCT declares a dimension out of range: '-99999999999'"))
    expect_identical(gct("1x\t1 samples"), matrix(1, 1, 1, dimnames = list("G", "a")))
    expect_identical(gct("one\ttwo"), error(paste(
      "GCT format error: line 2 should declare the numbers of rows and columns;",
      "its fields are 'one' and 'two'")))
    expect_identical(gct("1 1"),
                     error("The second line of GCT does not have two elements separated by tab"))
  })
})

test_that("ragged rows of every kind", {
  kernel_counters()
  outcome <- function(reader, text) {
    tryCatch(get(reader)(write_bytes(text, envir = parent.frame(2))),
             error = caught)
  }
  head_gct <- "#1.2\n2\t2\nName\tDescription\ta\tb\n"
  head_chip <- "Probe Set ID\tGene Symbol\tGene Title\n"
  head_vx <- "feature\tr\tc\tr\tc\tp\tall\n"
  expect_balanced({
    # GCT: short rows fill NA and are reported, a surplus value is refused,
    # surplus TABs are not.
    expect_warning(short <- outcome("read_gct", paste0(head_gct, "G\td\t1\nH\te\nH\te\t3\t4\t\t\n")),
                   "1 row has fewer values than the 2 samples declared", fixed = TRUE)
    expect_identical(short, matrix(c(1, 3, NA, 4), 2, dimnames = list(c("G", "H"), c("a", "b"))))
    expect_identical(outcome("read_gct", paste0(head_gct, "G\td\t1\t2\t3\nH\te\t1\t2\n")), error(
      "GCT format error: data line 1 ('G') has 3 values, while the 2nd line declares 2 samples."))
    expect_identical(outcome("read_gct", "#1.2\n1\t2\nName\tDescription\ta\nG\td\t1\t2\n"), error(
      "Sample number differs from the specification in the 2nd line (2), and sample names in the 3rd line (1)"))
    # CHIP: every line has the header's number of fields.
    expect_identical(outcome("read_chip", paste0(head_chip, "p1\tS\tT\np2\tS\n")), error(
      "Line 3 has 2 columns, while the first line has 3. Exist"))
    expect_identical(outcome("read_chip", paste0(head_chip, "p1\tS\tT\tX\n")), error(
      "Line 2 has 4 columns, while the first line has 3. Exist"))
    expect_identical(outcome("read_chip", "Probe Set ID\tGene Symbol\np1\tS\n"),
                     error("CHIP file must contain at least 3 columns"))
    # Expression table: seven fields at least, annotations as many as the longest line.
    expect_identical(outcome("read_varnex_exprs", paste0(head_vx, "E1\t1\t2\t3\t4\t5\n")),
                     error("Input file must contain no less than 7 columns"))
    expect_identical(
      outcome("read_varnex_exprs", paste0(head_vx, "E1\t1\t2\t3\t4\t5\t6\ta\nE2\t1\t2\t3\t4\t5\t6\n",
                                          "E3\t1\t2\t3\t4\t5\t6\ta\tb\tc\n"))[, 7:9],
      data.frame(Annotation1 = c("a", NA, "a"), Annotation2 = c(NA, NA, "b"),
                 Annotation3 = c(NA, NA, "c"), row.names = c("E1", "E2", "E3")))
    # GMT: lines without a name and a description are skipped, TAB runs merge.
    expect_identical(outcome("read_gmt", "A\tda\tg1\nB\n\nC\tdc\tg1\t\t\tg2\t\n"),
                     list(A = gene_set("A", "da", "g1"), C = gene_set("C", "dc", c("g1", "g2"))))
  })
})

test_that("a directory and an unwritable output are clean R errors", {
  kernel_counters()
  dir <- tempfile("dir")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  sets <- list(list("A", "d", c("x", "y")))
  expect_balanced({
    for (reader in names(valid)) {
      # A full warning buffer would drop this call's warning.
      reset_kernel_warnings()
      printed <- capture.output(err <- tryCatch(get(reader)(dir), error = conditionMessage),
                                type = "message")
      expect_identical(err, sprintf("cannot open file '%s': Is a directory", dir), label = reader)
    }
    expect_error(write_gmt(sets, file.path(dir, "missing", "out.gmt")), sprintf(
      "cannot create file '%s': No such file or directory",
      file.path(dir, "missing", "out.gmt")), fixed = TRUE, class = "norvelIO_write_error")
    expect_error(write_gmt(sets, dir), sprintf("cannot create file '%s': Is a directory", dir),
                 fixed = TRUE, class = "norvelIO_write_error")
  })
})

test_that("an unreadable source and a full device are clean R errors", {
  skip_if_not(on_linux(), "/proc/self/mem and /dev/full are Linux devices")
  kernel_counters()
  sets <- list(list("A", "d", c("x", "y")))
  expect_balanced({
    for (reader in names(valid)) {
      # Reading the start of the process's own memory fails with EIO: a read
      # error, never an empty result.
      printed <- capture.output(err <- tryCatch(get(reader)("/proc/self/mem"), error = identity),
                                type = "message")
      expect_identical(conditionMessage(err),
                       "reading '/proc/self/mem': getLine: read error: Input/output error",
                       label = reader)
      expect_s3_class(err, "norvelIO_input_error")
      expect_identical(printed, character())
    }
    # Every writer's failure is a write error in the file's terms.
    writers <- list(GMT = function(f) write_gmt(sets, f), RNK = function(f) write_rnk(c(a = 1), f),
                    CLS = function(f) write_cls(factor(c("A", "B")), f), GRP = function(f) write_grp("a", f),
                    GMX = function(f) write_gmx(list(s = c("a", "b")), f))
    for (kind in names(writers)) {
      err <- tryCatch(writers[[kind]]("/dev/full"), error = identity)
      expect_identical(conditionMessage(err),
                       sprintf("Error writing %s file '/dev/full': No space left on device", kind))
      expect_s3_class(err, "norvelIO_write_error")
    }
  })
})
