# The order R gives: decreasing metric, equal metrics in file order.
ranked <- function(genes, metrics) {
  o <- order(-metrics, seq_along(metrics), method = "radix")
  setNames(metrics[o], genes[o])
}

test_that("a ranked list: decreasing, ties in file order, header and comments apart", {
  f <- write_bytes("# made by hand\nName\tScore\nB\t1\nA\t3.5\n\nC\t-2\t\t\n D \t1\n")
  x <- read_rnk(f)
  expect_identical(x, structure(c(A = 3.5, B = 1, D = 1, C = -2), header = c("Name", "Score")))
  expect_identical(suppressWarnings(read_rnk(f, header = FALSE, duplicates = "error")),
                   c(A = 3.5, B = 1, D = 1, C = -2))
  expect_identical(read_rnk(write_bytes("X\t1\nY\t2\n"), header = TRUE), structure(c(Y = 2), header = c("X", "1")))
})

test_that("the policy: one classed warning with the counts and each first case", {
  f <- write_bytes("a\t1\n\t5\nb\tNA\nc\t\ne\t1,5\nf\tinf\na\t7\n")
  x <- expect_norvelio_warning(read_rnk(f), paste0(
    "RNK file '", f, "': 1 line without a gene name dropped (first: line 2, metric '5'); ",
    "2 missing metrics dropped (first: line 3, gene 'b'); ",
    "1 metric not a number, read as NA and dropped (first: line 5, text '1,5'); ",
    "1 line repeats a gene, the first kept (first: line 7, gene 'a'); ",
    "1 infinite metric kept (first: line 6, gene 'f')"))
  expect_identical(x, c(f = Inf, a = 1))
})

test_that("duplicated genes follow the named rule, as R computes it", {
  genes <- c("x", "z", "x", "y", "x", "z")
  metrics <- c(2, 2, 0.1, 0.7, 0.2, -1)
  f <- write_bytes(paste0(genes, "\t", metrics, "\n"))
  rules <- list(first = function(v) v[[1]], mean = mean, max = max, min = min)
  for (rule in names(rules)) {
    combined <- vapply(split(metrics, factor(genes, unique(genes))), rules[[rule]], 0)
    got <- suppressWarnings(read_rnk(f, duplicates = rule))
    expect_identical(got, ranked(names(combined), unname(combined)), label = rule)
  }
  expect_error(read_rnk(f, duplicates = "error"),
               sprintf("RNK file '%s', line 3: gene 'x' is ranked again (first on line 1)", f), fixed = TRUE)
  expect_error(read_rnk(f, duplicates = "sum"),
               "'duplicates' must be \"first\", \"error\", \"mean\", \"max\" or \"min\"", fixed = TRUE)
  expect_error(read_rnk(f, header = "yes"), "'header' must be NA, TRUE or FALSE", fixed = TRUE)
  # both infinities have no mean: the gene goes, and the warning says so
  both <- write_bytes("w\t-Inf\nx\t1\nw\tInf\n")
  expect_warning(got <- read_rnk(both, duplicates = "mean"),
                 "1 gene with both infinities among its metrics has no mean, dropped (first: line 1, gene 'w')",
                 fixed = TRUE)
  expect_identical(got, c(x = 1))
})

test_that("malformed lines are errors naming the file and the line", {
  f <- write_bytes("a\t1\nb 2\n")
  expect_error(read_rnk(f), sprintf("RNK file '%s', line 2: no TAB between a gene and its metric: 'b 2'", f),
               fixed = TRUE)
  f <- write_bytes("a\t1\nb\t2\t3\n")
  expect_error(read_rnk(f), sprintf("RNK file '%s', line 2: more than a gene and its metric", f), fixed = TRUE)
})

test_that("write_rnk writes every digit: read_rnk gives the vector back, sorted", {
  set.seed(23)
  x <- c(rnorm(200) * 10^sample(-300:300, 200, TRUE), 0.1 + 0.2, 1 / 3, -0, 5e-324, -Inf, Inf, 1, 1)
  names(x) <- paste0("g", seq_along(x))
  f <- withr_tempfile(".rnk")
  write_rnk(x, f)
  back <- suppressWarnings(read_rnk(f, duplicates = "error"))
  expect_identical(back, ranked(names(x), unname(x)))
  expect_identical(readLines(f)[c(201, 207)], c("g201\t0.30000000000000004", "g207\t1"))
})

test_that("write_rnk refuses what cannot be read back, and leaves the target as it was", {
  f <- withr_tempfile(".rnk")
  writeLines("old", f)
  cases <- list(list(c(a = NA_real_), "gene 1 ('a') has a missing metric"),
                list(setNames(1, ""), "gene 1 ('') cannot be written: the name is empty"),
                list(c(`#a` = 1), "gene 1 ('#a') cannot be written: a line that begins with '#' is a comment"),
                list(c(` a` = 1), "gene 1 (' a') cannot be written: the spaces around the name would be lost"),
                list(c(`a\tb` = 1), "gene 1 ('a\tb') cannot be written: it holds a separator or a line end"),
                list(1, "'x' has no names"))
  for (case in cases) expect_error(write_rnk(case[[1]], f), case[[2]], fixed = TRUE)
  expect_identical(readLines(f), "old")
})

test_that("the real RNK files read as the peers read them, in every wrapping", {
  dir <- file.path(gsea_realdata, "rnk")
  skip_if_not(dir.exists(dir), "no real files here")
  skip_if_not_installed("data.table")
  for (name in c("fgsea_naive.vs.th1.rnk", "gseapy_GSE10299_DEG_Expt1_Control_vs_Group1_gene.rnk",
                 "emap_ExpressionTestFile.rnk")) {
    f <- file.path(dir, name)
    # Both fread's conversion and R's own can miss the nearest double to a
    # long decimal by one unit in the last place (read_rnk's is exact:
    # rnk_test.cpp): the genes and their order must agree, the values to
    # that unit.
    d <- data.table::fread(f, header = "auto", colClasses = c("character", "double"))
    x <- read_rnk(f)
    attr(x, "header") <- NULL
    peer <- ranked(d[[1]], d[[2]])
    expect_identical(names(x), names(peer), label = name)
    expect_equal(unname(x), unname(peer), tolerance = 4 * .Machine$double.eps, label = name)
  }
  f <- file.path(dir, "cywf_Supplementary_Table2_MesenvsImmuno_RNASeq_ranks.rnk")
  x <- expect_norvelio_warning(read_rnk(f), "1 line repeats a gene, the first kept (first: line 4027, gene 'SLC35E2')")
  expect_length(x, 15194L)
  x <- expect_norvelio_warning(read_rnk(file.path(dir, "gseapy_debug.rnk")),
                               "328 missing metrics dropped (first: line 18638, gene 'AL513320.1'); 43 infinite")
  expect_identical(c(length(x), sum(x == Inf), sum(x == -Inf)), c(18637L, 28L, 15L))
  x <- expect_norvelio_warning(read_rnk(file.path(dir, "emap_FakeRank.rnk"), duplicates = "max"), "51 lines repeat")
  expect_length(x, 818L)
  for (f in list.files(dir, full.names = TRUE)) expect_same_in_every_wrapping(read_rnk, f)
})

test_that("standard input is read like a file", {
  skip_on_os("windows")
  f <- write_bytes("a\t1\nb\t2\n")
  script <- withr_tempfile(".R")
  writeLines("x <- norvelIO::read_rnk('-'); cat(names(x), x, '\\n')", script)
  out <- system2(file.path(R.home("bin"), "Rscript"), shQuote(script), stdin = f, stdout = TRUE,
                 env = child_r_env())
  expect_identical(trimws(out), "b a 2 1")
})

# djb2, the hash of R's table of strings, is easily made to collide: 2^16
# names of 16 "Ez" or "FY" pairs share one hash, so that R finds each new
# one only after passing all those before it (minutes for the whole list).
# A time limit, an interrupt alike, still ends the read at once.
test_that("names made to collide in R's table of strings do not hold a read beyond a time limit", {
  skip_on_cran()
  i <- 0:(2^16 - 1)
  genes <- do.call(paste0, lapply(0:15, function(b) ifelse(bitwAnd(i, 2^b) > 0, "Ez", "FY")))
  f <- withr_tempfile(".rnk")
  writeLines(paste0(genes, "\t", i), f)
  started <- Sys.time()
  got <- tryCatch({
    setTimeLimit(elapsed = 1, transient = TRUE)
    read_rnk(f)
  }, error = conditionMessage)
  setTimeLimit()
  expect_identical(got, "reached elapsed time limit")
  expect_lt(as.numeric(Sys.time() - started, units = "secs"), 10)
})
