library(testthat)
library(norvelIO)

test_check("norvelIO")
