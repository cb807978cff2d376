# URL inputs against a local server that fails in every way a remote one
# can: each failure is an input error naming the URL and saying what failed,
# a transfer that stalls or never ends obeys the time limit and SIGINT, and
# nothing is left among R's connections.

url_site <- function(envir = parent.frame()) {
  dir <- withr_tempdir(envir = envir)
  writeBin(charToRaw(paste(sprintf("SET%d\tdesc\tA\tB\tC\n", 1:20000), collapse = "")),
           file.path(dir, "sets.gmt"))
  file.copy(example_file("example.gct"), file.path(dir, "example.gct"))
  file.copy(example_file("example.gmt"), file.path(dir, "example.gmt"))
  writeBin(gzip_bytes(readBin(example_file("example.gct"), "raw", 1e6)), file.path(dir, "example.gct.gz"))
  writeBin(charToRaw(strrep("\n", 65536)), file.path(dir, "blank.txt"))
  dir
}

# Runs the R code in a child R (this package on its library path), which
# writes what it finds with dput() to a file; the child is not waited for
# beyond `seconds`.  Gives the child's value, or NULL when it gave none.
child_r <- function(code, seconds = 60) {
  script <- withr_tempfile(".R")
  out <- withr_tempfile()
  writeLines(c("library(norvelIO)", code, sprintf("dput(result, %s)", deparse(out))), script)
  system2("env", c(child_r_env(), shQuote(file.path(R.home("bin"), "Rscript")), shQuote(script)),
          stdout = FALSE, stderr = FALSE, timeout = seconds)
  if (file.exists(out)) dget(out)
}

test_that("a URL reads as its file reads: GMT and GCT, plain and compressed", {
  dir <- url_site()
  server <- local_http_server(dir)
  expect_identical(read_gmt(paste0(server$url, "/example.gmt")), read_gmt(example_file("example.gmt")))
  expect_identical(read_gmt(paste0(server$url, "/sets.gmt")), read_gmt(file.path(dir, "sets.gmt")))
  expect_identical(read_gct(paste0(server$url, "/example.gct")), read_gct(example_file("example.gct")))
  expect_identical(read_gct(paste0(server$url, "/example.gct.gz")), read_gct(example_file("example.gct")))
})

test_that("every failed transfer is an input error naming the URL and saying what failed", {
  dir <- url_site()
  server <- local_http_server(dir)
  old <- options(timeout = 1)
  on.exit(options(old), add = TRUE)
  cases <- list(
    "/status/404" = "not found \\(HTTP status 404\\)",
    "/status/500" = "server error \\(HTTP status 500\\)",
    "/status/403" = "refused by the server \\(HTTP status 403\\)",
    "/loop/1" = "more than [0-9]+ redirects: a redirect loop",
    "/cut/sets.gmt" = "cut short: the transfer ended after [0-9]+ of [0-9]+ bytes",
    "/stall/sets.gmt" = "timed out: nothing came for 1 seconds")
  connections <- showConnections(all = TRUE)
  for (path in names(cases)) {
    u <- paste0(server$url, path)
    expect_balanced(e <- tryCatch(read_gmt(u), error = identity))
    expect_s3_class(e, "norvelIO_input_error")
    expect_match(conditionMessage(e), paste0("^cannot read URL '", u, "': ", cases[[path]]), label = path)
  }
  expect_identical(showConnections(all = TRUE), connections)
  server$stop()
  Sys.sleep(0.2)
  expect_error(read_gmt(paste0(server$url, "/example.gmt")), "cannot connect", class = "norvelIO_input_error")
})

test_that("a transfer that stalls mid-body ends within the time limit", {
  server <- local_http_server(url_site())
  for (read in list(read_gmt, read_gct)) {
    started <- proc.time()[["elapsed"]]
    got <- tryCatch({
      setTimeLimit(elapsed = 1, transient = TRUE)
      read(paste0(server$url, "/stall/example.gct"))
    }, error = conditionMessage)
    setTimeLimit()
    expect_identical(got, "reached elapsed time limit")
    expect_lt(proc.time()[["elapsed"]] - started, 1.5)
  }
})

test_that("SIGINT ends a child's read of a stalled transfer within a second", {
  skip_on_os("windows")
  server <- local_http_server(url_site())
  out <- withr_tempfile()
  script <- withr_tempfile(".R")
  writeLines(c("invisible(loadNamespace('norvelIO'))",
               sprintf("cat(Sys.getpid(), file = %s)", deparse(paste0(out, ".pid"))),
               sprintf("r <- tryCatch(norvelIO::read_gmt('%s/stall/sets.gmt'), interrupt = function(i) 'interrupted')",
                       server$url),
               sprintf("writeLines(r, %s)", deparse(out))), script)
  system2("env", c(child_r_env(), shQuote(file.path(R.home("bin"), "Rscript")), shQuote(script)),
          wait = FALSE, stdout = FALSE, stderr = FALSE)
  deadline <- proc.time()[["elapsed"]] + 20
  while (!file.exists(paste0(out, ".pid")) && proc.time()[["elapsed"]] < deadline) Sys.sleep(0.05)
  expect_true(file.exists(paste0(out, ".pid")))
  Sys.sleep(1)  # the child waits on the server by now, and still does
  expect_false(file.exists(out))
  tools::pskill(as.integer(readLines(paste0(out, ".pid"), warn = FALSE)), tools::SIGINT)
  sent <- proc.time()[["elapsed"]]
  while (!file.exists(out) && proc.time()[["elapsed"]] - sent < 10) Sys.sleep(0.02)
  expect_lt(proc.time()[["elapsed"]] - sent, 1)
  Sys.sleep(0.1)
  expect_identical(readLines(out), "interrupted")
})

test_that("a body without end is read in bounded memory until the time limit ends it", {
  skip_if_not(file.exists("/proc/self/status"))
  server <- local_http_server(url_site())
  result <- child_r(c(
    sprintf("u <- '%s/endless/blank.txt'", server$url),
    "r <- tryCatch({ setTimeLimit(elapsed = 4, transient = TRUE); read_gmt(u) }, error = conditionMessage)",
    "setTimeLimit()",
    "hwm <- grep('^VmHWM:', readLines('/proc/self/status'), value = TRUE)",
    "result <- list(r, as.numeric(gsub('[^0-9]', '', hwm)) / 1024)"))
  expect_identical(result[[1]], "reached elapsed time limit")
  # an R session with the package loaded, and the line finder's blocks
  expect_lt(result[[2]], 300)
})

test_that("a thousand failed transfers leave R's connections as they were", {
  server <- local_http_server(url_site())
  result <- child_r(c(
    sprintf("u <- '%s/status/404'", server$url),
    "before <- showConnections(all = TRUE)",
    "started <- proc.time()[['elapsed']]",
    "failed <- 0",
    "for (i in 1:1000) failed <- failed + inherits(tryCatch(read_gmt(u), error = identity), 'norvelIO_input_error')",
    "seconds <- proc.time()[['elapsed']] - started",
    "f <- tempfile(); con <- file(f, 'w'); writeLines('ok', con); close(con)",
    "result <- list(failed, identical(showConnections(all = TRUE), before), readLines(f), seconds)"),
    seconds = 120)
  expect_identical(result[[1]], 1000)
  expect_true(result[[2]])
  expect_identical(result[[3]], "ok")
  expect_lt(result[[4]], 60)
})
