# Files of many read blocks: the readers take a regular file in blocks of
# 256 KB and split each line where it stands, so lines, fields, numbers and
# line ends fall across block boundaries at every place.  Each reader must
# give what the lines say, computed here in R, and leave nothing behind.

set.seed(20240611)

# The lines, half of them ended by CR LF, the last one without a line end.
block_file <- function(lines, envir = parent.frame()) {
  ends <- ifelse(runif(length(lines)) < 0.5, "\r\n", "\n")
  ends[length(ends)] <- ""
  write_bytes(paste0(lines, ends), envir = envir)
}
fields_of <- function(lines) strsplit(lines, "\t", fixed = TRUE)
# "\tx\ty" for c("x", "y"), "" for none.
tabbed <- function(x) if (length(x)) paste0("\t", x, collapse = "") else ""
symbols <- sprintf("G%d", 1:3000)

test_that("GMT: sets of every length across the blocks", {
  n <- 4000
  genes <- lapply(sample(0:300, n, replace = TRUE), function(k) sample(symbols, k, replace = TRUE))
  lines <- sprintf("S%d\tdesc %d%s", seq_len(n), seq_len(n),
                   vapply(genes, tabbed, ""))
  f <- block_file(lines)
  expect_gt(file.size(f), 4 * 2^18)
  # Genes drawn with replacement repeat within their sets.
  expect_balanced(got <- expect_norvelio_warning(read_gmt(f), "listed again in the same set"))
  expect_identical(names(got), sprintf("S%d", seq_len(n)))
  expect_identical(unname(lapply(got, `[[`, "genes")), genes)
  expect_identical(unname(vapply(got, `[[`, "", "description")), sprintf("desc %d", seq_len(n)))
})

test_that("GCT: values across the blocks go to their cells", {
  rows <- 600
  cols <- 300
  values <- matrix(round(rnorm(rows * cols, 7, 3) * 64) / 64, rows, cols)  # exact in decimal
  text <- matrix(sprintf("%.6f", values), rows, cols)
  missing <- sample(length(text), 500)
  text[missing] <- sample(c("NA", "", "na", "Na"), 500, replace = TRUE)
  values[missing] <- NA
  ids <- sprintf("F%04d", seq_len(rows))
  lines <- c("#1.2", sprintf("%d\t%d", rows, cols),
             paste(c("Name", "Description", sprintf("s%d", seq_len(cols))), collapse = "\t"),
             paste(ids, "d", apply(text, 1, paste, collapse = "\t"), sep = "\t"))
  f <- block_file(lines)
  expect_gt(file.size(f), 4 * 2^18)
  expect_balanced(got <- read_gct(f))
  expect_identical(got, matrix(values, rows, cols, dimnames = list(ids, sprintf("s%d", seq_len(cols)))))
})

test_that("CHIP: probes across the blocks", {
  n <- 30000
  ids <- sprintf("%d_at", seq_len(n))
  symbol <- sample(c(symbols, ""), n, replace = TRUE)
  title <- vapply(sample(5:60, n, replace = TRUE), function(k) strrep("t", k), "")
  f <- block_file(c("Probe Set ID\tGene Symbol\tGene Title\tExtra",
                    paste(ids, symbol, title, "x", sep = "\t")))
  expect_gt(file.size(f), 4 * 2^18)
  expect_balanced(got <- read_chip(f))
  expect_identical(unname(got), unname(cbind(ids, symbol, title)))
  expect_identical(rownames(got), ids)
})

test_that("expression table: rows across the blocks", {
  n <- 20000
  a <- sample(0:4, n, replace = TRUE)
  lines <- sprintf("E%d\t%d.25\t%d\t0.5\t7\t1e3\t%d%s", seq_len(n), seq_len(n), seq_len(n),
                   seq_len(n) %% 1000,
                   vapply(a, function(k) tabbed(sample(symbols, k)), ""))
  f <- block_file(c("header", lines))
  expect_gt(file.size(f), 2 * 2^18)
  expect_balanced(got <- read_varnex_exprs(f))
  expect_identical(rownames(got), sprintf("E%d", seq_len(n)))
  expect_identical(got$RPKM_MultiMap, seq_len(n) + 0.25)
  expect_identical(got$ReadCount_MultiMap, seq_len(n))
  expect_identical(got$MultiProp, rep(1000, n))
  expect_identical(got$AllMappingReads, seq_len(n) %% 1000L)
  annotations <- lapply(fields_of(lines), `[`, -(1:7))
  for (j in seq_len(max(a))) {
    expect_identical(got[[paste0("Annotation", j)]],
                     vapply(annotations, function(x) if (length(x) >= j) x[j] else NA_character_, ""))
  }
})

test_that("a bad line deep in the file is reported as on its own, with nothing left behind", {
  # Lines go to R a batch at a time; the bad line falls after several whole
  # batches, in the middle of one, at several places.
  for (bad in c(600L, 1025L, 2900L)) {
    good <- sprintf("p%d\tS%d\tt%d", seq_len(bad - 2L), seq_len(bad - 2L), seq_len(bad - 2L))
    f <- block_file(c("a\tb\tc", good, "p\tS", good[1:50]))
    expect_balanced(expect_error(read_chip(f), sprintf(
      "Line %d has 2 columns, while the first line has 3. Exist", bad), fixed = TRUE))

    rows <- sprintf("E%d\t1\t2\t3\t4\t5\t6\tA%d", seq_len(bad), seq_len(bad))
    f <- block_file(c("header", rows, "E\t1\t2\t3\t4\t5", rows[1:50]))
    expect_balanced(expect_error(read_varnex_exprs(f),
                                 "Input file must contain no less than 7 columns", fixed = TRUE))
  }
})
