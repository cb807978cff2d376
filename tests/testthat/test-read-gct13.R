# GCT 1.3 with its metadata, rows and columns on request, and chunked reads.

gct13 <- paste0(
  "#1.3\n3\t4\t3\t2\n",
  "id\tsym\tid\tscore\tc1\tc2\t10\tc4\n",
  "cell\tna\tna\tna\tMCF7\tA549\t\tPC3\n",
  "dose\tna\tna\tna\t0.5\t1\tNA\t-2e-3\n",
  "g1\tTP53\t7157\t1.5\t1\t2\t3\t4\n",
  "002\tNA\t-12\t2\t5\tna\t7\t8\n",
  "g3\tMYC\t\tInf\t9\t10\t11\t-0\n")

expected13 <- function() {
  m <- matrix(c(1, 5, 9, 2, NA, 10, 3, 7, 11, 4, 8, -0), 3, 4,
              dimnames = list(c("g1", "002", "g3"), c("c1", "c2", "10", "c4")))
  rdesc <- data.frame(sym = c("TP53", NA, "MYC"), id = c(7157L, -12L, NA), score = c(1.5, 2, Inf),
                      check.names = FALSE, row.names = rownames(m))
  cdesc <- data.frame(cell = c("MCF7", "A549", NA, "PC3"), dose = c(0.5, 1, NA, -0.002),
                      row.names = colnames(m))
  attr(m, "rdesc") <- rdesc
  attr(m, "cdesc") <- cdesc
  m
}

unname_attrs <- function(m) {
  attributes(m) <- attributes(m)[c("dim", "dimnames")]
  m
}

test_that("GCT 1.3 reads its matrix and typed metadata, from a file and from text", {
  expect_identical(read_gct(write_bytes(gct13)), expected13())
  expect_identical(read_gct(text = gct13), expected13())
  plain <- expected13()
  attributes(plain) <- attributes(plain)[c("dim", "dimnames")]
  expect_identical(read_gct(text = gct13, meta = FALSE), plain)
  # A bit-exact negative zero and the repeated field name 'id'.
  m <- read_gct(text = gct13)
  expect_identical(1 / m["g3", "c4"], -Inf)
  expect_identical(names(attr(m, "rdesc")), c("sym", "id", "score"))
})

test_that("metadata fields are typed from all their values", {
  one_field <- function(values) {
    text <- c("#1.3", sprintf("%d\t1\t1\t0", length(values)), "id\tf\ts",
              sprintf("r%d\t%s\t1", seq_along(values), values))
    attr(read_gct(text = text), "rdesc")$f
  }
  cases <- list(
    list(c("1", "-2", "NA"), c(1L, -2L, NA)),
    list(c("1", "+3"), c("1", "+3")),
    list(c("1", "2.5", "na", ""), c(1, 2.5, NA, NA)),
    list(c("1e3", "-Inf", "NaN"), c(1000, -Inf, NaN)),
    list(c("2147483648", "1"), c(2147483648, 1)),
    list(c("1", "x"), c("1", "x")),
    list(c(" 1", "2"), c(" 1", "2")),
    list(c("0x10", "2"), c("0x10", "2")),
    list(c("Na", "na"), c("Na", NA)),
    list(c("007", "8"), c("007", "8")))
  for (case in cases) expect_identical(one_field(case[[1]]), case[[2]], label = paste(case[[1]], collapse = " "))
})

test_that("GCT 1.3 errors say where, what was expected and what was found", {
  cases <- list(
    list("#1.3\n2\t2\t0\n",
         "GCT 1.3 format error: line 2 must hold four counts (rows, columns, row-metadata fields, column-metadata fields); it holds 3 fields"),
    list("#1.3\n2\tx\t0\t0\n",
         "GCT 1.3 format error: line 2 must hold four counts (rows, columns, row-metadata fields, column-metadata fields); its second (columns) is 'x'"),
    list("#1.3\n1\t2\t1\t0\nid\tf\ta\n",
         "GCT 1.3 format error: line 3, the header, should hold 'id', 1 row-metadata field names and 2 column ids (4 fields); it holds 3 fields"),
    list("#1.3\n1\t2\t1\t1\nid\tf\ta\tb\ncell\tna\tx\n",
         "GCT 1.3 format error: line 4, column-metadata line 1 of the 1 declared, should hold its name, 1 fillers and 2 values (4 fields); it holds 3 fields"),
    list("#1.3\n1\t2\t2\t0\nid\tf\tg\ta\tb\nr1\tx\n",
         "GCT 1.3 format error: line 4, data row 1, should begin with its id and 2 row-metadata values; it holds 2 fields"),
    list("#1.3\n1\t1\t0\t2\nid\ta\ncell\tx\n",
         "GCT 1.3 format error: the file ends at line 4, before its column-metadata lines end"),
    list("#1.3\n3\t1\t0\t0\nid\ta\nr1\t1\nr2\t2\n",
         "GCT 1.3 format error: line 2 declares 0 column-metadata lines and 3 data rows (3 lines after the header), but the file has 2 lines after the header (it ends at line 5)"))
  for (case in cases) {
    expect_balanced(expect_identical(tryCatch(read_gct(text = case[[1]]), error = conditionMessage),
                                     case[[2]]))
  }
})

realdata <- Sys.getenv("NORVELIO_REALDATA", "/work/shared/realdata")

test_that("the real GCT 1.3 files read as their headers declare", {
  skip_if_not(dir.exists(file.path(realdata, "gct")), "no real files here")
  for (name in c("test_p100.gct", "modzs_n272x978.gct")) {
    f <- file.path(realdata, "gct", name)
    lines <- strsplit(readLines(f), "\t", fixed = TRUE)
    dims <- as.integer(lines[[2]])
    m <- read_gct(f)
    expect_identical(dim(m), dims[1:2], label = name)
    expect_identical(dim(attr(m, "rdesc")), dims[c(1, 3)], label = name)
    expect_identical(dim(attr(m, "cdesc")), dims[c(2, 4)], label = name)
    header <- lines[[3]]
    expect_identical(colnames(m), header[-seq_len(1 + dims[3])], label = name)
    expect_identical(names(attr(m, "rdesc")), header[2:(1 + dims[3])], label = name)
    rows <- lines[(4 + dims[4]):length(lines)]
    expect_identical(rownames(m), vapply(rows, `[`, "", 1), label = name)
    values <- t(vapply(rows, function(r) suppressWarnings(as.numeric(r[-seq_len(1 + dims[3])])),
                       numeric(dims[2])))
    values[is.na(values)] <- NA
    expect_equal(unname(unname_attrs(m)), unname(values), label = name)
    cmeta <- lines[4:(3 + dims[4])]
    expect_identical(names(attr(m, "cdesc")), vapply(cmeta, `[`, "", 1), label = name)
  }
  expect_identical(names(attr(read_gct(file.path(realdata, "gct", "modzs_n272x978.gct")), "rdesc"))[1],
                   "id")
  expect_error(read_gct(file.path(realdata, "gct", "modzs_n25x50.gct")),
               "line 2 declares 15 column-metadata lines and 50 data rows", fixed = TRUE)
})

# What the selection must equal: the whole read, subset.
subset_of <- function(m, rows, cols) {
  out <- m[if (is.null(rows)) TRUE else rows, if (is.null(cols)) TRUE else cols, drop = FALSE]
  ri <- if (is.null(rows)) seq_len(nrow(m)) else if (is.character(rows)) match(rows, rownames(m)) else rows
  ci <- if (is.null(cols)) seq_len(ncol(m)) else if (is.character(cols)) match(cols, colnames(m)) else cols
  if (!is.null(attr(m, "desc"))) attr(out, "desc") <- attr(m, "desc")[ri]
  if (!is.null(attr(m, "rdesc"))) {
    attr(out, "rdesc") <- attr(m, "rdesc")[ri, , drop = FALSE]
    attr(out, "cdesc") <- attr(m, "cdesc")[ci, , drop = FALSE]
  }
  out
}

test_that("rows and columns on request equal the whole read subset", {
  gct12 <- paste0("#1.2\n4\t3\nName\tDescription\ta\tb\ta\n",
                  "g1\td1\t1\t2\t3\ng2\td2\t4\t5\t6\ng1\td3\t7\t8\t9\ng4\td4\t10\t11\t12\n")
  selections <- list(
    list(NULL, NULL), list(c("g3", "g1"), NULL), list(NULL, c("c4", "c1")),
    list(c(3L, 1L, 3L), c(2L, 2L)), list("002", "10"), list(2, 4), list(c(1, 3), NULL))
  for (text in list(gct13)) {
    f <- write_bytes(text)
    whole <- read_gct(f)
    for (s in selections) {
      expect_balanced(got <- read_gct(f, rows = s[[1]], cols = s[[2]]))
      expect_identical(got, subset_of(whole, s[[1]], s[[2]]), label = deparse(s))
    }
  }
  f <- write_bytes(gct12)
  whole <- read_gct(f, keep.desc = TRUE)
  for (s in list(list("g1", c("a", "b")), list(c(4L, 3L, 1L), 3L), list(c("g4", "g1", "g4"), NULL))) {
    expect_identical(read_gct(f, keep.desc = TRUE, rows = s[[1]], cols = s[[2]]),
                     subset_of(whole, s[[1]], s[[2]]), label = deparse(s))
  }
})

test_that("unknown ids and positions out of range are errors that name them", {
  f <- write_bytes(gct13)
  cases <- list(
    list(list(rows = c("g1", "nope", "x")), "2 row ids in 'rows' are not in the file: 'nope', 'x'"),
    list(list(cols = c("c1", "zz")), "1 column id in 'cols' is not in the file: 'zz'"),
    list(list(rows = 9), "1 row position in 'rows' is out of range: 9 (the file has 3 rows)"),
    list(list(cols = c(5, 6)), "2 column positions in 'cols' are out of range: 5, 6 (the file has 4 columns)"),
    list(list(rows = -1), "'rows' must be ids (a character vector) or positions (whole numbers >= 1)"),
    list(list(cols = NA), "'cols' must be ids (a character vector) or positions (whole numbers >= 1)"))
  for (case in cases) {
    expect_balanced(err <- tryCatch(do.call(read_gct, c(list(f), case[[1]])), error = conditionMessage))
    expect_true(startsWith(err, case[[2]]), label = err)
  }
  err <- tryCatch(read_gct(f, rows = sprintf("u%d", 1:9)), error = conditionMessage)
  expect_match(err, "^9 row ids in 'rows' are not in the file: 'u1', .*, 'u5', \\.\\.\\.$")
})

test_that("a chunked read gives the whole read block by block", {
  set.seed(1)
  n <- 23
  rows <- sprintf("r%d\t%s\t%d\t%s", seq_len(n), sample(c("a", "b", "7"), n, TRUE), seq_len(n),
                  vapply(seq_len(n), function(i) paste(round(rnorm(3), 3), collapse = "\t"), ""))
  text <- c("#1.3", sprintf("%d\t3\t2\t1", n), "id\tsym\tnum\ts1\ts2\ts3", "cell\tna\tna\tx\ty\tz", rows)
  f <- write_bytes(paste0(paste(text, collapse = "\n"), "\n"))
  whole <- read_gct(f)
  for (chunk in c(1, 5, 23, 100)) {
    blocks <- list()
    expect_balanced(read_gct_chunked(f, function(b) blocks[[length(blocks) + 1L]] <<- b,
                                     chunk_rows = chunk))
    expect_length(blocks, ceiling(n / chunk))
    expect_true(all(vapply(blocks, nrow, 1L) <= chunk))
    expect_identical(do.call(rbind, blocks), unname_attrs(whole), label = chunk)
    expect_identical(attr(blocks[[1]], "cdesc"), attr(whole, "cdesc"))
  }
  # The row metadata of the blocks, bound, is the whole read's (the field
  # 'sym' holds text in every block of 5 here).
  blocks <- list()
  read_gct_chunked(f, function(b) blocks[[length(blocks) + 1L]] <<- attr(b, "rdesc"), chunk_rows = 12)
  expect_identical(do.call(rbind, blocks)$num, attr(whole, "rdesc")$num)
  # An error in the callback ends the read and leaves nothing behind.
  expect_balanced(expect_error(read_gct_chunked(f, function(b) stop("enough"), chunk_rows = 5), "enough"))
  # GCT 1.2, and columns on request.
  g <- write_bytes("#1.2\n3\t2\nName\tDescription\ta\tb\nx\td\t1\t2\ny\td\t3\t4\nz\td\t5\t6\n")
  blocks <- list()
  read_gct_chunked(g, function(b) blocks[[length(blocks) + 1L]] <<- b, chunk_rows = 2, cols = "b")
  expect_identical(do.call(rbind, blocks), read_gct(g, cols = "b"))
})


test_that("selections of ragged random files equal the whole read subset, errors included", {
  set.seed(42)
  outcome <- function(expr) tryCatch(suppressWarnings(expr), error = function(e) conditionMessage(e))
  for (round in 1:60) {
    ncol <- sample(c(3L, 17L, 40L), 1)
    nrow <- sample(1:6, 1)
    values <- function() {
      n <- ncol + sample(c(-ncol, -2L, 0L, 0L, 0L, 2L), 1)
      v <- sample(c("1.5", "-2", "", "NA", "1e3", "x", "123456.789"), max(n, 0), TRUE)
      # Surplus fields are mostly empty (trailing TABs), now and then not.
      if (n > ncol) v[(ncol + 1):n] <- if (runif(1) < 0.7) "" else "9"
      paste(v, collapse = "\t")
    }
    lines <- c("#1.2", paste(nrow, ncol, sep = "\t"),
               paste(c("Name", "Description", sprintf("s%d", seq_len(ncol))), collapse = "\t"),
               vapply(seq_len(nrow), function(i) paste0("g", i, "\td\t", values()), ""))
    f <- write_bytes(paste0(paste(lines, collapse = "\n"), "\n"))
    whole <- outcome(read_gct(f))
    rows <- sample(seq_len(nrow), sample(seq_len(nrow), 1), TRUE)
    cols <- sample(seq_len(ncol), sample(seq_len(min(ncol, 5)), 1))
    got <- outcome(read_gct(f, rows = rows, cols = cols))
    expected <- if (is.character(whole)) whole else whole[rows, cols, drop = FALSE]
    expect_identical(got, expected, label = paste("round", round))
  }
})
