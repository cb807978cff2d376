# Input from anywhere R reads: every form of a reader's `file` argument
# gives what the file read by name gives, and every failure is an error
# naming the source that leaves no file and no connection behind.

read_chunks <- function(file) {
  blocks <- list()
  read_gct_chunked(file, function(b) blocks[[length(blocks) + 1L]] <<- b, chunk_rows = 2L)
  blocks
}

readers <- list(
  read_gmt = list(read = read_gmt, file = "example.gmt"),
  read_gct = list(read = read_gct, file = "example.gct"),
  read_gct_chunked = list(read = read_chunks, file = "example.gct"),
  read_chip = list(read = read_chip, file = "example.chip"),
  read_varnex_exprs = list(read = read_varnex_exprs, file = "example_varnex.txt"))

open_connections <- function() rownames(showConnections())

test_that("every reader reads every form of input as it reads the file", {
  for (name in names(readers)) {
    read <- readers[[name]]$read
    path <- example_file(readers[[name]]$file)
    raw <- readBin(path, "raw", file.size(path))
    expected <- read(path)
    gz <- write_bytes(gzip_bytes(raw))
    forms <- list(
      "raw vector" = function() raw,
      "gzip bytes" = function() gzip_bytes(raw),
      "text" = function() rawToChar(raw),
      "text with CR LF" = function() gsub("\n", "\r\n", rawToChar(raw), fixed = TRUE),
      "file()" = function() file(path),
      "gzfile() of a gzip file" = function() gzfile(gz),
      "file() of a gzip file" = function() file(gz),
      "rawConnection()" = function() rawConnection(raw),
      "textConnection()" = function() textConnection(readLines(path)),
      "pipe()" = function() pipe(paste("cat", shQuote(path))),
      "file:// URL" = function() paste0("file://", normalizePath(path)))
    if (.Platform$OS.type == "windows") forms[["pipe()"]] <- NULL
    for (form in names(forms)) {
      input <- forms[[form]]()
      given_open <- inherits(input, "connection") && isOpen(input)
      expect_identical(read(input), expected, label = paste(name, form))
      if (inherits(input, "connection")) {
        # one the reader opened is closed; one open when given stays open
        expect_identical(tryCatch(isOpen(input), error = function(e) FALSE), given_open,
                         label = paste(name, form))
        if (given_open) close(input)
      }
    }
  }
})

test_that("a connection the caller opened stays open, read from where it stands", {
  path <- example_file("example.gmt")
  lines <- readLines(path)
  con <- file(path, "rb")
  on.exit(close(con))
  readLines(con, n = 1L)
  sets <- read_gmt(con)
  expect_true(isOpen(con))
  expect_identical(names(sets), vapply(strsplit(lines[-1], "\t"), `[`, "", 1L))
  expect_identical(readLines(con), character())
  text <- textConnection(lines)
  expect_identical(read_gmt(text), read_gmt(path))
  expect_true(isOpen(text))
  close(text)
  # a connection destroyed before the call
  expect_error(read_gmt(text), "cannot read the connection: invalid connection", fixed = TRUE)
})

test_that("a file the caller opened is read from where it stands, as its connection gives it", {
  dir <- tempfile("opened")
  dir.create(file.path(dir, "other"), recursive = TRUE)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  gmt <- "S1\td1\tA\tB\nS2\td2\tC\nS3\td3\tD\tE\n"
  writeBin(charToRaw(gmt), file.path(dir, "sets.gmt"))
  writeBin(gzip_bytes(charToRaw(gmt)), file.path(dir, "sets.gmt.gz"))
  writeBin(charToRaw("OTHER\tx\tZ\n"), file.path(dir, "other", "sets.gmt"))
  writeBin(c(charToRaw("S1\td1\tA"), as.raw(0L), charToRaw("\n")), file.path(dir, "nul.gmt"))
  old <- setwd(dir)
  on.exit(setwd(old), add = TRUE, after = FALSE)
  expected <- read_gmt(gmt)
  cases <- list(
    list(file = "sets.gmt", skip = 0L, expected = expected),
    list(file = "sets.gmt", skip = 1L, expected = expected[-1]),
    list(file = "sets.gmt.gz", skip = 0L, expected = expected),
    # the name leads elsewhere once the working directory moved: the bytes
    # are still the connection's
    list(file = "sets.gmt", skip = 1L, expected = expected[-1], move = "other"))
  for (case in cases) {
    con <- file(case$file, "rb")
    if (case$skip > 0L) readLines(con, n = case$skip)
    if (!is.null(case$move)) setwd(case$move)
    label <- paste(case$file, case$skip, case$move)
    expect_identical(read_gmt(con), case$expected, label = label)
    expect_true(isOpen(con), label = label)
    expect_identical(readBin(con, "raw", 10L), raw(), label = label)
    close(con)
    setwd(dir)
  }
  # a NUL byte in the connection's first bytes refuses them, as for any
  # bytes R reads, where the file read by name drops it with a warning
  con <- file("nul.gmt", "rb")
  expect_error(read_gmt(con), "'nul.gmt' is not text: byte 8 is a NUL byte", fixed = TRUE)
  close(con)
})

test_that("bytes that are not text, or compressed and cut, are errors naming the source", {
  expect_error(read_gmt(serialize(list(1, "a"), NULL)), "'raw vector' is not text: byte 3 is a NUL byte",
               fixed = TRUE)
  # Compressed is what the decoders take for compressed: "BZh" without the
  # digit of its block size is not bzip2 data, so its NUL is no text.
  expect_error(read_gmt(c(charToRaw("BZhx"), as.raw(0), charToRaw("\tabc\n"))),
               "'raw vector' is not text: byte 5 is a NUL byte", fixed = TRUE)
  packed <- gzip_bytes(charToRaw(strrep("S\td\tg1\tg2\n", 2000)))
  cut <- packed[seq_len(length(packed) - 20L)]
  printed <- capture.output(
    expect_error(read_gmt(cut), "'raw vector' is truncated: the gzip data ends before the end of its stream",
                 fixed = TRUE),
    type = "message")
  con <- rawConnection(cut)
  printed <- capture.output(
    expect_error(read_gmt(con), sprintf("'%s' is truncated", summary(con)$description), fixed = TRUE),
    type = "message")
  close(con)
  # text in memory that is not a GCT is the GCT reader's error, as a file
  expect_error(read_gct("1\t1\nName\tDescription\ta\tb\n"), "Sample number differs", fixed = TRUE)
  # a pipe whose command fails is not a short file
  skip_on_os("windows")
  expect_error(read_gmt(pipe("printf 'S\\td\\tg\\n'; exit 3")),
               "'printf 'S\\td\\tg\\n'; exit 3': its command failed (exit status 3)", fixed = TRUE)
  expect_error(read_gmt(pipe("printf 'S\\td\\tg\\n'; kill -9 $$")), "its command was ended by signal 9",
               fixed = TRUE)
})

# A pipe not yet open has its command run by the reader: stopping the read
# (a time limit here, an interrupt alike) ends the command instead of
# waiting for it, even one that will not end when asked to.
test_that("a read from a pipe that is stopped returns at once and leaves no command behind", {
  skip_on_os("windows")
  commands <- c("sleep 20", "sleep 20; echo 'S\td\tg'", "trap '' TERM; sleep 20",
                "exec >&-; sleep 20", "yes 'S\td\tg'")
  for (cmd in commands) {
    connections <- open_connections()
    started <- Sys.time()
    got <- tryCatch({
      setTimeLimit(elapsed = 0.5, transient = TRUE)
      read_gmt(pipe(cmd))
    }, error = conditionMessage)
    setTimeLimit()
    expect_identical(got, "reached elapsed time limit", label = cmd)
    expect_lt(as.numeric(Sys.time() - started, units = "secs"), 5)
    expect_identical(open_connections(), connections)
  }
  # the shell's children are gone or going: none of them waits on R
  Sys.sleep(0.5)
  expect_false(any(grepl("^sleep 20$", system("ps -o args= -u $(id -u)", intern = TRUE))))
})

test_that("URLs are read through a local web server; failures name the URL and leave nothing behind", {
  dir <- tempfile("site")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  big <- paste(sprintf("SET%d\tdesc\tA\tB\tC\tD\tE\n", 1:40000), collapse = "")
  writeBin(charToRaw(big), file.path(dir, "big.gmt"))
  writeBin(gzip_bytes(charToRaw(big)), file.path(dir, "big.gmt.gz"))
  file.copy(example_file("example.gct"), file.path(dir, "example.gct"))
  server <- local_http_server(dir)
  expected <- read_gmt(file.path(dir, "big.gmt"))
  kernel_counters()  # the probe is built in the temporary folder first
  files_before <- list.files(tempdir(), all.files = TRUE, recursive = TRUE)
  connections_before <- open_connections()

  expect_identical(read_gmt(paste0(server$url, "/big.gmt")), expected)
  expect_identical(read_gmt(paste0(server$url, "/big.gmt.gz")), expected)
  expect_identical(read_gmt(gzcon(url(paste0(server$url, "/big.gmt.gz")))), expected)
  expect_identical(read_gct(paste0(server$url, "/example.gct")), read_gct(example_file("example.gct")))
  # no descriptor, block or Array is left by a failed download
  expect_balanced(expect_error(read_gmt(paste0(server$url, "/absent.gmt")),
                               sprintf("cannot read URL '%s/absent.gmt': .*404", server$url)))
  expect_balanced(expect_error(read_gmt(paste0(server$url, "/cut/big.gmt")),
                               sprintf("cannot read URL '%s/cut/big.gmt': ", server$url), fixed = TRUE))
  server$stop()
  Sys.sleep(0.2)
  expect_balanced(expect_error(read_gmt(paste0(server$url, "/big.gmt")),
                               sprintf("cannot read URL '%s/big.gmt': ", server$url), fixed = TRUE))

  # gzcon() opened its connection: it is the caller's; nothing else stays
  for (n in setdiff(open_connections(), connections_before)) close(getConnection(as.integer(n)))
  expect_identical(setdiff(list.files(tempdir(), all.files = TRUE, recursive = TRUE), files_before),
                   character())
})
