# Builds the probe library (tests/testthat/probe/probe.c) against the
# installed package's headers and shared library, the way another package
# links against the kernel, and loads it.

probe_env <- new.env()

probe_path <- function() {
  if (!is.null(probe_env$path)) return(probe_env$path)
  pkg <- find.package("norvelIO")
  lib <- file.path(pkg, "libs", paste0("norvelIO", .Platform$dynlib.ext))
  dir <- tempfile("probe")
  dir.create(dir)
  src <- file.path(dir, "probe.c")
  file.copy(test_path("probe", "probe.c"), src)
  makevars <- file.path(dir, "Makevars")
  writeLines(c(
    sprintf("PKG_CPPFLAGS = -I'%s'", file.path(pkg, "include")),
    "PKG_CFLAGS = -fexceptions",
    sprintf("PKG_LIBS = '%s' -Wl,-rpath,'%s'", lib, dirname(lib))
  ), makevars)
  out <- file.path(dir, paste0("probe", .Platform$dynlib.ext))
  r <- file.path(R.home("bin"), "R")
  status <- system2(r, c("CMD", "SHLIB", "-o", shQuote(out), shQuote(src)),
                    env = paste0("R_MAKEVARS_USER=", makevars),
                    stdout = TRUE, stderr = TRUE)
  if (!file.exists(out)) stop("probe build failed:\n", paste(status, collapse = "\n"))
  library(norvelIO)
  dyn.load(out)
  # The first failed open of the session creates the line reader's message
  # buffer, which then lives as long as the process: create it before any
  # test compares counters.
  tryCatch(invisible(capture.output(.Call(norvelIO:::c_read_gmt, tempfile()), type = "message")),
           error = function(e) NULL)
  probe_env$path <- out
  out
}

probe_call <- function(name, ...) {
  probe_path()
  .Call(name, ..., PACKAGE = "probe")
}

# qlx_allocCnt and the number of live Arrays.
kernel_counters <- function() {
  x <- probe_call("probe_counters")
  c(alloc = x[1], arrays = x[2])
}

open_fds <- function() length(list.files("/proc/self/fd"))

# Runs expr and checks that it left no counted block, Array or descriptor.
expect_balanced <- function(expr) {
  before <- kernel_counters()
  fds <- open_fds()
  force(expr)
  testthat::expect_equal(kernel_counters(), before)
  testthat::expect_equal(open_fds(), fds)
}
