# A folder of its own, removed when the calling test ends: everything a
# writer leaves in it can be listed.
withr_tempdir <- function(envir = parent.frame()) {
  d <- tempfile("writer")
  dir.create(d)
  do.call(on.exit, list(substitute(unlink(d, recursive = TRUE), list(d = d)), add = TRUE),
          envir = envir)
  d
}

# The names in a folder, hidden ones included.
files_in <- function(dir) sort(list.files(dir, all.files = TRUE, no.. = TRUE))

# What a text writer promises of the file it replaces.  write_ok(path)
# writes a file that read_back(path) gives back as expected; fail(path) is
# a call that fails after part of the file was written.
expect_replaces_whole <- function(write_ok, fail, read_back, expected, ext) {
  dir <- withr_tempdir()
  f <- file.path(dir, paste0("target", ext))
  writeLines("old content", f)
  Sys.chmod(f, "0604", use_umask = FALSE)
  # A failure leaves the old file as it was, and nothing beside it.
  testthat::expect_error(fail(f))
  testthat::expect_identical(readLines(f), "old content")
  testthat::expect_identical(files_in(dir), basename(f))
  # Success replaces it, keeping its permissions.
  write_ok(f)
  testthat::expect_identical(read_back(f), expected)
  expect_magic(f)
  testthat::expect_identical(format(file.mode(f)), "604")
  testthat::expect_identical(files_in(dir), basename(f))
  # Through a symbolic link (relative, or dangling) the file it names is
  # replaced or created, and the link stays a link.
  writeLines("old content", f)
  link <- file.path(dir, paste0("link", ext))
  file.symlink(basename(f), link)
  write_ok(link)
  testthat::expect_identical(Sys.readlink(link), basename(f))
  testthat::expect_identical(read_back(f), expected)
  testthat::expect_identical(format(file.mode(f)), "604")
  dangling <- file.path(dir, paste0("dangling", ext))
  file.symlink(paste0("new", ext), dangling)
  write_ok(dangling)
  testthat::expect_identical(read_back(file.path(dir, paste0("new", ext))), expected)
  testthat::expect_identical(files_in(dir), sort(basename(c(f, link, dangling, paste0("new", ext)))))
}

# The magic number each compressed form begins with, by the name's ending.
compression_magic <- list(
  ".gz" = as.raw(c(0x1f, 0x8b)),
  ".bz2" = charToRaw("BZh"),
  ".xz" = as.raw(c(0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00)),
  ".zst" = as.raw(c(0x28, 0xb5, 0x2f, 0xfd))
)

# The endings a writer is tested with: plain, and each compressed form this
# build writes (zstd only where it was built with libzstd).
writer_extensions <- function() {
  probe <- tempfile(fileext = ".gmt.zst")
  on.exit(unlink(probe))
  zstd <- tryCatch({
    write_gmt(list(), probe)
    TRUE
  }, error = function(e) !grepl("no zstd support", conditionMessage(e), fixed = TRUE))
  c("", names(compression_magic)[zstd | names(compression_magic) != ".zst"])
}

expect_magic <- function(f) {
  ending <- regmatches(f, regexpr("\\.[a-z0-9]+$", f))
  magic <- compression_magic[[ending]]
  if (is.null(magic)) return(invisible())
  testthat::expect_identical(readBin(f, "raw", length(magic)), magic, label = f)
}
