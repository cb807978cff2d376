# The CHIP and RNA-seq readers split their lines a batch ahead of R, on a
# second thread.  Whatever the depth at which something happens in a file
# (the first batch is read on R's thread, later ones on the other), the
# result, the error, the console and the counters are those of reading the
# lines one after another.

chip_file <- function(n, edit = identity, envir = parent.frame()) {
  i <- seq_len(n)
  lines <- edit(sprintf("%d_at\tSYM%d\ttitle of probe %d", i, i %% 97, i))
  write_bytes(paste0(c("Probe Set ID\tGene Symbol\tGene Title", lines), "\n"), envir = envir)
}

rnaseq_file <- function(n, edit = identity, envir = parent.frame()) {
  i <- seq_len(n)
  lines <- edit(sprintf("ENSG%08d\t%d.5\t%d\t%d.25\t%d\t0.%d\t%d\tSYM%d\tkind%d", i, i, i, i, i, i %% 10,
                        2L * i, i %% 97, i %% 5))
  header <- "GeneID\tRPKM_MultiMap\tReadCount_MultiMap\tRPKM_UniqMap\tReadCount_UniqMap\tMultiProp\tAllMappingReads\tSymbol\tBiotype"
  write_bytes(paste0(c(header, lines), "\n"), envir = envir)
}

as_read_by_r <- function(f) {
  read.delim(f, quote = "", comment.char = "", colClasses = "character", na.strings = character(),
             check.names = FALSE)
}

test_that("files of many batches, one line larger than a batch, read as R reads them", {
  long <- function(lines) {
    lines[5000] <- sub("\t[^\t]*$", paste0("\t", strrep("x", 300000)), lines[5000])
    lines
  }
  chip <- chip_file(9000, long)
  expect_balanced(got <- read_chip(chip))
  ref <- as_read_by_r(chip)
  expect_identical(unname(got), unname(as.matrix(ref)))
  expect_identical(rownames(got), ref[[1]])

  rnaseq <- rnaseq_file(9000, long)
  got <- read_varnex_exprs(rnaseq)
  ref <- as_read_by_r(rnaseq)
  expect_identical(rownames(got), ref[[1]])
  expect_identical(unname(as.list(got[7:8])), unname(as.list(ref[8:9])))
  expect_identical(got$ReadCount_UniqMap, as.integer(ref$ReadCount_UniqMap))
  expect_identical(got$MultiProp, as.numeric(ref$MultiProp))
  expect_identical(nchar(got$Annotation2[5000]), 300000L)
})

test_that("texts met before are given again as first read, in every column and batch", {
  # Symbols repeat from the start (the empty text and "NA" among them);
  # titles are all new for 300 lines and repeat only after that; the
  # RNA-seq rows carry 0 to 3 annotations, so a repeat's first place lies
  # in another column's run of texts.
  n <- 7000
  i <- seq_len(n)
  symbols <- c("", "NA", "TP53", "caf\u00e9", "TP5")[i %% 5 + 1]
  titles <- ifelse(i <= 300, sprintf("title %d", i), sprintf("title %d", i %% 11))
  chip <- write_bytes(paste0(c("ID\tSymbol\tTitle", sprintf("p%d\t%s\t%s", i, symbols, titles)), "\n"))
  got <- read_chip(chip)
  expect_identical(unname(got[, 2]), symbols)
  expect_identical(unname(got[, 3]), titles)
  expect_identical(rownames(got), sprintf("p%d", i))

  annotations <- lapply(i, function(k) c(symbols[k], titles[k], symbols[n + 1 - k])[seq_len(k %% 4)])
  lines <- sprintf("G%d\t1.5\t2\t3.5\t4\t0.5\t6%s", i,
                   vapply(annotations, function(a) paste0("\t", a, collapse = ""), ""))
  lines[i %% 4 == 0] <- sprintf("G%d\t1.5\t2\t3.5\t4\t0.5\t6", i[i %% 4 == 0])
  got <- read_varnex_exprs(write_bytes(paste0(c("header", lines), "\n")))
  for (j in 1:3) {
    want <- vapply(annotations, function(a) if (length(a) >= j) a[j] else NA_character_, "")
    expect_identical(got[[6 + j]], want, label = paste("annotation column", j))
  }
})

test_that("an error anywhere in the file is the error of that line", {
  for (depth in c(1, 2047, 2048, 2049, 4097, 8500)) {
    short <- function(lines) {
      lines[depth] <- sub("\t[^\t]*$", "", lines[depth])
      lines
    }
    f <- chip_file(9000, short)
    err <- tryCatch(read_chip(f), error = conditionMessage)
    expect_identical(err, sprintf("reading '%s': Line %d has 2 columns, while the first line has 3. Exist",
                                  f, depth + 1), label = paste("CHIP, line", depth))
    cut <- function(lines) {
      lines[depth] <- "ENSG1\t1\t2"
      lines
    }
    expect_balanced(expect_error(read_varnex_exprs(rnaseq_file(9000, cut)),
                                 "Input file must contain no less than 7 columns", fixed = TRUE))
  }
})

test_that("NUL bytes deep in the file are dropped and warned about once, with the first line", {
  f <- rnaseq_file(9000)
  bytes <- readBin(f, "raw", file.size(f))
  ends <- which(bytes == as.raw(10))
  # The last byte of lines 3 and 6000 (after the header) becomes a NUL.
  bytes[ends[c(4, 6001)] - 1L] <- as.raw(0)
  writeBin(bytes, f)
  msg <- said_while(expect_balanced(got <- read_varnex_exprs(f)))
  expect_identical(msg, sprintf("'%s': 2 NUL bytes dropped, the first on line 4", f))
  expect_identical(got$Annotation2[c(3, 6000, 6001)], c("kind", "kind", "kind1"))
})

test_that("a truncated compressed file stops where its data ends, reported once", {
  plain <- chip_file(20000)
  packed <- withr_tempfile()
  con <- gzfile(packed, "wb")
  writeBin(readBin(plain, "raw", file.size(plain)), con)
  close(con)
  bytes <- readBin(packed, "raw", file.size(packed))
  cut <- write_bytes(bytes[seq_len(length(bytes) - 20)])
  printed <- capture.output(err <- tryCatch(expect_balanced(read_chip(cut)), error = conditionMessage),
                            type = "message")
  expect_identical(err, sprintf("'%s' is truncated: the gzip data ends before the end of its stream", cut))
  # Once, in the error: nothing is printed.
  expect_identical(printed, character())
})
