# Where a reader's input comes from.  Every reader takes its `file` argument
# through input_source(), which gives the routine either a file's name or,
# for anything else R reads, the bytes themselves with the name the
# messages give them: the routine reads both through the same line finder,
# decoding compressed content in either.

#' Where the readers read from
#'
#' Every reader of norvelIO ([read_gmt()], [read_gct()],
#' [read_gct_chunked()], [read_chip()], [read_varnex_exprs()] and the others)
#' takes its input through its `file` argument in any of these forms:
#'
#' * a file's path (`~` is expanded; `"-"` reads the standard input);
#' * a URL (`http://`, `https://`, `ftp://`, `file://`), read as its bytes
#'   come (a `file://` URL as the file it names), never whole into memory;
#'   an interrupt or [setTimeLimit()] ends a transfer however the server
#'   behaves, a server that sends nothing for `getOption("timeout")`
#'   seconds fails it, and a transfer that fails (not found, a server
#'   error, a redirect loop, a body cut short, timed out) is an error
#'   naming the URL and saying what failed;
#' * a connection ([file()], [gzcon()] over [url()], [textConnection()],
#'   [rawConnection()], [pipe()], ...): one that is not open is opened, read
#'   and closed (one to a file, by [file()], [gzfile()], [bzfile()] or
#'   [xzfile()], is read by the file's name and closed; a [pipe()] has its
#'   command run and its output read as it comes, as a file's is, and a
#'   command that fails is an error); one that is open
#'   is read from where it stands and left open (a connection open in text
#'   mode is read as its lines; one to a file, open in binary mode, is read
#'   by the file's name from there, and left at the file's end);
#' * a raw vector holding the file's bytes;
#' * text in memory: a single string holding a line end (`paste(lines,
#'   collapse = "\n")` makes one of a character vector of lines).
#'
#' Whatever the form, the bytes go through the same line finder as a file
#' read by name: gzip, bzip2, xz and zstd content is recognised by its first
#' bytes and decoded, a UTF-8 byte-order mark is dropped, and CR-only line
#' ends read as lines. Bytes in memory that are not compressed and hold a
#' NUL byte in their first 64 KB are refused as not text. Everything other
#' than a path, a URL, a file or a pipe not yet open is read into memory
#' first.
#'
#' @name reading-inputs
#' @examples
#' gmt <- "SET_A\tfirst set\tTP53\tEGFR\nSET_B\t\tMYC\n"
#' names(read_gmt(gmt))
#' read_gmt(charToRaw(gmt))[["SET_B"]]$genes
#' f <- tempfile(fileext = ".gmt.gz")
#' out <- gzfile(f, "w")
#' cat(gmt, file = out)
#' close(out)
#' length(read_gmt(readBin(f, "raw", file.size(f))))  # gzip bytes in memory
#' length(read_gmt(file(f)))  # a connection, opened and closed by read_gmt
#' con <- textConnection(c("SET_C\tthird\tKRAS", "SET_D\tfourth\tBRCA1"))
#' names(read_gmt(con))  # left open, as given
#' close(con)
NULL

# The forms `file` may take:
#   a file's name ("-": the standard input; "~" expanded)
#   a URL (http://, https://, ftp://, file://), read by the routine
#   a connection: one that is not open is opened here and closed again; one
#     the caller opened is read from where it stands and left open
#   a raw vector: the content of a file
#   text: a single string holding a line end
input_source <- function(file, arg = "file") {
  if (is.raw(file)) return(input_bytes(file, "raw vector"))
  if (inherits(file, "connection")) {
    name <- connection_name(file)
    if (!is.null(path <- file_behind(file, name)) || !is.null(path <- command_behind(file, name))) {
      close(file)
      return(path)
    }
    if (!is.null(at <- file_open_at(file, name))) return(at)
    return(input_bytes(read_connection(file, name), name))
  }
  if (is.character(file) && length(file) == 1L && !is.na(file)) {
    if (grepl("[\r\n]", file)) return(input_bytes(charToRaw(file), "text"))
    if (is_url(file)) return(url_source(file))
  }
  check_input(file, arg)
}

is_url <- function(x) grepl("^(https?|ftp|file)://", x, ignore.case = TRUE)

# The file behind a connection that is not open yet and reads a regular
# file as it stands (file(), and gzfile(), bzfile() and xzfile(), whose
# decoding the line finder does by content): it is read by its name, in
# place, instead of through memory.  NULL for any other connection.
file_behind <- function(con, name) {
  if (!inherits(con, c("file", "gzfile", "bzfile", "xzfile")) || isOpen(con)) return(NULL)
  path <- path.expand(name)
  if (!nzchar(path) || !file.exists(path) || dir.exists(path)) return(NULL)
  path
}

# A pipe() not open yet: its command is run by the routine, which reads
# its output as it comes, as it reads a file, instead of R reading all of
# it into memory first.  A command that fails is an error once its output
# has been read.  NULL for any other connection.
command_behind <- function(con, name) {
  if (!inherits(con, "pipe") || isOpen(con) || .Platform$OS.type == "windows") return(NULL)
  list(name, name, "pipe")
}

# A regular file the caller opened for reading in binary mode: read by its
# name from where the connection stands, in place instead of through
# memory, and the connection left at the file's end, as reading it through
# would leave it.  Its first bytes are read through the connection, both
# to refuse bytes that are not text as the connection's own bytes are and
# to make sure the name still leads to the file the connection holds (the
# working directory may have changed since it was opened).  A file open
# for writing too is not one: it may hold writes not yet on the disk.
# NULL for any other connection, which is then where it stood.
file_open_at <- function(con, name) {
  info <- summary(con)
  if (!inherits(con, "file") || !isOpen(con, "read") || !identical(info$text, "binary") ||
        !startsWith(info$mode, "r") || grepl("+", info$mode, fixed = TRUE) ||
        identical(name, "stdin")) return(NULL)
  path <- path.expand(name)
  if (!nzchar(path) || !file.exists(path) || dir.exists(path)) return(NULL)
  at <- tryCatch(seek(con, rw = "read"), error = function(e) NA)
  if (!is.numeric(at) || length(at) != 1L || is.na(at) || at < 0) return(NULL)
  # a connection that fails to read says so as it is read through
  head <- tryCatch(readBin(con, "raw", 65536L), error = function(e) NULL)
  if (is.null(head)) {
    seek(con, at, rw = "read")
    return(NULL)
  }
  end <- tryCatch({
    seek(con, 0, "end", rw = "read")
    seek(con, rw = "read")
  }, error = function(e) NA)
  if (!identical(as.numeric(end), as.numeric(file.size(path))) ||
        !identical(file_bytes_at(path, at, length(head)), head)) {
    seek(con, at, rw = "read")
    return(NULL)
  }
  refuse_not_text(head, name)
  list(path, name, as.numeric(at))
}

file_bytes_at <- function(path, at, n) {
  tryCatch({
    con <- file(path, "rb")
    on.exit(close(con))
    seek(con, at, rw = "read")
    readBin(con, "raw", n)
  }, error = function(e) NULL)
}

# The routine's form of bytes held in memory: a raw vector, or the list of
# the blocks a connection gave.  Bytes that are not
# compressed (by their first bytes, as the routine decides) and hold a NUL
# near their start are not text: a binary object, an image, a serialized R
# object.  A byte-order mark of UTF-16 is left for the line finder.
input_bytes <- function(bytes, name) {
  first <- if (is.raw(bytes)) bytes else if (length(bytes)) bytes[[1L]] else raw()
  refuse_not_text(first[seq_len(min(length(first), 65536L))], name)
  list(bytes, name)
}

refuse_not_text <- function(head, name) {
  if (!is_compressed(head) && !is_utf16(head) && any(head == as.raw(0L))) {
    stop_input("'%s' is not text: byte %d is a NUL byte", name,
                 match(as.raw(0L), head))
  }
}

starts_with_bytes <- function(x, magic) {
  length(x) >= length(magic) && identical(x[seq_along(magic)], as.raw(magic))
}

# The compressed format bytes begin with ("gzip", "bzip2", "xz" or "zstd"),
# by the magic numbers the readers decode by, or NULL.
compression_of <- function(x) .Call(c_compression_of, x)

is_compressed <- function(x) !is.null(compression_of(x))

is_utf16 <- function(x) {
  starts_with_bytes(x, c(0xff, 0xfe)) || starts_with_bytes(x, c(0xfe, 0xff))
}

connection_name <- function(con) {
  tryCatch(summary(con)$description, error = function(e) {
    stop_input("cannot read the connection: %s", conditionMessage(e))
  })
}

# Every byte a connection gives, in blocks; a connection open in text mode
# (a textConnection, a file the caller opened with "rt") gives its lines
# instead, joined by newlines.  A pipe opened here whose command fails
# gave only part of its output, if any: an error, like any other failure.
read_connection <- function(con, name) {
  seen <- new.env()
  fail <- function(e) {
    why <- if (is.character(e)) e else if (is.null(seen$warning)) conditionMessage(e) else seen$warning
    stop_input("cannot read connection '%s': %s", name, why)
  }
  opened_here <- !isOpen(con)
  if (opened_here) {
    noting_warnings(tryCatch(open(con, "rb"), error = fail), seen)
    on.exit(if (opened_here) close(con))
  }
  bytes <- tryCatch({
    if (identical(summary(con)$text, "text")) {
      charToRaw(paste(c(readLines(con, warn = FALSE), ""), collapse = "\n"))
    } else {
      read_all_bytes(con)
    }
  }, error = fail)
  if (opened_here) {
    opened_here <- FALSE
    status <- close(con)
    # a wait status: the exit status is its second byte
    if (inherits(con, "pipe") && is.numeric(status) && length(status) == 1L &&
        !is.na(status) && status != 0) {
      fail(sprintf("its command failed (exit status %d)",
                   if (status > 255) status %/% 256 else status))
    }
  }
  bytes
}

# The blocks are handed on as they are: the routine reads them one after
# the other, so the content is never copied into one vector.
read_all_bytes <- function(con, block = 8388608L) {
  blocks <- list()
  repeat {
    b <- readBin(con, "raw", block)
    if (length(b) == 0L) break
    blocks[[length(blocks) + 1L]] <- b
  }
  blocks
}

# A URL as the routine takes it: file:// names a file, read by its path;
# any other URL is read by the routine as its bytes come, where the build
# has libcurl (an interrupt or the time limit ends a transfer that stalls,
# and a body without end costs no more memory than a block), with R's
# option `timeout` as the seconds a transfer may go without a byte.
url_source <- function(url) {
  if (grepl("^file://", url, ignore.case = TRUE)) {
    path <- utils::URLdecode(sub("^file://(localhost)?", "", url, ignore.case = TRUE))
    why <- if (!file.exists(path)) "No such file or directory" else if (dir.exists(path)) "Is a directory"
    if (!is.null(why)) stop_input("cannot read URL '%s': %s", url, why, file = url)
    return(list(path, url, 0))
  }
  if (!.Call(c_url_reads)) return(input_bytes(read_url(url), url))
  timeout <- suppressWarnings(as.numeric(getOption("timeout", 60))[1L])
  list(url, url, "url", if (is.na(timeout)) 60 else timeout)
}

# A URL's content, through R's own download machinery (a build without
# libcurl).  A download that fails or warns (R says why in a warning, then
# fails to open; a transfer cut short warns) is an error that names the URL
# and says why.  The connection is made closed and opened apart: R's url()
# opening it itself loses it when the opening fails, and it stays among the
# connections for good.
read_url <- function(url) {
  seen <- new.env()
  fail <- function(e) {
    why <- if (is.null(seen$warning)) conditionMessage(e) else seen$warning
    stop_input("cannot read URL '%s': %s", url, sub("^(cannot open )?URL '[^']*': ", "", why))
  }
  con <- url(url)
  on.exit(close(con))
  noting_warnings(tryCatch(open(con, "rb"), error = fail), seen)
  bytes <- noting_warnings(tryCatch(read_all_bytes(con), error = fail), seen)
  if (!is.null(seen$warning)) fail(simpleError(seen$warning))
  bytes
}

# Runs expr with its last warning kept in the environment seen instead of
# shown.  The warning must not end the call that gives it: R's url() and
# open() warn before they fail, and cut short there they would leave their
# connection's descriptors open.
noting_warnings <- function(expr, seen) {
  withCallingHandlers(expr, warning = function(w) {
    seen$warning <- conditionMessage(w)
    invokeRestart("muffleWarning")
  })
}

# The name the messages give a source made by input_source().
input_name <- function(source) if (is.list(source)) source[[2L]] else source
