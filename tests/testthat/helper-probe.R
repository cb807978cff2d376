# Builds the probe library (tests/testthat/probe/probe.c) against the
# installed package's headers, the way another package calls the kernel, and
# loads it.  On Linux the probe links against the module's shared library by
# name; elsewhere (a macOS bundle or a Windows DLL cannot be linked against
# by path) it reaches the kernel through R's registration.  Without a
# compiler there is no probe: the tests that need one skip, and the counters
# are not compared.

probe_env <- new.env()

on_linux <- function() identical(Sys.info()[["sysname"]], "Linux")

probe_path <- function() {
  if (!is.null(probe_env$path)) return(probe_env$path)
  if (!is.null(probe_env$unavailable)) return(NULL)
  r <- file.path(R.home("bin"), "R")
  cc <- suppressWarnings(system2(r, c("CMD", "config", "CC"), stdout = TRUE, stderr = TRUE))
  compiler <- strsplit(trimws(cc[length(cc)]), "\\s+")[[1]][1]
  if (is.na(compiler) || Sys.which(compiler) == "") {
    probe_env$unavailable <- "no C compiler to build the probe library"
    return(NULL)
  }
  pkg <- find.package("norvelIO")
  lib <- file.path(pkg, "libs", paste0("norvelIO", .Platform$dynlib.ext))
  dir <- tempfile("probe")
  dir.create(dir)
  src <- file.path(dir, "probe.c")
  file.copy(test_path("probe", "probe.c"), src)
  makevars <- file.path(dir, "Makevars")
  writeLines(c(
    sprintf("PKG_CPPFLAGS = -I'%s'%s", file.path(pkg, "include"),
            if (on_linux()) "" else " -DPROBE_CCALLABLE"),
    "PKG_CFLAGS = -fexceptions",
    if (on_linux()) sprintf("PKG_LIBS = '%s' -Wl,-rpath,'%s'", lib, dirname(lib))
  ), makevars)
  out <- file.path(dir, paste0("probe", .Platform$dynlib.ext))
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

skip_if_no_probe <- function() {
  skip_if(is.null(probe_path()), probe_env$unavailable)
}

probe_call <- function(name, ...) {
  skip_if_no_probe()
  .Call(name, ..., PACKAGE = "probe")
}

# qlx_allocCnt and the number of live Arrays; null without a probe.
kernel_counters <- function() {
  if (is.null(probe_path())) return(NULL)
  x <- .Call("probe_counters", PACKAGE = "probe")
  c(alloc = x[1], arrays = x[2])
}

# Empties the kernel's warning buffer, which keeps the warnings of every
# earlier failed open in the process (30 at most, then an overflow note).
reset_kernel_warnings <- function() {
  probe_call("probe_warn_reset")
  testthat::expect_identical(probe_call("probe_warn_count"), 0L)
}

# The number of open descriptors, where the system lists them (/proc on
# Linux, /dev/fd on macOS and the BSDs); null elsewhere.
open_fds <- function() {
  for (dir in c("/proc/self/fd", "/dev/fd")) {
    if (dir.exists(dir)) return(length(list.files(dir)))
  }
  NULL
}

# Runs expr and checks that it left no counted block, Array or descriptor
# (those of them this platform can count).
expect_balanced <- function(expr) {
  before <- kernel_counters()
  fds <- open_fds()
  force(expr)
  if (!is.null(before)) testthat::expect_equal(kernel_counters(), before)
  if (!is.null(fds)) testthat::expect_equal(open_fds(), fds)
}
