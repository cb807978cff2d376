# A package that declares 'LinkingTo: norvelIO' reaches the kernel through
# R's registration (norvelIO/norvelIO_api.h), with no link step.

test_that("the test package's library asks R for the kernel, never the linker", {
  skip_if_cannot_build_packages()
  skip_if(Sys.which("nm") == "", "nm is not available")
  skip_on_os(c("windows", "mac"))
  lib <- file.path(linkpkg_library(), "norvelIOlink", "libs",
                   paste0("norvelIOlink", .Platform$dynlib.ext))
  undefined <- system2("nm", c("-D", "--undefined-only", shQuote(lib)), stdout = TRUE)
  undefined <- sub(".*\\s", "", trimws(undefined))
  expect_true("R_GetCCallable" %in% undefined)
  decl <- header_functions()
  expect_identical(intersect(undefined, c(decl$functions, decl$variables)), character())
})

test_that("kernel functions work through registration", {
  skip_if_cannot_build_packages()
  expect_identical(linkpkg_call("split_words", "  one two\tthree ", " \t"),
                   c("one", "two", "three"))
  # A variadic function receives the caller's own format and arguments.
  expect_identical(linkpkg_call("format_text", 42L, "x y"), "42:x y/(null)")
  counters <- linkpkg_call("kernel_counters")
  linkpkg_call("split_words", "a b c", " ")
  linkpkg_call("format_text", 1L, "z")
  expect_identical(linkpkg_call("kernel_counters"), counters)
})

test_that("the two variables are reached through their addresses", {
  skip_if_cannot_build_packages()
  # The counters read through registration are the module's own, as the
  # probe reads them.
  skip_if_no_probe()
  expect_identical(linkpkg_call("kernel_counters"), unname(kernel_counters()))
  old <- linkpkg_call("debug_level", 4L)
  on.exit(linkpkg_call("debug_level", old))
  expect_identical(linkpkg_call("debug_level"), 4L)
  expect_identical(old, 9L)
})

test_that("die in the linked package is an R error carrying its message", {
  skip_if_cannot_build_packages()
  msg <- capture.output(
    err <- tryCatch(linkpkg_call("kernel_die", "no %s here"), error = identity),
    type = "message")
  expect_s3_class(err, "error")
  expect_identical(conditionMessage(err), "linked package: no %s here")
  expect_identical(msg, "PROBLEM: linked package: no %s here")
  # The kernel is still usable after the error.
  expect_identical(linkpkg_call("split_words", "a,b", ","), c("a", "b"))
})

test_that("every function of the public headers, and the two accessors, is registered", {
  skip_if_cannot_build_packages()
  decl <- header_functions()
  names <- c(decl$functions, "qlx_allocCnt_address", "log_debugLevel_address")
  expect_identical(linkpkg_call("resolve_all", names), length(names))
  expect_error(linkpkg_call("resolve_all", "no_such_kernel_function"),
               "function 'no_such_kernel_function' not provided by package 'norvelIO'",
               fixed = TRUE)
})
