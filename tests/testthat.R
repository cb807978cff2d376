library(testthat)
library(norvelIO)

# tools/test.sh and tests/sanitized/run.sh name a file in
# NORVELIO_TEST_SUMMARY: the run writes "passed failed" there, counted per
# test, and then fails as the plain run does.
summary_file <- Sys.getenv("NORVELIO_TEST_SUMMARY")
if (nzchar(summary_file)) {
  res <- as.data.frame(test_check("norvelIO", stop_on_failure = FALSE))
  bad <- res$failed > 0 | res$error
  cat(sum(!bad & !res$skipped), sum(bad), "\n", file = summary_file)
  if (any(bad)) stop(sum(bad), " tests failed")
} else {
  test_check("norvelIO")
}
