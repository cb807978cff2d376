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
