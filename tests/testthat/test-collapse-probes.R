# What plain R code gives for a collapse, per sample, NA left out, all-NA
# giving NA: per symbol, the first of "A /// B" of an id's first CHIP row
# ("first"), or every gene of every row of the id ("all").
collapse_reference <- function(x, chip, mode, multi = "first") {
  if (multi == "first") {
    first <- !duplicated(chip$ProbeSetID)
    symbol <- trimws(sub("///.*", "", chip$GeneSymbol[first]))
    symbol[symbol %in% c("", "---") | is.na(symbol)] <- NA
    probe_symbol <- symbol[match(rownames(x), chip$ProbeSetID[first])]
    keep <- !is.na(probe_symbol)
    rows <- which(keep)
    genes <- probe_symbol[keep]
  } else {
    genes_of <- lapply(rownames(x), function(p) {
      parts <- trimws(unlist(strsplit(chip$GeneSymbol[chip$ProbeSetID %in% p], "///", fixed = TRUE)))
      unique(parts[!parts %in% c("", "---") & !is.na(parts)])
    })
    rows <- rep(seq_len(nrow(x)), lengths(genes_of))
    genes <- unlist(genes_of)
  }
  groups <- split(rows, factor(genes, unique(genes)))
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
  for (multi in c("first", "all")) for (mode in c("max", "median", "mean", "sum", "abs_max")) {
    got <- suppressWarnings(collapse_probes(case$x, case$chip, mode, multi))
    probe <- attr(got, "probe")
    attr(got, "probe") <- NULL
    expect_identical(got, collapse_reference(case$x, case$chip, mode, multi), label = paste(mode, multi))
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
    "1 probe is annotated with several symbols, the first taken (first: CHIP data row 1, probe 'a'); ",
    "2 genes the CHIP names for probes of the matrix are left out, each probe given to its first gene only ",
    "(first: row 1, gene 'G2'); multi = \"all\" keeps them"))
  expect_identical(got, matrix(c(4, 14), 1, dimnames = list("G1", c("s1", "s2"))))
  expect_error(collapse_probes(x[c("b", "zz"), ], chip), "none of the 2 probes of the matrix has a gene symbol",
               fixed = TRUE)
  expect_error(collapse_probes(x, chip, "first"), "'mode' must be \"max\", \"median\"", fixed = TRUE)
  expect_error(collapse_probes(unname(x), chip), "'x' has no row names", fixed = TRUE)
  expect_error(collapse_probes(x, data.frame(id = "a")), "'chip' must be a CHIP file name", fixed = TRUE)
  expect_error(collapse_probes(x, chip, multi = "each"), "'multi' must be \"first\" or \"all\"", fixed = TRUE)
  expect_error(collapse_probes(as.data.frame(x), chip), "'x' must be a numeric matrix, a DelayedMatrix",
               fixed = TRUE)
})

# A CHIP whose answer is known by hand: p2 names A and B in one field, p4
# names C, then A on a second row, p5 no gene, p6 D and E (E nowhere else).
hand_x <- matrix(c(1, 4, 2, -8, 100, 0,
                   10, NA, -30, 5, 100, 3), 6,
                 dimnames = list(paste0("p", 1:6), c("s1", "s2")))
hand_chip <- data.frame(ProbeSetID = c("p1", "p2", "p3", "p4", "p4", "p5", "p6"),
                        GeneSymbol = c("A", "A /// B", "B", "C", "A", "---", "D /// E"))

test_that("a small CHIP gives the values worked out by hand, under every mode and both rules", {
  # Rows of each result: the symbol, then its value in s1 and in s2.
  hand <- function(...) {
    rows <- list(...)
    matrix(unlist(lapply(rows, `[`, -1)), length(rows), 2, byrow = TRUE,
           dimnames = list(vapply(rows, `[[`, "", 1), c("s1", "s2")))
  }
  first <- function(a1, a2) hand(list("A", a1, a2), list("B", 2, -30), list("C", -8, 5), list("D", 0, 3))
  all <- function(a1, a2, b1) {
    hand(list("A", a1, a2), list("B", b1, -30), list("C", -8, 5), list("D", 0, 3), list("E", 0, 3))
  }
  cases <- list(
    list("first", "max", first(4, 10), cbind(s1 = c(2L, 3L, 4L, 6L), s2 = c(1L, 3L, 4L, 6L))),
    list("first", "median", first(2.5, 10)),
    list("first", "mean", first(2.5, 10)),
    list("first", "sum", first(5, 10)),
    list("first", "abs_max", first(4, 10), cbind(s1 = c(2L, 3L, 4L, 6L), s2 = c(1L, 3L, 4L, 6L))),
    list("all", "max", all(4, 10, 4), cbind(s1 = c(2L, 2L, 4L, 6L, 6L), s2 = c(1L, 3L, 4L, 6L, 6L))),
    list("all", "median", all(1, 7.5, 3)),
    list("all", "mean", all(-1, 7.5, 3)),
    list("all", "sum", all(-3, 15, 6)),
    list("all", "abs_max", all(-8, 10, 4), cbind(s1 = c(4L, 2L, 4L, 6L, 6L), s2 = c(1L, 3L, 4L, 6L, 6L)))
  )
  for (case in cases) {
    got <- suppressWarnings(collapse_probes(hand_x, hand_chip, case[[2]], case[[1]]))
    probe <- attr(got, "probe")
    attr(got, "probe") <- NULL
    label <- paste(case[[1]], case[[2]])
    expect_identical(got, case[[3]], label = label)
    if (length(case) == 4L) {
      expect_identical(probe, `rownames<-`(case[[4]], rownames(case[[3]])), label = label)
    } else {
      expect_null(probe, label = label)
    }
  }
})

test_that("the warning counts the genes the first-gene rule leaves out, and the probes shared by the other", {
  expect_norvelio_warning(collapse_probes(hand_x, hand_chip), paste0(
    "collapse_probes: 1 probe has no gene symbol in the CHIP and was dropped (first: row 5, probe 'p5'); ",
    "1 CHIP row repeats a probe id, the first row of each id kept (first: CHIP data row 5, probe 'p4'); ",
    "2 probes are annotated with several symbols, the first taken (first: CHIP data row 2, probe 'p2'); ",
    "1 gene the CHIP names for a probe of the matrix is left out, the probe given to its first gene only ",
    "(first: row 6, gene 'E'); multi = \"all\" keeps them"))
  expect_norvelio_warning(collapse_probes(hand_x, hand_chip, multi = "all"), paste0(
    "collapse_probes: 1 probe has no gene symbol in the CHIP and was dropped (first: row 5, probe 'p5'); ",
    "3 probes name several genes and count for each (first: row 2, probe 'p2')"))
})

test_that("a CHIP is taken as a file, a read CHIP, a table with named columns or one without names", {
  chip_file <- write_bytes(c("Probe Set ID\tGene Symbol\tGene Title\n",
                             sprintf("%s\t%s\tt\n", hand_chip$ProbeSetID, hand_chip$GeneSymbol)))
  expected <- suppressWarnings(collapse_probes(hand_x, hand_chip, "mean", "all"))
  renamed <- data.frame(probe = hand_chip$ProbeSetID, gene = hand_chip$GeneSymbol, other = "x")
  forms <- list(
    file = list(chip_file),
    read = list(read_chip(chip_file)),
    factors = list(data.frame(lapply(hand_chip, factor))),
    names = list(renamed[, c(3, 1, 2)], chip_columns = c("probe", "gene")),
    numbers = list(renamed, chip_columns = 1:2),
    unnamed = list(unname(as.matrix(hand_chip)))
  )
  for (form in names(forms)) {
    got <- suppressWarnings(do.call(collapse_probes, c(list(hand_x), forms[[form]][1], mode = "mean",
                                                       multi = "all", forms[[form]][-1])))
    expect_identical(got, expected, label = form)
  }
  expect_error(collapse_probes(hand_x, renamed), paste(
    "'chip' has no column 'ProbeSetID' or 'GeneSymbol': name its probe-id and symbol columns with",
    "'chip_columns'"), fixed = TRUE, class = "norvelIO_argument_error")
  expect_error(collapse_probes(hand_x, renamed, chip_columns = c(1, 4)),
               "'chip_columns' must be two column names or two column numbers", fixed = TRUE)
})

test_that("a DelayedMatrix, block by block, and a SummarizedExperiment give the plain matrix's result", {
  skip_if_not_installed("DelayedArray")
  skip_if_not_installed("SummarizedExperiment")
  case <- random_case(7, probes = 300, samples = 9)
  old <- DelayedArray::getAutoBlockSize()
  on.exit(DelayedArray::setAutoBlockSize(old))
  # Blocks of two columns (300 rows of 8 bytes each): five blocks.
  DelayedArray::setAutoBlockSize(300 * 8 * 2)
  delayed <- DelayedArray::DelayedArray(case$x)
  counts <- matrix(seq_along(case$x), nrow(case$x), dimnames = dimnames(case$x))
  cd <- S4Vectors::DataFrame(group = rep(c("a", "b", "c"), 3), row.names = colnames(case$x))
  se <- SummarizedExperiment::SummarizedExperiment(list(counts = counts, exprs = case$x), colData = cd,
                                                   metadata = list(source = "test"))
  for (multi in c("first", "all")) for (mode in c("max", "median", "sum", "abs_max")) {
    label <- paste(mode, multi)
    plain <- suppressWarnings(collapse_probes(case$x, case$chip, mode, multi))
    expect_identical(suppressWarnings(collapse_probes(delayed, case$chip, mode, multi)), plain, label = label)
    got <- suppressWarnings(collapse_probes(se, case$chip, mode, multi, assay = "exprs"))
    expect_s4_class(got, "SummarizedExperiment")
    expect_identical(SummarizedExperiment::assayNames(got), "exprs")
    expect_identical(SummarizedExperiment::colData(got), cd)
    values <- plain
    attr(values, "probe") <- NULL
    expect_identical(SummarizedExperiment::assay(got, "exprs"), values, label = label)
    expect_identical(S4Vectors::metadata(got)$source, "test")
    expect_identical(S4Vectors::metadata(got)$probe, attr(plain, "probe"), label = label)
    lazy <- SummarizedExperiment::SummarizedExperiment(list(exprs = delayed), colData = cd)
    expect_identical(SummarizedExperiment::assay(suppressWarnings(collapse_probes(lazy, case$chip, mode, multi))),
                     values, label = label)
  }
  # The first assay by default, or by number.
  by_default <- suppressWarnings(collapse_probes(se, case$chip, "sum"))
  expect_identical(SummarizedExperiment::assayNames(by_default), "counts")
  expect_identical(SummarizedExperiment::assay(by_default),
                   suppressWarnings(collapse_probes(counts, case$chip, "sum")))
  expect_identical(SummarizedExperiment::assayNames(suppressWarnings(collapse_probes(se, case$chip, assay = 2))),
                   "exprs")
  expect_error(collapse_probes(se, case$chip, assay = "logcounts"),
               "'assay' must name an assay of 'x' or give its number (\"counts\", \"exprs\")", fixed = TRUE)
  expect_error(collapse_probes(se, case$chip, assay = 3), "'assay' must name an assay", fixed = TRUE)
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

test_that("every symbol the real CHIP names for the real matrix's probes is kept by the all-genes rule", {
  chip_file <- file.path(gsea_realdata, "chip", "Human_AFFY_HG_U95_MSigDB_7_0_final.chip")
  gct_file <- file.path(gsea_realdata, "gct", "Leukemia_hgu95av2.gct")
  skip_if_not(file.exists(chip_file) && file.exists(gct_file), "no real files here")
  x <- read_gct(gct_file)
  chip <- read_chip(chip_file)
  named <- chip[chip[, "ProbeSetID"] %in% rownames(x), "GeneSymbol"]
  reachable <- unique(trimws(unlist(strsplit(named, "///", fixed = TRUE))))
  reachable <- reachable[!reachable %in% c("", "---")]
  all <- suppressWarnings(collapse_probes(x, chip, multi = "all"))
  expect_setequal(rownames(all), reachable)
  expect_identical(nrow(all), 10272L)
  first <- NULL
  withCallingHandlers(first <- collapse_probes(x, chip), warning = function(w) {
    expect_match(conditionMessage(w), sprintf("; %d genes the CHIP names for probes of the matrix are left out",
                                              length(reachable) - 9033L), fixed = TRUE)
    invokeRestart("muffleWarning")
  })
  expect_identical(nrow(first), 9033L)
})
