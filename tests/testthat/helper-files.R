# A temporary file removed when the calling test ends.
withr_tempfile <- function(fileext = "", envir = parent.frame()) {
  f <- tempfile(fileext = fileext)
  do.call(on.exit, list(substitute(unlink(f), list(f = f)), add = TRUE), envir = envir)
  f
}

# Writes lines (or raw bytes) exactly as given, with no added line end.
write_bytes <- function(content, fileext = "", envir = parent.frame()) {
  f <- withr_tempfile(fileext, envir = envir)
  if (is.character(content)) content <- charToRaw(paste(content, collapse = ""))
  writeBin(content, f)
  f
}

# The environment of a child R that loads this package: its libraries and,
# under the sanitizers, their runtime (R's own blocks are not leaks to
# report).
child_r_env <- function() {
  env <- paste0("R_LIBS=", paste(.libPaths(), collapse = .Platform$path.sep))
  preload <- Sys.getenv("NORVELIO_SANITIZER_PRELOAD")
  if (nzchar(preload)) env <- c(env, paste0("LD_PRELOAD='", preload, "'"), "ASAN_OPTIONS=detect_leaks=0")
  env
}

# What a call says while it runs: its R warnings and the warnings it prints,
# each text once as given (without a "WARNING: " prefix); the call's value
# is assigned to value in the calling frame when asked.
said_while <- function(expr) {
  said <- character()
  printed <- capture.output(withCallingHandlers(expr, warning = function(w) {
    said <<- c(said, conditionMessage(w))
    invokeRestart("muffleWarning")
  }), type = "message")
  sub("^WARNING: ", "", c(printed, said))
}

# A file the package ships in inst/extdata.
example_file <- function(name) system.file("extdata", name, package = "norvelIO")

# The bytes gzip makes of raw.
gzip_bytes <- function(raw) {
  f <- tempfile()
  on.exit(unlink(f))
  con <- gzfile(f, "wb")
  writeBin(raw, con)
  close(con)
  readBin(f, "raw", file.size(f))
}
