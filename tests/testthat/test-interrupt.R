# A long read stops at an interrupt raised from R (setTimeLimit is checked
# where R checks for a user interrupt) and leaves nothing behind.

big_file <- function(header, line, n, envir = parent.frame()) {
  f <- withr_tempfile(envir = envir)
  con <- file(f, "wb")
  if (length(header)) writeChar(paste0(paste(header, collapse = "\n"), "\n"), con, eos = NULL)
  writeChar(strrep(paste0(line, "\n"), n), con, eos = NULL)
  close(con)
  f
}

# The message of the call stopped 0.2 s in.  The stop must come from inside
# the read: R would otherwise see the limit only once the whole file was read,
# which takes several times longer than the time allowed here.
interrupted <- function(expr) {
  on.exit(setTimeLimit(elapsed = Inf))
  started <- proc.time()[["elapsed"]]
  setTimeLimit(elapsed = 0.2, transient = TRUE)
  message <- tryCatch({
    expr
    "finished"
  }, error = conditionMessage)
  setTimeLimit(elapsed = Inf)
  # Everything runs several times slower in the sanitized build.
  testthat::expect_lt(proc.time()[["elapsed"]] - started,
                      if (nzchar(Sys.getenv("NORVELIO_SANITIZED"))) 10 else 2)
  message
}

test_that("every reader can be interrupted and leaves no file, block or Array", {
  kernel_counters()
  n <- 3e6
  files <- list(
    read_gct = big_file(c("#1.2", sprintf("%d\t4", as.integer(n)), "Name\tDescription\ta\tb\tc\td"),
                        "G1\tdesc\t1.5\t2.25\t3\t4e-3", n),
    read_gmt = big_file(character(), "SET\tdesc\tA\tB\tC", n),
    read_chip = big_file("Probe Set ID\tGene Symbol\tGene Title", "1007_s_at\tDDR1\ttitle", n),
    read_varnex_exprs = big_file("feature\tr\tc\tr\tc\tp\tall\tname",
                                 "ENSG1\t1.5\t10\t1.25\t9\t0.1\t100\tTP53", n))
  for (reader in names(files)) {
    expect_balanced(
      expect_identical(interrupted(get(reader)(files[[reader]])), "reached elapsed time limit",
                       label = reader))
  }
  # Long lines: R is asked by the amount read, not by a count of lines.
  wide <- big_file(c("#1.2", "60000	2000", paste(c("Name", "Description", sprintf("s%d", 1:2000)),
                                                  collapse = "\t")),
                   paste(c("G", "d", rep("1.25", 2000)), collapse = "\t"), 60000)
  expect_balanced(expect_identical(interrupted(read_gct(wide)), "reached elapsed time limit"))
  unlink(wide)
  # Compressed: the worker decoding ahead is stopped with the read.
  packed <- withr_tempfile(fileext = ".gct.gz")
  con <- gzfile(packed, "wb", compression = 1)
  writeLines(readLines(files$read_gct), con)
  close(con)
  expect_balanced(expect_identical(interrupted(read_gct(packed)), "reached elapsed time limit"))
  # The same from text in memory.
  text <- paste0(sprintf("%d\t1\nName\tDescription\ts\n", as.integer(n)),
                 strrep("G\td\t1.5\n", n))
  expect_balanced(expect_identical(interrupted(read_gct(text = text)),
                                   "reached elapsed time limit"))
})
