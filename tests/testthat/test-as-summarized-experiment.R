test_that("a missing optional package is named in the error", {
  expect_error(norvelIO:::need_package("notInstalled.pkg", "f()", "r-cran-notinstalled"),
               "f() needs the package 'notInstalled.pkg'; install it (on Debian: apt-get install r-cran-notinstalled)",
               fixed = TRUE)
  expect_null(norvelIO:::need_package("stats", "f()", "r-base"))
})

test_that("GCT 1.2 descriptions become the row data, and follow a subset", {
  skip_if_not_installed("SummarizedExperiment")
  m <- read_gct(system.file("extdata", "example.gct", package = "norvelIO"), keep.desc = TRUE)
  se <- as_summarized_experiment(m)
  expect_s4_class(se, "SummarizedExperiment")
  values <- m
  attr(values, "desc") <- NULL
  expect_identical(SummarizedExperiment::assay(se, "exprs"), values)
  expect_identical(SummarizedExperiment::rowData(se)$desc, attr(m, "desc"))
  expect_identical(ncol(SummarizedExperiment::colData(se)), 0L)
  sub <- se[c(4, 2), "treat_1"]
  expect_identical(rownames(sub), rownames(m)[c(4, 2)])
  expect_identical(SummarizedExperiment::rowData(sub)$desc, attr(m, "desc")[c(4, 2)])
  expect_identical(SummarizedExperiment::assay(sub)[, 1], m[c(4, 2), "treat_1"])
  expect_identical(names(SummarizedExperiment::assays(as_summarized_experiment(m, "z"))), "z")
})

test_that("row and column metadata keep their fields, names and types", {
  skip_if_not_installed("SummarizedExperiment")
  m <- matrix(c(1, 2, 3, 4, 5, 6), 2, dimnames = list(c("a", "a"), c("x", "y", "z")))
  attr(m, "desc") <- c("unused", "when rdesc is there")
  attr(m, "rdesc") <- data.frame(id = c("p", "q"), n = 1:2, id = c("u", NA), check.names = FALSE)
  attr(m, "cdesc") <- data.frame(dose = c(0.5, NA, 2), row.names = c("x", "y", "z"))
  se <- as_summarized_experiment(m)
  rd <- SummarizedExperiment::rowData(se)
  expect_identical(names(rd), c("id", "n", "id"))
  expect_identical(rd[[2]], 1:2)
  expect_identical(rd[[3]], c("u", NA))
  expect_identical(rownames(se), c("a", "a"))
  cd <- SummarizedExperiment::colData(se[, c("z", "x")])
  expect_identical(cd$dose, c(2, 0.5))
  expect_identical(rownames(cd), c("z", "x"))
})

test_that("malformed input is refused in R terms", {
  skip_if_not_installed("SummarizedExperiment")
  m <- matrix(1:4, 2, dimnames = list(c("a", "b"), c("x", "y")))
  with_attr <- function(name, value) { attr(m, name) <- value; m }
  expect_error(as_summarized_experiment(as.data.frame(m)), "'x' must be a numeric", fixed = TRUE)
  expect_error(as_summarized_experiment(m, NA), "'assay_name' must be a single name", fixed = TRUE)
  expect_error(as_summarized_experiment(with_attr("desc", "one")),
               "the attribute 'desc' of 'x' must have one description per row (2), not 1",
               fixed = TRUE)
  expect_error(as_summarized_experiment(with_attr("cdesc", data.frame(a = 1:3))),
               "the attribute 'cdesc' of 'x' must be a data frame with one row per column (2)",
               fixed = TRUE)
  expect_error(as_summarized_experiment(with_attr("rdesc", data.frame(a = 1:2, row.names = c("b", "a")))),
               "the row names of 'rdesc' are not the row ids of 'x', in order", fixed = TRUE)
})
