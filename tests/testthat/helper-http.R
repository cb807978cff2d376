# A web server on 127.0.0.1 for the tests of URL input, serving the files of
# dir, started in the background and stopped when the calling test ends.
# /cut/<name> answers with <name>'s full length declared and half its bytes
# sent, as a dropped connection leaves a download.  NULL (and the test
# skipped) where python3 is not found or the server does not start within
# 10 s.  Gives the server's address (url) and a function that stops it
# at once (stop), after which its port answers no more.
local_http_server <- function(dir, envir = parent.frame()) {
  python <- Sys.which("python3")
  testthat::skip_if(!nzchar(python), "python3 is not installed")
  script <- tempfile(fileext = ".py")
  port_file <- tempfile()
  writeLines(c(
    "import http.server, os, sys",
    "root, port_file = sys.argv[1], sys.argv[2]",
    "class Handler(http.server.SimpleHTTPRequestHandler):",
    "    def log_message(self, *args): pass",
    "    def do_GET(self):",
    "        if not self.path.startswith('/cut/'): return super().do_GET()",
    "        with open(os.path.join(root, self.path[5:]), 'rb') as f: body = f.read()",
    "        self.send_response(200)",
    "        self.send_header('Content-Length', str(len(body)))",
    "        self.end_headers()",
    "        self.wfile.write(body[:len(body) // 2])",
    "os.chdir(root)",
    "server = http.server.HTTPServer(('127.0.0.1', 0), Handler)",
    "with open(port_file + '.part', 'w') as f: f.write(str(server.server_address[1]))",
    "os.rename(port_file + '.part', port_file)",
    "server.serve_forever()"), script)
  pid <- system2("sh", c("-c", shQuote(sprintf("'%s' '%s' '%s' '%s' >/dev/null 2>&1 & echo $!",
                                               python, script, dir, port_file))),
                 stdout = TRUE)
  stop_server <- function() {
    tools::pskill(as.integer(pid))
    unlink(c(script, port_file))
  }
  do.call(on.exit, list(substitute(stop(), list(stop = stop_server)), add = TRUE), envir = envir)
  deadline <- Sys.time() + 10
  while (!file.exists(port_file) && Sys.time() < deadline) Sys.sleep(0.05)
  testthat::skip_if(!file.exists(port_file), "the test web server did not start")
  list(url = sprintf("http://127.0.0.1:%s", readLines(port_file, warn = FALSE)), stop = stop_server)
}
