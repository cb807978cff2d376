# GRP and GMX: their line rules, what their writers refuse, round trips in
# every shape, and the real files.

test_that("GRP lines: comments and blank lines skipped, spaces around a gene dropped", {
  cases <- list(
    list("plain", "a\nb\nc\n", c("a", "b", "c")),
    list("comments first and last", "#a\nr\nd\ne\n#f", c("r", "d", "e")),
    list("blank and padded lines", "\n  x \t\n\t\n y\r\n", c("x", "y")),
    list("only comments", "# nothing\n", character()),
    list("empty file", "", character()),
    list("a # inside a gene", "a#b\n", "a#b"))
  for (case in cases) {
    f <- write_bytes(case[[2]], ".grp")
    expect_identical(unname(read_grp(f, as = "list")), list(case[[3]]), label = case[[1]])
  }
})

test_that("a GRP set is named by its file, without extensions, or by name", {
  dir <- withr_tempfile()
  dir.create(dir)
  f <- file.path(dir, "lm_genes.grp.gz")
  con <- gzfile(f, "wb")
  writeBin(charToRaw("g1\ng2\n"), con)
  close(con)
  expect_identical(read_grp(f), list(lm_genes = list(name = "lm_genes", description = "",
                                                      genes = c("g1", "g2"))))
  g <- file.path(dir, "other.txt")
  writeLines("g3", g)
  expect_identical(read_grp(c(f, g), as = "list", name = c("A", "B")), list(A = c("g1", "g2"), B = "g3"))
  expect_identical(read_grp(c(f, g), as = "long")$file, c(f, f, g))
  expect_error(read_grp(f, name = c("A", "B")), "'name' must be a character vector of one name per file")
})

test_that("a GRP line with two columns is an error naming the file and the line", {
  f <- write_bytes("#c\ng1\ng2\tg3\n", ".grp")
  expect_balanced(expect_error(read_grp(f), sprintf(
    "GRP file '%s', line 3: a TAB between two texts; a GRP file holds one gene per line", f), fixed = TRUE))
})

test_that("write_grp writes one set that reads back, and refuses what would not", {
  dir <- withr_tempfile()
  dir.create(dir)
  f <- file.path(dir, "UP.grp")
  write_grp(c("TP53", "MYC"), f)
  expect_identical(readLines(f), c("TP53", "MYC"))
  sets <- list(UP = list(name = "UP", description = "", genes = c("TP53", "MYC")))
  for (shape in c("sets", "list", "long")) {
    x <- as_gene_sets(sets, as = shape)
    write_grp(x, f)
    expect_identical(read_grp(f, as = shape), x, label = shape)
  }
  writeLines("kept", f)
  cases <- list(
    list(c("a", NA), "gene 2 of set 1 is NA"),
    list(c("a", ""), "gene 2 of set 1 is empty"),
    list(c("a\tb"), "gene 1 of set 1 contains a TAB or line end"),
    list(c("a", "#b"), "gene 2 of set 1 \\('#b'\\) begins with '#' or has spaces around it"),
    list(c(" a"), "begins with '#' or has spaces around it"),
    list(list(A = "x", B = "y"), "'x' holds 2 sets; a GRP file holds one"))
  for (case in cases) {
    expect_error(write_grp(case[[1]], f), case[[2]])
    expect_identical(readLines(f), "kept")
  }
  expect_identical(list.files(dir, all.files = TRUE, no.. = TRUE), "UP.grp")
})

test_that("GMX columns: padding, ragged rows, a name row only, an empty file", {
  cases <- list(
    list("padded columns", "A\tB\tC\nda\tdb\tdc\ng1\tg2\tg3\ng4\t\tg5\n\t\tg6\n",
         list(A = c("g1", "g4"), B = "g2", C = c("g3", "g5", "g6")), c("da", "db", "dc")),
    list("ragged rows and trailing TABs", "A\tB\t\t\nda\ng1\ng2\tg3\t\t\n",
         list(A = c("g1", "g2"), B = "g3"), c("da", "")),
    list("blank lines add nothing", "A\td\n-666\t-666\n\ng1\n\t\n",
         list(A = "g1", d = character()), c("-666", "-666")),
    list("a name row only", "A\tB\n", list(A = character(), B = character()), c("", "")),
    list("an empty file", "", setNames(list(), character()), character()))
  for (case in cases) {
    f <- write_bytes(case[[2]], ".gmx")
    expect_identical(read_gmx(f, as = "list"), case[[3]], label = case[[1]])
    expect_identical(unname(vapply(read_gmx(f), `[[`, "", "description")), case[[4]], label = case[[1]])
  }
})

test_that("GMX faults name the file, the line and the column", {
  cases <- list(
    list("\t\t\n", "line 1: no set names"),
    list("A\t\tC\n", "line 1: set 2 (column 2) has an empty name"),
    list("A\tB\nd\td\tstray\n", "line 2: 'stray' in column 3, beyond the 2 named sets"),
    list("A\nd\ng1\n\tg2\n", "line 4: 'g2' in column 2, beyond the 1 named set"))
  for (case in cases) {
    f <- write_bytes(case[[1]], ".gmx")
    expect_balanced(expect_error(read_gmx(f), paste0("GMX file '", f, "', ", case[[2]]), fixed = TRUE))
  }
})

test_that("every shape written as GMX reads back identical; bad sets are refused whole", {
  f <- withr_tempfile(".gmx")
  sets <- list(A = list(name = "A", description = "first", genes = c("g1", "g2", "g3")),
               B = list(name = "B", description = "", genes = "g4"),
               C = list(name = "C", description = "none", genes = character()))
  shapes <- c("sets", "list", "long")
  if (requireNamespace("GSEABase", quietly = TRUE)) shapes <- c(shapes, "collection")
  for (shape in shapes) {
    x <- as_gene_sets(sets, as = shape)
    write_gmx(x, f)
    expect_identical(read_gmx(f, as = shape), x, label = shape)
  }
  write_gmx(sets, f)
  expect_identical(readLines(f), c("A\tB\tC", "first\t\tnone", "g1\tg4\t", "g2\t\t", "g3\t\t"))
  cases <- list(
    list(list(A = c("x", NA)), "gene 2 of set 1 \\('A'\\) is NA"),
    list(list(A = c("x", "")), "gene 2 of set 1 \\('A'\\) is empty"),
    list(list(A = "x", B = "y\nz"), "gene 1 of set 2 \\('B'\\) contains a TAB or line end"),
    list(list(`A\tB` = "x"), "set 1: its name contains a TAB or line end"),
    list(data.frame(set = "", gene = "x"), "set 1 has an empty name"))
  for (case in cases) {
    expect_error(write_gmx(case[[1]], f), case[[2]])
    expect_identical(readLines(f)[1], "A\tB\tC")
  }
})

realdata <- Sys.getenv("NORVELIO_REALDATA", "/work/shared/realdata")

test_that("the real GRP and GMX files read as their cells say", {
  skip_if_not(dir.exists(realdata), "no real files here")
  grp <- file.path(realdata, "grp", "cmappy_set_io_test.grp")
  expect_identical(read_grp(grp, as = "list"), list(cmappy_set_io_test = c("r", "d", "e")))
  lm <- file.path(realdata, "grp", "cmapr_lm_epsilon_n978.grp")
  expect_identical(read_grp(lm, as = "list")[[1]], readLines(lm))
  for (path in list.files(file.path(realdata, "gmx"), full.names = TRUE)) {
    rows <- strsplit(readLines(path, warn = FALSE), "\t", fixed = TRUE)
    names <- rows[[1]][nzchar(rows[[1]])]
    cell <- function(r, k) if (k <= length(r)) r[k] else ""
    expected <- lapply(seq_along(names), function(k) {
      v <- vapply(rows[-(1:2)], cell, "", k)
      v[nzchar(v)]
    })
    names(expected) <- names
    sets <- read_gmx(path)
    expect_identical(lapply(sets, `[[`, "genes"), expected, label = basename(path))
    expect_identical(unname(vapply(sets, `[[`, "", "description")),
                     vapply(seq_along(names), function(k) cell(rows[[2]], k), ""), label = basename(path))
    out <- withr_tempfile(".gmx")
    write_gmx(sets, out)
    expect_identical(read_gmx(out), sets, label = basename(path))
  }
  probes <- read_gmx(file.path(realdata, "gmx", "cmapr_lm_probes.gmx"), as = "list")
  expect_identical(lengths(probes), c(eps = 978L, deltap = 979L, eps_and_deltap = 786L))
})

test_that("GRP and GMX read standard input", {
  skip_on_os("windows")
  f <- withr_tempfile()
  writeBin(charToRaw("A\tB\nda\tdb\ng1\tg2\n\tg3\n"), f)
  script <- withr_tempfile(".R")
  writeLines(c("x <- norvelIO::read_gmx('-', as = 'list')", "cat(names(x), x$B, '\\n')"), script)
  out <- system2(file.path(R.home("bin"), "Rscript"), shQuote(script), stdin = f, stdout = TRUE,
                 env = child_r_env())
  expect_identical(trimws(out), "A B g2 g3")
  writeLines(c("x <- norvelIO::read_grp('-', as = 'list', name = 'S')", "cat(names(x), x$S, '\\n')"), script)
  writeBin(charToRaw("#h\ng1\ng2\n"), f)
  out <- system2(file.path(R.home("bin"), "Rscript"), shQuote(script), stdin = f, stdout = TRUE,
                 env = child_r_env())
  expect_identical(trimws(out), "S g1 g2")
})
