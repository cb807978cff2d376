# Round trips of write_gct() through read_gct().

# Writes x as a GCT file of the given version (to a name ending in fileext,
# ".gz" for gzip) and checks that read_gct() gives back x, attributes
# included: the descriptions for 1.2 (when x has them), the row and column
# metadata for 1.3.  A gzip file is decompressed by R's gzfile() and the
# text read from there: what is checked is the writer's compressed stream.  Values are compared twice: with identical(), which
# takes NA apart from NaN, and as bits wherever x holds no NaN, which takes
# -0 apart from 0.  An integer matrix reads back as the double matrix of the
# same numbers.  Returns the file's path.
expect_gct_round_trip <- function(x, version = "1.2", fileext = ".gct", envir = parent.frame()) {
  f <- withr_tempfile(fileext, envir = envir)
  expect_balanced(write_gct(x, f, version = version))
  plain <- f
  if (grepl("\\.gz$", f, ignore.case = TRUE)) {
    plain <- withr_tempfile(".gct", envir = environment())
    con <- gzfile(f, "rb")
    writeBin(readBin(con, "raw", 10 * file.size(f) + 1e6), plain)
    close(con)
  }
  back <- if (version == "1.2") {
    read_gct(plain, keep.desc = !is.null(attr(x, "desc")))
  } else {
    read_gct(plain)
  }
  expected <- x
  storage.mode(expected) <- "double"
  label <- sprintf("GCT %s of a %d x %d matrix", version, nrow(x), ncol(x))
  expect_identical(back, expected, label = label)
  numbers <- !is.nan(expected)  # NA, which is no NaN here, is compared as bits too
  expect_identical(writeBin(as.vector(back)[numbers], raw()),
                   writeBin(as.vector(expected)[numbers], raw()), label = label)
  invisible(f)
}

# TRUE once read_gct() reads GCT 1.3 with its metadata.
gct13_readable <- function() {
  m <- tryCatch(read_gct(text = c("#1.3", "1\t1\t1\t1", "id\tf\ts", "c\tna\tv", "g\tx\t1")),
                error = function(e) NULL)
  is.data.frame(attr(m, "rdesc")) && is.data.frame(attr(m, "cdesc"))
}

# Values that catch formatting faults: every kind of double, and the
# magnitudes where shortest texts change form.
special_doubles <- c(
  NA, NaN, Inf, -Inf, 0, -0,
  5e-324, -5e-324, 2.225073858507201e-308, 2.2250738585072014e-308, 1e-310,
  .Machine$double.xmax, -.Machine$double.xmax, .Machine$double.eps,
  0.1, 0.2, 0.3, 1 / 3, 2 / 3, pi, exp(1), 1e22, 1e23, 9007199254740993, 2^53, 2^63,
  123456789012345678, 1e-5, 1e-4, 1e15, 1e16, 1e21, 100, 1, -1, 0.5
)

# A random double matrix: random bit patterns (every sign, exponent and
# mantissa, subnormals included) mixed with special_doubles and ordinary
# data, row and column ids set.
random_gct_matrix <- function(rows, cols) {
  n <- rows * cols
  bits <- readBin(as.raw(sample.int(256L, 8L * n, replace = TRUE) - 1L), "double", n,
                  size = 8L, endian = "little")
  values <- ifelse(seq_len(n) %% 3L == 0L, rnorm(n) * 10^sample(-300:300, n, TRUE), bits)
  values[sample.int(n, min(n, length(special_doubles)))] <- special_doubles[seq_len(min(n, length(special_doubles)))]
  matrix(values, rows, cols,
         dimnames = list(sprintf("g%d", seq_len(rows)), sprintf("s%d", seq_len(cols))))
}
