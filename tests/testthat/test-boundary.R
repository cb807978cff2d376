test_that("die from foreign native code is an ordinary R error", {
  skip_if_no_probe()  # builds and loads the probe outside the capture
  msg <- capture.output(
    err <- tryCatch(probe_call("probe_die", "from outside %d"), error = identity),
    type = "message")
  expect_s3_class(err, "error")
  expect_identical(conditionMessage(err), "from outside %d")
  expect_identical(msg, "PROBLEM: from outside %d")
  # R is still alive and the kernel still works afterwards.
  expect_length(kernel_counters(), 2)
})

test_that("a kernel misuse from foreign code reports through die", {
  skip_if_no_probe()
  expect_error(probe_call("probe_array_misuse"), "array index 7 out of bounds \\[0,-1\\]")
  expect_error(probe_call("probe_array_misuse"), "array index 7 out of bounds")
})

test_that("the routines leave the counters as they found them", {
  f <- withr_tempfile()
  expect_balanced(write_gmt(list(list("A", "d", c("x", "y"))), f))
})

test_that("nested chunked reads whose inner callback fails release everything", {
  f <- write_bytes("#1.2\n2\t1\nName\tDescription\ts\ng1\td\t1\ng2\td\t2\n", ".gct")
  inner_fails <- function(block) {
    read_gct_chunked(f, function(b) stop("inner callback"), chunk_rows = 1, progress = FALSE)
  }
  expect_balanced(for (i in 1:50) {
    err <- tryCatch(read_gct_chunked(f, inner_fails, chunk_rows = 1, progress = FALSE),
                    error = identity)
    # The caller's own error arrives as it was raised.
    expect_identical(class(err), c("simpleError", "error", "condition"))
    expect_identical(conditionMessage(err), "inner callback")
  })
  # An inner failure caught inside the outer callback lets the outer read go on.
  seen <- 0L
  read_gct_chunked(f, function(block) {
    seen <<- seen + 1L
    expect_error(inner_fails(block), "inner callback")
  }, chunk_rows = 1, progress = FALSE)
  expect_identical(seen, 2L)
})

test_that("after failed nested reads a linked package's die is an R error, not an abort", {
  skip_if_cannot_build_packages()
  skip_on_os("windows")
  lib <- linkpkg_library()
  script <- withr_tempfile(".R")
  gct <- write_bytes("#1.2\n2\t1\nName\tDescription\ts\ng1\td\t1\ng2\td\t2\n", ".gct")
  writeLines(c(
    "library(norvelIO)",
    sprintf("f <- '%s'", gct),
    "fds <- function() length(dir('/proc/self/fd'))",
    "before <- fds()",
    "for (i in 1:50) try(silent = TRUE, read_gct_chunked(f, chunk_rows = 1, progress = FALSE,",
    "  function(b) read_gct_chunked(f, function(b2) stop('x'), chunk_rows = 1, progress = FALSE)))",
    "cat('fds', before, fds(), '\\n')",
    sprintf("ns <- loadNamespace('%s', lib.loc = '%s')", linkpkg_name, lib),
    "err <- tryCatch(get('kernel_die', ns)('after nesting'), error = conditionMessage)",
    "cat('error:', err, '\\n')"), script)
  env <- child_r_env()
  out <- suppressWarnings(system2(file.path(R.home("bin"), "Rscript"), shQuote(script), env = env,
                                  stdout = TRUE, stderr = TRUE))
  expect_null(attr(out, "status"))
  fds <- as.integer(strsplit(grep("^fds ", out, value = TRUE), " ")[[1]][2:3])
  expect_identical(fds[2], fds[1])
  expect_true("error: linked package: after nesting " %in% out, label = paste(out, collapse = "\n"))
})

test_that("a callback's own calls of the package work as they do outside a read", {
  f <- write_bytes("#1.2\n2\t1\nName\tDescription\ts\ng1\td\t1\ng2\td\t2\n", ".gct")
  out <- withr_tempfile(".gmt")
  seen <- list()
  read_gct_chunked(f, function(block) {
    write_gmt(list(list("A", "d", rownames(block))), out)
    # A direct call of a routine is a direct call here too.
    seen[[length(seen) + 1L]] <<- list(read_gmt(out, as = "list"),
                                      as_gene_sets(list(A = c("x", "y")), as = "list"),
                                      .Call(norvelIO:::c_read_gct, NULL, "1\t1\nN\tD\ts\ng\td\t3", FALSE))
    expect_error(.Call(norvelIO:::c_read_gct, NULL, "x", NA), "^'keep.desc' must be TRUE or FALSE$",
                 class = "simpleError")
  }, chunk_rows = 1, progress = FALSE)
  direct <- matrix(3, dimnames = list("g", "s"))
  expect_identical(seen, list(list(list(A = "g1"), list(A = c("x", "y")), direct),
                              list(list(A = "g2"), list(A = c("x", "y")), direct)))
})
