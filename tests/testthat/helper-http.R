# A web server on 127.0.0.1 for the tests of URL input, serving the files of
# dir and the failures http-server.py lists (a status, a redirect loop, a
# body cut short, one that stalls, one without end), started in the
# background and stopped when the calling test ends; it exits by itself
# after `lifetime` seconds in any case.  NULL (and the test skipped) where
# python3 is not found or the server does not start within 10 s.  Gives the
# server's address (url) and a function that stops it at once (stop),
# after which its port answers no more.
local_http_server <- function(dir, lifetime = 60, envir = parent.frame()) {
  python <- Sys.which("python3")
  testthat::skip_if(!nzchar(python), "python3 is not installed")
  script <- testthat::test_path("http-server.py")
  port_file <- tempfile()
  pid <- system2("sh", c("-c", shQuote(sprintf("'%s' '%s' '%s' '%s' %d >/dev/null 2>&1 & echo $!",
                                               python, normalizePath(script), dir, port_file,
                                               as.integer(lifetime)))),
                 stdout = TRUE)
  stop_server <- function() {
    tools::pskill(as.integer(pid))
    unlink(port_file)
  }
  do.call(on.exit, list(substitute(stop(), list(stop = stop_server)), add = TRUE), envir = envir)
  deadline <- Sys.time() + 10
  while (!file.exists(port_file) && Sys.time() < deadline) Sys.sleep(0.05)
  testthat::skip_if(!file.exists(port_file), "the test web server did not start")
  list(url = sprintf("http://127.0.0.1:%s", readLines(port_file, warn = FALSE)), stop = stop_server)
}
