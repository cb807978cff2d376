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

# A matrix with metadata of each type, as read_gct() and read_gctx() give it.
se_matrix <- function() {
  m <- matrix(c(1.5, -2, NA, 4, 0.25, 6, 7, 8), 2, 4,
              dimnames = list(c("g1", "g2"), c("s1", "s2", "s3", "s4")))
  attr(m, "rdesc") <- data.frame(Description = c("tumor protein p53", "MYC"), n = c(7L, NA),
                                 row.names = rownames(m))
  attr(m, "cdesc") <- data.frame(dose = c(0.5, 10, 1, 2), cell = c("A", "B", NA, "A"),
                                 row.names = colnames(m))
  m
}

test_that("write_gct and write_gctx take a SummarizedExperiment as its matrix and metadata", {
  skip_if_not_installed("SummarizedExperiment")
  skip_if_not_installed("rhdf5")
  m <- se_matrix()
  se <- as_summarized_experiment(m)
  for (version in c("1.2", "1.3")) {
    a <- withr_tempfile(".gct")
    b <- withr_tempfile(".gct")
    plain <- m
    # Version 1.2 takes the descriptions from the field Description.
    if (version == "1.2") attr(plain, "desc") <- attr(m, "rdesc")$Description
    write_gct(plain, a, version = version)
    write_gct(se, b, version = version)
    expect_identical(readLines(b), readLines(a), info = version)
  }
  f <- withr_tempfile(".gctx")
  write_gctx(se, f)
  expect_identical(read_gctx(f), m)
  write_gctx(se[, 0], f)
  expect_identical(dim(read_gctx(f)), c(2L, 0L))
  expect_error(write_gctx(SummarizedExperiment::SummarizedExperiment(), f),
               "'x' is a SummarizedExperiment without an assay", fixed = TRUE)
})

test_that("a DelayedMatrix is written block by block, the same as the matrix", {
  skip_if_not_installed("HDF5Array")
  m <- se_matrix()
  x <- matrix(rnorm(30 * 23), 30, 23, dimnames = list(paste0("r", 1:30), paste0("c", 1:23)))
  old <- DelayedArray::getAutoBlockSize()
  on.exit(suppressMessages(DelayedArray::setAutoBlockSize(old)))
  f <- withr_tempfile(".gctx")
  g <- withr_tempfile(".gctx")
  # Blocks of 1, 2 and 4 columns, and one block for all.
  for (bytes in c(8 * 30, 8 * 60, 8 * 120, 1e8)) {
    suppressMessages(DelayedArray::setAutoBlockSize(bytes))
    write_gctx(DelayedArray::DelayedArray(x) * 2, f)
    expect_identical(read_gctx(f, meta = FALSE), x * 2, info = bytes)
    # A lazy matrix written to another file: the values of the one it reads.
    write_gctx(read_gctx(f, lazy = TRUE)[5:1, c(23, 2)], g)
    expect_identical(read_gctx(g, meta = FALSE), x[5:1, c(23, 2)] * 2, info = bytes)
  }
  xi <- matrix(1:6, 2, 3, dimnames = list(c("a", "b"), c("p", "q", "r")))
  write_gctx(DelayedArray::DelayedArray(xi), f)
  expect_identical(read_gctx(f, meta = FALSE), xi + 0)
})

test_that("the lazy matrix of a GCTX becomes a SummarizedExperiment whose assay stays on disk", {
  skip_if_not_installed("SummarizedExperiment")
  skip_if_not_installed("HDF5Array")
  m <- se_matrix()
  f <- withr_tempfile(".gctx")
  write_gctx(m, f)
  lazy <- read_gctx(f, lazy = TRUE)
  se <- as_summarized_experiment(lazy)
  expect_s4_class(SummarizedExperiment::assay(se), "DelayedMatrix")
  expect_identical(DelayedArray::path(SummarizedExperiment::assay(se)), normalizePath(f))
  expect_identical(as.matrix(SummarizedExperiment::assay(se)), unclass(m)[, ])
  expect_equal(as.data.frame(SummarizedExperiment::rowData(se)), attr(m, "rdesc"))
  expect_equal(as.data.frame(SummarizedExperiment::colData(se)), attr(m, "cdesc"))
  # A subset of the lazy matrix gets the metadata of its rows and columns.
  sub <- as_summarized_experiment(read_gctx(f, rows = 2, cols = c("s4", "s1"), lazy = TRUE))
  expect_identical(SummarizedExperiment::rowData(sub)$n, NA_integer_)
  expect_identical(SummarizedExperiment::colData(sub)$dose, c(2, 0.5))
  # Repeated ids cannot say which rows a subset kept.
  rownames(m) <- c("g", "g")
  attr(m, "rdesc") <- NULL
  write_gctx(m, f)
  expect_error(as_summarized_experiment(read_gctx(f, lazy = TRUE)), "the row ids of .* repeat")
})

test_that("GSVA scores the SummarizedExperiment of a lazy GCTX as it scores the matrix", {
  skip_if_not_installed("GSVA")
  skip_if_not_installed("HDF5Array")
  set.seed(3)
  x <- matrix(rnorm(300 * 6), 300, 6, dimnames = list(paste0("g", 1:300), paste0("s", 1:6)))
  f <- withr_tempfile(".gctx")
  write_gctx(x, f)
  se <- as_summarized_experiment(read_gctx(f, lazy = TRUE))
  sets <- list(a = paste0("g", 1:25), b = paste0("g", 100:160))
  got <- suppressWarnings(GSVA::gsva(se, sets, method = "gsva", min.sz = 5, verbose = FALSE))
  want <- suppressWarnings(GSVA::gsva(x, sets, method = "gsva", min.sz = 5, verbose = FALSE))
  expect_equal(SummarizedExperiment::assay(got), want)
})
