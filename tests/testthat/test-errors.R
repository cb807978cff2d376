# A file that cannot be read is one R error in R's words from every reader,
# naming the file and nothing else; the routines themselves keep the
# kernel's report of failed opens.

readers <- list(read_gmt = read_gmt, read_gct = function(f) read_gct(f), read_chip = read_chip,
                read_varnex_exprs = read_varnex_exprs)
routines <- list(read_gmt = function(f) .Call(norvelIO:::c_read_gmt, f),
                 read_gct = function(f) .Call(norvelIO:::c_read_gct, f, NULL, FALSE),
                 read_chip = function(f) .Call(norvelIO:::c_read_chip, f),
                 read_varnex_exprs = function(f) .Call(norvelIO:::c_read_varnex_exprs, f))

test_that("a missing file or a directory is one error in R's words, from every reader", {
  dir <- tempfile("dir")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  cases <- list(list(file.path(tempdir(), "no-such-%s%d.gmt"), "No such file or directory"),
                list(dir, "Is a directory"))
  for (reader in names(readers)) {
    for (case in cases) {
      printed <- capture.output(
        expect_balanced(err <- tryCatch(readers[[reader]](case[[1]]), error = conditionMessage)),
        type = "message")
      expect_identical(err, sprintf("cannot open file '%s': %s", case[[1]], case[[2]]), label = reader)
      expect_identical(printed, character(), label = reader)
    }
  }
})

test_that("an unreadable file is refused in R's words", {
  skip_on_os("windows")
  f <- write_bytes("S\td\tg\n")
  Sys.chmod(f, "000")
  skip_if(file.access(f, 4L) == 0L, "the file stays readable (run as root)")
  expect_error(read_gmt(f), sprintf("cannot open file '%s': Permission denied", f), fixed = TRUE)
})

test_that("a session meeting three missing files reports each one alone", {
  for (i in 1:3) {
    f <- file.path(tempdir(), sprintf("absent-%d.gct", i))
    expect_identical(tryCatch(read_gct(f), error = conditionMessage),
                     sprintf("cannot open file '%s': No such file or directory", f))
  }
})

test_that("the routines report a failed open through die, with the kernel's text", {
  # The kernel's warning buffer keeps the failed opens of earlier calls: the
  # report holds each call's alone once it is emptied.
  for (reader in names(routines)) {
    reset_kernel_warnings()
    missing <- file.path(tempdir(), sprintf("absent-%s", reader))
    printed <- capture.output(
      expect_balanced(err <- tryCatch(routines[[reader]](missing), error = conditionMessage)),
      type = "message")
    line <- sprintf("ls_createFromFile\t'%s': No such file or directory\n", missing)
    expect_identical(err, line, label = reader)
    expect_identical(printed, c(paste0("PROBLEM: ", sub("\n$", "", line)), ""), label = reader)
  }
  reset_kernel_warnings()
})

test_that("failures are classed by kind, and the GCTX functions name a missing package", {
  expect_kind <- function(expr, kind) {
    err <- tryCatch(expr, error = identity)
    expect_identical(class(err), c(paste0("norvelIO_", kind, "_error"), "norvelIO_error",
                                   "error", "condition"))
    invisible(err)
  }
  err <- expect_kind(read_gmt(file.path(tempdir(), "no-such.gmt")), "input")
  expect_identical(err$file, file.path(tempdir(), "no-such.gmt"))
  expect_kind(read_gct(tempdir()), "input")
  expect_kind(read_gct(1), "argument")
  expect_kind(read_gct(text = "x", keep.desc = NA), "argument")
  # The package's own default names the Debian package of a Bioconductor one.
  err <- expect_kind(norvelIO:::need_package("notInstalled.pkg", "read_gctx()"), "package")
  expect_identical(conditionMessage(err), paste(
    "read_gctx() needs the package 'notInstalled.pkg';",
    "install it (on Debian: apt-get install r-bioc-notinstalled.pkg)"))
})
