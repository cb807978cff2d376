# What plain R code gives for a collapse: per symbol (first of "A /// B",
# first CHIP row of an id), per sample, NA left out, all-NA giving NA.
collapse_reference <- function(x, chip, mode) {
  first <- !duplicated(chip$ProbeSetID)
  symbol <- trimws(sub("///.*", "", chip$GeneSymbol[first]))
  symbol[symbol %in% c("", "---") | is.na(symbol)] <- NA
  probe_symbol <- symbol[match(rownames(x), chip$ProbeSetID[first])]
  keep <- !is.na(probe_symbol)
  groups <- split(which(keep), factor(probe_symbol[keep], unique(probe_symbol[keep])))
  f <- switch(mode, max = max, median = median, mean = mean, sum = sum,
              abs_max = function(v) v[which.max(abs(v))])
  out <- t(vapply(groups, function(rows) apply(x[rows, , drop = FALSE], 2, function(v) {
    v <- v[!is.na(v)]
    if (length(v)) f(v) else NA_real_
  }), numeric(ncol(x))))
  dim(out) <- c(length(groups), ncol(x))
  dimnames(out) <- list(names(groups), colnames(x))
  out
}

random_case <- function(seed, probes = 400, samples = 6) {
  set.seed(seed)
  ids <- sprintf("p%03d", seq_len(probes))
  x <- matrix(round(rnorm(probes * samples), 1), probes, samples,
              dimnames = list(sample(c(ids, "absent1", "absent2"))[seq_len(probes)], paste0("s", seq_len(samples))))
  x[sample(length(x), 60)] <- NA
  x[sample(length(x), 10)] <- NaN
  x[1:3, 1] <- NA  # a probe missing in one sample
  symbols <- sample(c(paste0("G", 1:120), "---", "", paste0("G", 1:5, " /// G9")), probes, TRUE)
  chip <- data.frame(ProbeSetID = c(ids, ids[1:20]), GeneSymbol = c(symbols, rep("DUP", 20)))
  list(x = x, chip = chip)
}

test_that("every mode equals plain R, and the max-type modes name the probe of each value", {
  case <- random_case(1)
  for (mode in c("max", "median", "mean", "sum", "abs_max")) {
    got <- suppressWarnings(collapse_probes(case$x, case$chip, mode))
    probe <- attr(got, "probe")
    attr(got, "probe") <- NULL
    expect_identical(got, collapse_reference(case$x, case$chip, mode), label = mode)
    if (mode %in% c("max", "abs_max")) {
      expect_identical(dim(probe), dim(got))
      picked <- case$x[cbind(as.vector(probe), rep(seq_len(ncol(got)), each = nrow(got)))]
      expect_identical(picked, as.vector(got), label = mode)
    } else {
      expect_null(probe)
    }
  }
})

test_that("what the CHIP does not map is counted in one classed warning", {
  x <- matrix(c(1, 2, 3, 4, 5, 6, 7, 8, 9, 10), 5, dimnames = list(c("a", "b", "c", "d", "zz"), c("s1", "s2")))
  chip <- data.frame(ProbeSetID = c("a", "b", "c", "d", "a"), GeneSymbol = c("G1 /// G2", "---", "G1", "", "G7"))
  got <- expect_norvelio_warning(collapse_probes(x, chip, "sum"), paste0(
    "collapse_probes: 1 probe of the matrix is not in the CHIP and was dropped (first: row 5, probe 'zz'); ",
    "2 probes have no gene symbol in the CHIP and were dropped (first: row 2, probe 'b'); ",
    "1 CHIP row repeats a probe id, the first row of each id kept (first: CHIP data row 5, probe 'a'); ",
    "1 probe is annotated with several symbols, the first taken (first: CHIP data row 1, probe 'a')"))
  expect_identical(got, matrix(c(4, 14), 1, dimnames = list("G1", c("s1", "s2"))))
  expect_error(collapse_probes(x[c("b", "zz"), ], chip), "none of the 2 probes of the matrix has a gene symbol",
               fixed = TRUE)
  expect_error(collapse_probes(x, chip, "first"), "'mode' must be \"max\", \"median\"", fixed = TRUE)
  expect_error(collapse_probes(unname(x), chip), "'x' has no row names", fixed = TRUE)
  expect_error(collapse_probes(x, data.frame(id = "a")), "'chip' must be a CHIP file name", fixed = TRUE)
})

test_that("a CHIP file, a read CHIP and an integer matrix give the same result", {
  chip_file <- write_bytes("Probe Set ID\tGene Symbol\tGene Title\np1\tA\tt\np2\tA\tt\np3\tB\tt\n")
  x <- matrix(1:6, 3, dimnames = list(c("p3", "p1", "p2"), c("u", "v")))
  expected <- matrix(c(1, 2.5, 4, 5.5), 2, dimnames = list(c("B", "A"), c("u", "v")))
  expect_identical(collapse_probes(x, chip_file, "mean"), expected)
  expect_identical(collapse_probes(x, read_chip(chip_file), "mean"), expected)
})

test_that("the real CHIP collapses as data.table groups it", {
  f <- file.path(gsea_realdata, "chip", "Human_AFFY_HG_U95_MSigDB_7_0_final.chip")
  skip_if_not(file.exists(f), "no real files here")
  skip_if_not_installed("data.table")
  chip <- read_chip(f)
  ids <- unique(chip[, "ProbeSetID"])
  set.seed(5)
  x <- matrix(rnorm(length(ids) * 4), length(ids), 4, dimnames = list(ids, paste0("s", 1:4)))
  got <- expect_norvelio_warning(collapse_probes(x, chip, "max"),
                                 sprintf("%d CHIP rows repeat a probe id", nrow(chip) - length(ids)))
  dt <- data.table::as.data.table(x)
  dt$symbol <- chip[match(ids, chip[, "ProbeSetID"]), "GeneSymbol"]
  # data.table's syntax works where the caller's namespace knows it.
  peer <- evalq(dt[, lapply(.SD, max), by = "symbol"], list2env(list(dt = dt), parent = globalenv()))
  expect_identical(rownames(got), peer$symbol)
  expect_identical(unname(got[, ]), unname(as.matrix(peer[, -1])))
})
