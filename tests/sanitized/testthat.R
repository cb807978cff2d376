# The R test suite in an R process that has the sanitizer runtime preloaded.
# The runtime stays in this process only: the commands the tests start (the
# compiler that builds the probe library, the shell of a pipe) run without it,
# except the R that installs the linked test package, which loads the
# instrumented module (tests/testthat/helper-linkpkg.R).
Sys.setenv(NORVELIO_SANITIZER_PRELOAD = Sys.getenv("LD_PRELOAD"))
Sys.unsetenv("LD_PRELOAD")
# A developer's or CI's run, not CRAN's: the tests that build packages or
# write outside the temporary directory run too.
summary_file <- commandArgs(trailingOnly = TRUE)[1]
if (!startsWith(summary_file, "/")) summary_file <- file.path(getwd(), summary_file)
Sys.setenv(NOT_CRAN = "true", NORVELIO_TEST_SUMMARY = summary_file)
setwd("tests")
source("testthat.R")
