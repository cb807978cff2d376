# Shared by the CLS, RNK and probe-collapse tests.

gsea_realdata <- Sys.getenv("NORVELIO_REALDATA", "/work/shared/realdata")

# The value a reader gives a file, or its error with the file's name
# replaced, warnings aside.
gsea_outcome <- function(reader, f) {
  tryCatch(suppressWarnings(reader(f)), error = function(e) {
    structure(sub(f, "<file>", conditionMessage(e), fixed = TRUE), class = "read_error")
  })
}

# The same bytes gzip-compressed, with a UTF-8 byte-order mark, and (for a
# file without CR) with CR-only line ends: each must read as the file.
expect_same_in_every_wrapping <- function(reader, path) {
  raw <- readBin(path, "raw", file.size(path))
  expected <- gsea_outcome(reader, path)
  gz <- tempfile()
  on.exit(unlink(gz))
  con <- gzfile(gz, "wb")
  writeBin(raw, con)
  close(con)
  variants <- list(gzip = gz, bom = write_bytes(c(as.raw(c(0xef, 0xbb, 0xbf)), raw)))
  if (!any(raw == as.raw(0x0d))) variants$cr <- write_bytes(replace(raw, raw == as.raw(0x0a), as.raw(0x0d)))
  for (v in names(variants)) {
    expect_identical(gsea_outcome(reader, variants[[v]]), expected, label = paste(basename(path), v))
  }
}

# The warning a call gives (one, classed), and its value.
expect_norvelio_warning <- function(expr, pattern) {
  w <- NULL
  value <- withCallingHandlers(expr, warning = function(cond) {
    expect_null(w)  # one warning per call
    w <<- cond
    invokeRestart("muffleWarning")
  })
  expect_s3_class(w, "norvelIO_warning")
  expect_match(conditionMessage(w), pattern, fixed = TRUE)
  invisible(value)
}
