# Where the writers write: FIFOs that wait, descriptors kept from commands,
# signals and leftovers, folders and links they may not use, names readers
# would take for a byte-order mark, and the standard output.  Whatever could
# hang or end the process runs in a child R, bounded in time.

# Each writer, as the text of a call that writes a small object to `f`.
writer_calls <- c(
  write_gmt = 'write_gmt(list(list(name = "A", description = "d", genes = c("g1", "g2"))), f)',
  write_gct = 'write_gct(matrix(c(1.5, 2), 1, dimnames = list("g", c("s1", "s2"))), f)',
  write_cls = 'write_cls(factor(c("a", "b", "a")), f)',
  write_rnk = 'write_rnk(c(g1 = 2.5, g2 = -1), f)',
  write_grp = 'write_grp(c("g1", "g2"), f)',
  write_gmx = 'write_gmx(list(A = c("g1", "g2"), B = "g3"), f)'
)

rscript <- function() file.path(R.home("bin"), "Rscript")

# Runs R code in a child R with this library, at most `timeout` seconds;
# its standard output (and error, when asked) as lines.
child_r <- function(code, timeout = 60, stderr = FALSE, wd = NULL) {
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c("suppressPackageStartupMessages(library(norvelIO))", code), script)
  if (!is.null(wd)) {
    old <- setwd(wd)
    on.exit(setwd(old), add = TRUE)
  }
  suppressWarnings(system2(rscript(), shQuote(script), env = child_r_env(), stdout = TRUE,
                           stderr = stderr, timeout = timeout))
}

# Starts R code in a child R in the background; its process id is written
# first, and its exit status (128 + the signal for one that ended it) lands
# in the file returned with the id.
start_child_r <- function(code, dir) {
  script <- file.path(dir, "child.R")
  pid_file <- file.path(dir, "child.pid")
  status_file <- file.path(dir, "child.status")
  writeLines(c("suppressPackageStartupMessages(library(norvelIO))",
               sprintf("writeLines(as.character(Sys.getpid()), %s)", deparse(pid_file)), code),
             script)
  system(sprintf("env %s sh -c '%s %s; echo $? > %s' >/dev/null 2>&1",
                 paste(child_r_env(), collapse = " "), shQuote(rscript()), shQuote(script),
                 shQuote(status_file)), wait = FALSE)
  if (!wait_for(function() file.exists(pid_file) && length(readLines(pid_file)) == 1L, 30)) {
    testthat::fail("the child R did not start")
  }
  list(pid = as.integer(readLines(pid_file)), status = status_file)
}

# Waits up to `seconds` for ready() to be TRUE; whether it became so.
wait_for <- function(ready, seconds) {
  started <- proc.time()[["elapsed"]]
  while (!isTRUE(ready())) {
    if (proc.time()[["elapsed"]] - started > seconds) return(FALSE)
    Sys.sleep(0.02)
  }
  TRUE
}

child_status <- function(child, seconds = 30) {
  if (!wait_for(function() file.exists(child$status) && length(readLines(child$status)) == 1L,
                seconds)) {
    tools::pskill(child$pid, tools::SIGKILL)
    return(NA_integer_)
  }
  as.integer(readLines(child$status))
}

make_fifo <- function(dir, name = "fifo") {
  fifo <- file.path(dir, name)
  if (system2("mkfifo", shQuote(fifo)) != 0) testthat::skip("no mkfifo here")
  fifo
}

slow <- if (nzchar(Sys.getenv("NORVELIO_SANITIZED"))) 10 else 3

test_that("a FIFO without a reader, or with one that does not read, obeys the time limit", {
  skip_on_os("windows")
  dir <- withr_tempdir()
  fifo <- make_fifo(dir)
  # Each writer into a FIFO nobody reads; then each into one a process
  # holds open without reading, with more than the pipe takes.
  calls <- c(writer_calls,
             big_gct = 'write_gct(matrix(0.5, 2000, 50, dimnames = list(paste0("g", 1:2000), paste0("s", 1:50))), f)',
             big_gmt = 'write_gmt(list(list(name = "A", description = "d", genes = sprintf("G%06d", 1:200000))), f)')
  code <- c(sprintf("f <- %s", deparse(fifo)),
            "timed <- function(expr) {",
            "  started <- proc.time()[['elapsed']]",
            "  setTimeLimit(elapsed = 0.5, transient = TRUE)",
            "  m <- tryCatch({ expr; 'finished' }, error = conditionMessage)",
            "  setTimeLimit(elapsed = Inf)",
            "  sprintf('%s|%.2f', m, proc.time()[['elapsed']] - started)",
            "}",
            sprintf("cat('%s', timed(%s), sep = '|'); cat('\\n')", names(writer_calls), writer_calls),
            sprintf("system(%s, wait = FALSE)", deparse(sprintf("sleep 15 < %s > /dev/null 2>&1", shQuote(fifo)))),
            "Sys.sleep(0.5)",
            sprintf("cat('%s', timed(%s), sep = '|'); cat('\\n')", c("big_gct", "big_gmt"),
                    calls[c("big_gct", "big_gmt")]))
  out <- child_r(code, timeout = 90)
  fields <- do.call(rbind, strsplit(out, "|", fixed = TRUE))
  expect_identical(fields[, 1], names(calls))
  expect_identical(fields[, 2], rep("reached elapsed time limit", length(calls)))
  expect_true(all(as.numeric(fields[, 3]) < slow), label = paste(out, collapse = "; "))
  expect_identical(files_in(dir), "fifo")
})

test_that("an interrupt ends a write that waits for a FIFO's reader", {
  skip_on_os("windows")
  dir <- withr_tempdir()
  fifo <- make_fifo(dir)
  out <- file.path(dir, "out.txt")
  child <- start_child_r(c(
    sprintf("f <- %s", deparse(fifo)),
    sprintf("r <- tryCatch({ %s; 'finished' }, interrupt = function(e) 'interrupted')",
            writer_calls[["write_gmt"]]),
    sprintf("writeLines(r, %s)", deparse(out))), dir)
  Sys.sleep(1)  # well into the wait
  started <- proc.time()[["elapsed"]]
  tools::pskill(child$pid, tools::SIGINT)
  expect_identical(child_status(child), 0L)
  expect_lt(proc.time()[["elapsed"]] - started, slow)
  expect_identical(readLines(out), "interrupted")
})

test_that("a command started from a read's callback does not hold the input open", {
  skip_if_not(dir.exists("/proc/self/fd"), "no /proc/self/fd here")
  dir <- withr_tempdir()
  m <- matrix(seq_len(40) / 4, 10, 4, dimnames = list(paste0("g", 1:10), paste0("s", 1:4)))
  inputs <- c(plain = file.path(dir, "m.gct"), gzip = file.path(dir, "m.gct.gz"))
  held <- file.path(dir, "held.txt")
  for (input in inputs) {
    write_gct(m, input)
    blocks <- 0L
    read_gct_chunked(input, function(block) {
      blocks <<- blocks + 1L
      # The command lists the files its own descriptors name.
      system(sprintf("for f in /proc/$$/fd/*; do readlink \"$f\"; done > %s; true", shQuote(held)))
    }, chunk_rows = 5L)
    expect_identical(blocks, 2L)
    listed <- readLines(held)
    expect_true(any(startsWith(listed, "/")), label = input)  # the listing works
    expect_false(normalizePath(input) %in% listed, label = input)
  }
})

test_that("SIGTERM and SIGHUP during a write remove the new file and end R as the signal would", {
  skip_on_os("windows")
  for (signal in c(TERM = tools::SIGTERM, HUP = tools::SIGHUP)) {
    dir <- withr_tempdir()
    target <- file.path(dir, "m.gct.xz")
    writeLines("old content", target)
    # xz makes the write take seconds.
    child <- start_child_r(c(
      "set.seed(1)",
      "m <- matrix(rnorm(6e5), 2000, dimnames = list(paste0('g', 1:2000), paste0('s', 1:300)))",
      sprintf("write_gct(m, %s)", deparse(target))), dir)
    expect_true(wait_for(function() any(startsWith(files_in(dir), ".m.gct.xz.")), 60))
    tools::pskill(child$pid, signal)
    expect_identical(child_status(child), 128L + signal)
    expect_identical(readLines(target), "old content")
    expect_identical(setdiff(files_in(dir), c("child.R", "child.pid", "child.status")), "m.gct.xz")
  }
})

test_that("the next write removes what a killed writer left, and only that", {
  skip_on_os("windows")
  dir <- withr_tempdir()
  target <- file.path(dir, "m.gct.xz")
  writeLines("old content", target)
  child <- start_child_r(c(
    "m <- matrix(rnorm(6e5), 2000, dimnames = list(paste0('g', 1:2000), paste0('s', 1:300)))",
    sprintf("write_gct(m, %s)", deparse(target))), dir)
  expect_true(wait_for(function() any(startsWith(files_in(dir), ".m.gct.xz.")), 60))
  tools::pskill(child$pid, tools::SIGKILL)
  expect_identical(child_status(child), 137L)
  left <- grep("^\\.m\\.gct\\.xz\\.", files_in(dir), value = TRUE)
  expect_length(left, 1L)
  expect_match(left, sprintf("^\\.m\\.gct\\.xz\\.%d-[0-9a-f]{8}-[A-Za-z0-9]{8}$", child$pid))
  # The same name with a living process's id (the first process's), another
  # target's, and one with more after it stay.
  alive <- sub(sprintf("\\.%d-", child$pid), ".1-", left)
  others <- c(alive, sub("^\\.m\\.gct\\.xz", ".n.gct.xz", left), paste0(left, ".bak"))
  file.create(file.path(dir, others))
  write_gct(matrix(1, dimnames = list("g", "s")), target)
  expect_identical(read_gct(target), matrix(1, dimnames = list("g", "s")))
  expect_identical(files_in(dir), sort(c("child.R", "child.pid", "child.status", "m.gct.xz", others)))
})

test_that("a folder that cannot be written to is named, the file in it kept", {
  skip_on_os("windows")
  sets <- 'list(list(name = "A", description = "d", genes = "g"))'
  if (identical(Sys.info()[["effective_user"]], "root")) {
    # Root writes anywhere: the write runs as another user.
    setpriv <- Sys.which("setpriv")
    skip_if(!nzchar(setpriv), "no setpriv to run as another user")
    dir <- tempfile("readonly", tmpdir = "/tmp")
    dir.create(dir, mode = "0755")
    on.exit(unlink(dir, recursive = TRUE), add = TRUE)
    f <- file.path(dir, "x.gmt")
    writeLines("old content", f)
    # The file is the other user's and writable to them; the folder is not.
    system2("chown", c("65534:65534", shQuote(f)))
    script <- file.path(dir, "child.R")
    writeLines(c("library(norvelIO)",
                 sprintf("cat(tryCatch(write_gmt(%s, %s), error = function(e) paste(class(e)[1], conditionMessage(e))))",
                         sets, deparse(f))), script)
    out <- suppressWarnings(system2(setpriv, c("--reuid=65534", "--regid=65534", "--clear-groups",
                                                "env", child_r_env(), "HOME=/tmp", shQuote(rscript()),
                                                shQuote(script)),
                                    stdout = TRUE, stderr = FALSE, timeout = 60))
    skip_if(length(out) == 0L, "the other user cannot run R here")
    message <- paste(out, collapse = "\n")
  } else {
    dir <- withr_tempdir()
    f <- file.path(dir, "x.gmt")
    writeLines("old content", f)
    Sys.chmod(dir, "0555")
    on.exit(Sys.chmod(dir, "0755"), add = TRUE, after = FALSE)
    message <- tryCatch(eval(parse(text = sprintf("write_gmt(%s, f)", sets))),
                        error = function(e) paste(class(e)[1], conditionMessage(e)))
  }
  expect_identical(message, sprintf(paste(
    "norvelIO_write_error File '%s' cannot be replaced whole: the new file is written beside it,",
    "in its folder '%s', and renamed over it once complete, and that folder cannot be written to",
    "(Permission denied)"), f, normalizePath(dir)))
  expect_identical(readLines(f), "old content")
  expect_true(all(files_in(dir) %in% c("child.R", "x.gmt")), label = paste(files_in(dir), collapse = " "))
})

test_that("another user's link in a shared sticky folder is refused by every writer", {
  skip_on_os("windows")
  skip_if_not(identical(Sys.info()[["effective_user"]], "root"), "only root can make another user's link")
  dir <- withr_tempdir()
  Sys.chmod(dir, "1777", use_umask = FALSE)
  for (writer in names(writer_calls)) {
    target <- file.path(dir, "target")
    writeLines("old content", target)
    f <- file.path(dir, "link")
    file.symlink("target", f)
    expect_identical(system2("chown", c("-h", "65534:65534", shQuote(f))), 0L)
    expect_error(eval(parse(text = writer_calls[[writer]])),
                 sprintf("File '%s' cannot be written through the symbolic link '%s': the link belongs to another user (uid 65534)",
                         f, f), fixed = TRUE, class = "norvelIO_write_error")
    expect_identical(readLines(target), "old content", label = writer)
    # The writer's own link is followed.
    system2("chown", c("-h", "0:0", shQuote(f)))
    eval(parse(text = writer_calls[[writer]]))
    expect_false(identical(readLines(target), "old content"), label = writer)
    expect_identical(Sys.readlink(f), "target")
    unlink(c(f, target))
  }
  expect_identical(files_in(dir), character())
})

test_that("a first name that begins with a byte-order mark is refused; later ones are written", {
  f <- withr_tempfile()
  marks <- list(utf8 = "\ufeff", utf16le = rawToChar(as.raw(c(0xff, 0xfe))),
                utf16be = rawToChar(as.raw(c(0xfe, 0xff))))
  # Each writer whose file may begin with a text of the user's, with that
  # text given: the error it gives.
  writers <- list(
    write_gmt = list(function(x, f) write_gmt(list(list(name = x, description = "d", genes = "g"),
                                                   list(name = "B", description = "d", genes = "g")), f),
                     "set 1 \\('.+'\\): its name begins with"),
    write_grp = list(function(x, f) write_grp(c(x, "g2"), f), "gene 1 of set 1 begins with a byte-order mark"),
    write_gmx = list(function(x, f) write_gmx(setNames(list("g1", "g2"), c(x, "B")), f),
                     "set 1: its name begins with a byte-order mark"),
    write_rnk = list(function(x, f) write_rnk(setNames(c(2, 1), c(x, "g2")), f),
                     "gene 1 begins with a byte-order mark"))
  for (writer in names(writers)) {
    for (mark in names(marks)) {
      unlink(f)
      expect_error(writers[[writer]][[1]](paste0(marks[[mark]], "A"), f), writers[[writer]][[2]],
                   class = "norvelIO_argument_error", label = paste(writer, mark))
      expect_false(file.exists(f))
    }
  }
  # The mark elsewhere than at the start of the file reads back.
  write_gmt(list(list(name = "A", description = "d", genes = "g"),
                 list(name = "\ufeffB", description = "d", genes = "g")), f)
  expect_identical(names(read_gmt(f)), c("A", "\ufeffB"))
  write_grp(c("g1", "\ufeffg2"), f)
  expect_identical(read_grp(f, as = "list")[[1]], c("g1", "\ufeffg2"))
  write_gmx(list(A = "g1", "\ufeffB" = "g2"), f)
  expect_identical(names(read_gmx(f, as = "list")), c("A", "\ufeffB"))
  write_rnk(c(g1 = 2, "\ufeffg2" = 1), f)
  expect_identical(names(read_rnk(f)), c("g1", "\ufeffg2"))
  # A CLS file begins with its counts or "#numeric": a class or profile
  # name with a mark reads back wherever it stands.
  classes <- factor(c("\ufeffa", "b"), levels = c("\ufeffa", "b"))
  write_cls(classes, f)
  expect_identical(read_cls(f), classes)
  profiles <- matrix(c(1, 2), 1, dimnames = list("\ufeffp", NULL))
  write_cls(profiles, f)
  expect_identical(rownames(read_cls(f)), "\ufeffp")
})

test_that("'-' writes the standard output, and no file of that name", {
  skip_on_os("windows")
  dir <- withr_tempdir()
  for (writer in names(writer_calls)) {
    f <- file.path(dir, "expected")
    eval(parse(text = writer_calls[[writer]]))
    expected <- readLines(f)
    unlink(f)
    out <- child_r(c("cat('before\\n')", "f <- '-'", sprintf("r <- %s", writer_calls[[writer]]),
                     "cat('after', r, '\\n')"), wd = dir)
    expect_identical(out, c("before", expected, "after - "), label = writer)
    expect_identical(files_in(dir), character(), label = writer)
  }
  # What a reader of "-" takes back.
  out <- system(sprintf("cd %s && env %s %s -e %s | env %s %s -e %s", shQuote(dir),
                        paste(child_r_env(), collapse = " "), shQuote(rscript()),
                        shQuote("norvelIO::write_rnk(c(a = 2.5, b = -1), '-')"),
                        paste(child_r_env(), collapse = " "), shQuote(rscript()),
                        shQuote("dput(norvelIO::read_rnk('-'))")), intern = TRUE)
  expect_identical(eval(parse(text = out)), c(a = 2.5, b = -1))
  # A reader that goes away: an error that names the standard output (R's
  # own handler of SIGPIPE never sees it).
  said <- file.path(dir, "said.txt")
  script <- file.path(dir, "pipe.R")
  writeLines(c(sprintf("sets <- list(list(name = 'A', description = 'd', genes = sprintf('G%%06d', 1:200000)))"),
               "r <- tryCatch(norvelIO::write_gmt(sets, '-'), error = function(e) paste(class(e)[1], conditionMessage(e)))",
               sprintf("writeLines(r, %s)", deparse(said))), script)
  system(sprintf("env %s %s %s | head -c 10 > /dev/null", paste(child_r_env(), collapse = " "),
                 shQuote(rscript()), shQuote(script)), timeout = 60)
  expect_identical(readLines(said),
                   "norvelIO_write_error Error writing GMT to the standard output: Broken pipe")
})

test_that("the GCTX writer follows links by the text writers' rule, refusing another user's", {
  skip_on_os("windows")
  skip_if_not(identical(Sys.info()[["effective_user"]], "root"), "only root can make another user's link")
  skip_if_not_installed("rhdf5")
  dir <- withr_tempdir()
  Sys.chmod(dir, "1777", use_umask = FALSE)
  m <- matrix(c(1.5, -2, 3.25, 4), 2, dimnames = list(c("g1", "g2"), c("s1", "s2")))
  target <- file.path(dir, "target.gctx")
  writeLines("old content", target)
  f <- file.path(dir, "link.gctx")
  file.symlink("target.gctx", f)
  expect_identical(system2("chown", c("-h", "65534:65534", shQuote(f))), 0L)
  expect_error(write_gctx(m, f),
               sprintf("cannot be written through the symbolic link '%s': the link belongs to another user (uid 65534)", f),
               fixed = TRUE, class = "norvelIO_write_error")
  expect_identical(readLines(target), "old content")
  system2("chown", c("-h", "0:0", shQuote(f)))
  write_gctx(m, f)
  expect_identical(Sys.readlink(f), "target.gctx")
  expect_equal(as.vector(read_gctx(target)), as.vector(m))
  expect_identical(sort(files_in(dir)), c("link.gctx", "target.gctx"))
})
