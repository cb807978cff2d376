# Runs the testthat suite against the installed package and writes
# "passed failed" (counted per test) to the file named by the argument.
args <- commandArgs(trailingOnly = TRUE)
# A developer's or CI's run, not CRAN's: the tests that build packages or
# write outside the temporary directory run too.
Sys.setenv(NOT_CRAN = "true")
library(testthat)
res <- test_dir("tests/testthat", package = "norvelIO", load_package = "installed",
                reporter = ProgressReporter$new(show_praise = FALSE),
                stop_on_failure = FALSE)
df <- as.data.frame(res)
bad <- df$failed > 0 | df$error
cat(sum(!bad & !df$skipped), sum(bad), "\n", file = args[1])
