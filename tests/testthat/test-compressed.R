# Compressed input, recognised by its content, and the other forms users'
# files come in: every reader gives for them exactly what it gives for the
# plain file (the same result or the same error).

compressors <- list(
  gzip = function(raw, f) { con <- gzfile(f, "wb"); writeBin(raw, con); close(con) },
  bzip2 = function(raw, f) { con <- bzfile(f, "wb"); writeBin(raw, con); close(con) },
  xz = function(raw, f) { con <- xzfile(f, "wb"); writeBin(raw, con); close(con) },
  # Two gzip members, as bgzip writes its blocks: two gzip files end to end.
  members = function(raw, f) {
    half <- length(raw) %/% 2
    parts <- lapply(list(raw[seq_len(half)], raw[-seq_len(half)]), function(p) {
      part <- tempfile()
      on.exit(unlink(part))
      compressors$gzip(p, part)
      readBin(part, "raw", file.size(part))
    })
    writeBin(unlist(parts), f)
  },
  zstd = function(raw, f) {
    plain <- tempfile()
    on.exit(unlink(plain))
    writeBin(raw, plain)
    system2("zstd", c("-q", "-f", "-o", shQuote(f), shQuote(plain)))
  })
has_zstd <- nzchar(Sys.which("zstd"))

outcome <- function(reader, f) {
  tryCatch(suppressWarnings(get(reader)(f)), error = function(e) {
    structure(sub(f, "<file>", conditionMessage(e), fixed = TRUE), class = "read_error")
  })
}

# A GRP file's genes, whatever the file is called.
read_grp_genes <- function(f) unname(read_grp(f, as = "list"))

samples <- list(
  read_gmt = "A\tda\tg1\tg2\nB\t\tg3\n",
  read_gmx = "A\tB\t\nda\t\ng1\tg2\ng3\t\n",
  read_grp_genes = "#c\ng1\n g2 \n\ng3\n",
  read_gct = "#1.2\n2\t1\nName\tDescription\ts1\nG1\td1\t1.5\nG2\td2\t2.5\n",
  read_chip = "Probe Set ID\tGene Symbol\tGene Title\np1\tS1\tT1\np2\tS2\tT2\n",
  read_varnex_exprs = "feature\tr\tc\tr\tc\tp\tall\nE1\t1\t2\t3\t4\t5\t6\tx\n")

test_that("compressed files read as the plain file, whatever their name", {
  for (reader in names(samples)) {
    raw <- charToRaw(samples[[reader]])
    # A long text too, so that decoding crosses many read blocks.
    lines <- strsplit(samples[[reader]], "\n")[[1]]
    long <- if (reader == "read_gct") NULL else charToRaw(paste0(paste(c(lines, rep(lines[-1], 30000)), collapse = "\n"), "\n"))
    for (bytes in Filter(Negate(is.null), list(raw, long))) {
      plain <- write_bytes(bytes)
      expected <- outcome(reader, plain)
      for (kind in names(compressors)) {
        if (kind == "zstd" && !has_zstd) next
        f <- withr_tempfile(".txt")  # the name says nothing
        compressors[[kind]](bytes, f)
        expect_balanced(got <- outcome(reader, f))
        expect_identical(got, expected, label = paste(reader, kind))
      }
    }
  }
})

test_that("a compressed GCT may declare more rows than the file has bytes", {
  # 200,000 rows packed into far fewer bytes: the file's size bounds the
  # text only when the file is read as it is.
  n <- 200000L
  text <- paste0("#1.2\n", n, "\t2\nName\tDescription\ta\tb\n", strrep("G\td\t1.5\t2\n", n))
  plain <- write_bytes(charToRaw(text))
  expected <- read_gct(plain)
  for (kind in c("gzip", "xz")) {
    f <- withr_tempfile(".gct")
    compressors[[kind]](charToRaw(text), f)
    expect_lt(file.size(f), n)
    expect_balanced(got <- read_gct(f))
    expect_identical(got, expected, label = kind)
  }
  # and a row short is still the count error
  short <- withr_tempfile(".gct")
  compressors$gzip(charToRaw(sub("G\td\t1.5\t2\n$", "", text)), short)
  expect_error(read_gct(short), "line 2 declares 200000 rows, but the file has 199999 data lines",
               fixed = TRUE, class = "norvelIO_format_error")
})

test_that("truncated, corrupt and trailing-garbage files are errors that name the file", {
  raw <- charToRaw(paste(rep("S\td\tg1\tg2", 5000), collapse = "\n"))
  for (kind in c("gzip", "bzip2", "xz")) {
    f <- withr_tempfile()
    compressors[[kind]](raw, f)
    packed <- readBin(f, "raw", file.size(f))
    cut <- write_bytes(packed[seq_len(length(packed) - 20)])
    printed <- capture.output(err <- tryCatch(read_gmt(cut), error = conditionMessage), type = "message")
    expect_identical(err, sprintf("'%s' is truncated: the %s data ends before the end of its stream", cut, kind),
                     label = kind)
    bad <- packed
    middle <- length(bad) %/% 2
    bad[middle + 0:40] <- as.raw(0x55)
    corrupt <- write_bytes(bad)
    printed <- capture.output(err <- tryCatch(read_gmt(corrupt), error = conditionMessage), type = "message")
    expect_true(startsWith(err, sprintf("'%s' is corrupt: ", corrupt)), label = paste(kind, err))
    trailing <- write_bytes(c(packed, charToRaw("not another stream\n")))
    printed <- capture.output(err <- tryCatch(read_gmt(trailing), error = conditionMessage), type = "message")
    expect_identical(err, sprintf("'%s' has data after the end of its %s stream", trailing, kind), label = kind)
  }
})

test_that("standard input may be compressed too", {
  skip_on_os("windows")
  f <- withr_tempfile()
  compressors$gzip(charToRaw(samples$read_gmt), f)
  script <- withr_tempfile(".R")
  writeLines(c("x <- norvelIO::read_gmt('-')", "cat(length(x), x$B$description == '', x$B$genes, '\\n')"), script)
  out <- system2(file.path(R.home("bin"), "Rscript"), shQuote(script), stdin = f, stdout = TRUE,
                 env = child_r_env())
  expect_identical(trimws(out), "2 TRUE g3")
})

realdata <- Sys.getenv("NORVELIO_REALDATA", "/work/shared/realdata")

test_that("every real file reads the same compressed, with a byte-order mark and with CR-only line ends", {
  skip_if_not(dir.exists(realdata), "no real files here")
  skip_on_cran()
  readers <- c(gmt = "read_gmt", gct = "read_gct", chip = "read_chip", grp = "read_grp_genes",
               gmx = "read_gmx")
  for (folder in names(readers)) {
    for (path in list.files(file.path(realdata, folder), full.names = TRUE)) {
      reader <- readers[[folder]]
      raw <- readBin(path, "raw", file.size(path))
      expected <- outcome(reader, path)
      variants <- list(bom = c(as.raw(c(0xef, 0xbb, 0xbf)), raw))
      if (!any(raw == as.raw(0x0d)))
        variants$cr <- replace(raw, raw == as.raw(0x0a), as.raw(0x0d))
      for (kind in names(compressors)) {
        if (kind == "zstd" && !has_zstd) next
        f <- withr_tempfile()
        compressors[[kind]](raw, f)
        expect_identical(outcome(reader, f), expected, label = paste(basename(path), kind))
      }
      for (v in names(variants)) {
        expect_identical(outcome(reader, write_bytes(variants[[v]])), expected,
                         label = paste(basename(path), v))
      }
    }
  }
})

test_that("the classic Mac GCT reads as its lines and stops at its real fault", {
  f <- file.path(realdata, "gct", "CTNBB1_transcriptional_reporter.gct")
  skip_if_not(file.exists(f), "no real files here")
  expect_error(read_gct(f), "declares 2 rows, but the file has 4 data lines", fixed = TRUE)
})

test_that("the Enrichr library keeps every gene, each set with an empty description", {
  f <- file.path(realdata, "gmt", "enrichr.KEGG_2016.gmt")
  skip_if_not(file.exists(f), "no real files here")
  sets <- read_gmt(f)
  expect_length(sets, 293)
  expect_true(all(vapply(sets, function(s) identical(s$description, ""), NA)))
  fields <- strsplit(readLines(f), "\t", fixed = TRUE)
  expect_identical(unname(lapply(sets, `[[`, "genes")),
                   lapply(fields, function(x) x[-(1:2)][nzchar(x[-(1:2)])]))
  out <- withr_tempfile(".gmt")
  write_gmt(sets, out)
  expect_identical(read_gmt(out), sets)
})

test_that("a file named compressed that is cut short or damaged is an error naming it", {
  packed <- withr_tempfile()
  compressors$gzip(charToRaw(samples$read_gmt), packed)
  gz <- readBin(packed, "raw", file.size(packed))
  damaged <- replace(gz, 1, as.raw(0x1e))
  truncated <- "'%s' is truncated: the gzip data ends before the end of its stream"
  cases <- list(list(raw(0), truncated), list(gz[1], truncated), list(gz[1:2], truncated),
                list(damaged, "'%s' is corrupt: invalid member header (gzip)"))
  for (reader in c("read_gmt", "read_gct")) {
    for (case in cases) {
      f <- write_bytes(case[[1]], ".txt.gz")
      expect_balanced(got <- outcome(reader, f))
      expect_identical(unclass(got), sprintf(case[[2]], "<file>"), label = paste(reader, length(case[[1]])))
    }
  }
  # Plain text under such a name (some downloads are saved so) reads as text.
  plain <- write_bytes(samples$read_gmt, ".gmt.gz")
  expect_identical(read_gmt(plain), read_gmt(write_bytes(samples$read_gmt)))
})

test_that("UTF-16 text reads as its UTF-8, compressed too; NUL bytes cost one warning", {
  for (reader in c("read_gmt", "read_gct")) {
    text <- sub("G1", "G\u00e91", sub("da", "d\u6f22", samples[[reader]]))
    expected <- outcome(reader, write_bytes(charToRaw(enc2utf8(text))))
    for (order in c("LE", "BE")) {
      bom <- if (order == "LE") as.raw(c(0xff, 0xfe)) else as.raw(c(0xfe, 0xff))
      utf16 <- c(bom, iconv(text, "UTF-8", paste0("UTF-16", order), toRaw = TRUE)[[1]])
      expect_identical(outcome(reader, write_bytes(utf16)), expected, label = paste(reader, order))
      f <- withr_tempfile(".gz")
      compressors$gzip(utf16, f)
      expect_identical(outcome(reader, f), expected, label = paste(reader, order, "gzip"))
    }
  }
  # A million NUL bytes inside a line: the line's data stays, one warning.
  f <- write_bytes(c(charToRaw("S\td\tg1"), raw(1e6), charToRaw("\tg2\n")))
  msg <- said_while(sets <- read_gmt(f))
  expect_identical(msg, sprintf("'%s': 1000000 NUL bytes dropped, the first on line 1", f))
  expect_identical(sets$S$genes, c("g1", "g2"))
})

test_that("damage far before a member's check is the corrupt file it is; a real fault there stays a format error", {
  # 4 MB of GCT text whose 1000th data line has two values too many: more
  # than 3 MB of text lie between the fault and the member's check values.
  n <- 80000L
  values <- paste(sprintf("%d.5", 1:8), collapse = "\t")
  lines <- c("#1.2", sprintf("%d\t8", n), paste(c("Name", "Description", sprintf("S%d", 1:8)), collapse = "\t"),
             sprintf("G%d\td\t%s", seq_len(n), values))
  faulty <- lines
  faulty[3 + 1000] <- paste(faulty[3 + 1000], "9.5\t10.5", sep = "\t")
  fault <- "GCT format error: data line 1000 ('G1000') has 10 values, while the 2nd line declares 8 samples."
  text <- charToRaw(paste0(paste(faulty, collapse = "\n"), "\n"))
  # A byte of the check values at the end of the (last) member: the CRC-32
  # of gzip's trailer, bzip2's stream CRC, the CRC-32 of xz's index before
  # its 12-byte footer, zstd's content checksum.
  check_byte <- list(gzip = function(n) n - 7L, members = function(n) n - 7L, bzip2 = function(n) n - 1L,
                     xz = function(n) n - 12L, zstd = function(n) n)
  kinds <- c("gzip", "members", "bzip2", "xz", if (has_zstd) "zstd")
  for (kind in kinds) {
    f <- withr_tempfile(".gct")
    compressors[[kind]](text, f)
    packed <- readBin(f, "raw", file.size(f))
    expect_error(read_gct(f), fault, fixed = TRUE, class = "norvelIO_format_error", info = kind)
    at <- check_byte[[kind]](length(packed))
    damaged <- write_bytes(replace(packed, at, xor(packed[at], as.raw(0x10))), ".gct")
    if (kind == "members") {
      # the second member is damaged: the fault's own member checks out
      expect_error(read_gct(damaged), fault, fixed = TRUE, class = "norvelIO_format_error")
    } else {
      expect_error(read_gct(damaged), sprintf("'%s' is corrupt: ", damaged), fixed = TRUE,
                   class = "norvelIO_input_error", info = kind)
    }
  }

  # Damage in the text itself: gzip's stored blocks hold it as it is, so a
  # byte turned from '.' to a tab garbles line 1000 as the fault above
  # does, and only the member's CRC-32 at its end tells.
  intact <- charToRaw(paste0(paste(lines, collapse = "\n"), "\n"))
  f <- withr_tempfile(".gct.gz")
  con <- gzfile(f, "wb", compression = 0)
  writeBin(intact, con)
  close(con)
  stored <- readBin(f, "raw", file.size(f))
  expect_identical(read_gct(f), read_gct(intact))
  at <- grepRaw("\nG1000\td\t1.5", stored, fixed = TRUE) + nchar("\nG1000\td\t1")
  expect_identical(stored[at], charToRaw("."))
  expect_gt(length(stored) - at, 3e6)
  garbled <- write_bytes(replace(stored, at, charToRaw("\t")), ".gct.gz")
  expect_error(read_gct(garbled), sprintf("'%s' is corrupt: ", garbled), fixed = TRUE,
               class = "norvelIO_input_error")
})
