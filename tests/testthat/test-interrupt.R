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
# The stop is judged by the processor time the call took (its threads'
# included), which a loaded machine does not stretch; the time on the clock
# bounds a call that waits instead of stopping.
interrupted <- function(expr) {
  on.exit(setTimeLimit(elapsed = Inf))
  started <- proc.time()
  setTimeLimit(elapsed = 0.2, transient = TRUE)
  message <- tryCatch({
    expr
    "finished"
  }, error = conditionMessage)
  setTimeLimit(elapsed = Inf)
  used <- proc.time() - started
  # Everything runs several times slower in the sanitized build.
  sanitized <- nzchar(Sys.getenv("NORVELIO_SANITIZED"))
  testthat::expect_lt(used[["user.self"]] + used[["sys.self"]], if (sanitized) 10 else 2)
  testthat::expect_lt(used[["elapsed"]], if (sanitized) 20 else 6)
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

# The seconds expr takes, with its error message (or "finished").
timed <- function(expr) {
  started <- proc.time()[["elapsed"]]
  message <- tryCatch({
    expr
    "finished"
  }, error = conditionMessage)
  list(message = message, seconds = proc.time()[["elapsed"]] - started)
}

within_limit <- function(expr, limit = 0.5) {
  on.exit(setTimeLimit(elapsed = Inf))
  setTimeLimit(elapsed = limit, transient = TRUE)
  timed(expr)
}

# A writer into a new FIFO that writes text and then holds the FIFO open
# for seconds without a word, as a stalled producer does.
stalled_fifo <- function(text, seconds = 20, envir = parent.frame()) {
  fifo <- withr_tempfile(envir = envir)
  if (system2("mkfifo", shQuote(fifo)) != 0) testthat::skip("no mkfifo here")
  system(sprintf("(printf '%%s' %s; sleep %d) > %s", shQuote(text), seconds, shQuote(fifo)),
         wait = FALSE)
  fifo
}

slack <- if (nzchar(Sys.getenv("NORVELIO_SANITIZED"))) 10 else 4

test_that("endless devices and a FIFO that says nothing obey the time limit", {
  skip_on_os("windows")
  kernel_counters()
  silent <- withr_tempfile()
  if (system2("mkfifo", shQuote(silent)) != 0) skip("no mkfifo here")
  for (reader in c("read_gmt", "read_gct", "read_chip", "read_varnex_exprs")) {
    # A FIFO no one writes to, /dev/zero (one endless line of NUL bytes)
    # and /dev/urandom: each read stops at the limit (or at a format error
    # of the random bytes), and leaves nothing behind.
    for (path in c(silent, "/dev/zero", "/dev/urandom")) {
      if (!file.exists(path)) next
      expect_balanced(r <- within_limit(suppressWarnings(get(reader)(path))))
      expect_false(identical(r$message, "finished"), label = paste(reader, path))
      expect_lt(r$seconds, slack, label = paste(reader, path))
    }
  }
})

test_that("an error early in the input returns without reading the rest", {
  skip_on_os("windows")
  # The writer would go on for 20 s; the reader stops at the faulty line.
  fifo <- stalled_fifo("Probe Set ID\tGene Symbol\tGene Title\np1\tS1\n")
  r <- timed(read_chip(fifo))
  expect_identical(r$message, sprintf("reading '%s': Line 2 has 2 columns, while the first line has 3. Exist",
                                      fifo))
  expect_lt(r$seconds, slack)
  fifo <- stalled_fifo("#1.2\nx\n")
  r <- timed(read_gct(fifo))
  expect_identical(r$message, sprintf("reading '%s': The second line of GCT does not have two elements separated by tab",
                                      fifo))
  expect_lt(r$seconds, slack)
})

test_that("a stalled pipe on standard input obeys the time limit", {
  skip_on_os("windows")
  out <- withr_tempfile()
  script <- withr_tempfile(".R")
  writeLines(c("setTimeLimit(elapsed = 1)",
               "r <- tryCatch(norvelIO::read_gct('-'), error = conditionMessage)",
               sprintf("writeLines(r, %s)", deparse(out))), script)
  rscript <- shQuote(file.path(R.home("bin"), "Rscript"))
  # The pipe's writer sleeps 15 s after a first line that asks for more;
  # the child is not waited for, its answer is.
  system(sprintf("(printf '#1.2\\n'; sleep 15) | env %s %s %s", paste(child_r_env(), collapse = " "),
                 rscript, shQuote(script)), wait = FALSE)
  started <- proc.time()[["elapsed"]]
  while (!file.exists(out) && proc.time()[["elapsed"]] - started < 12) Sys.sleep(0.1)
  expect_true(file.exists(out))
  expect_lt(proc.time()[["elapsed"]] - started, 12)
  Sys.sleep(0.2)
  expect_identical(readLines(out), "reached elapsed time limit")
})
