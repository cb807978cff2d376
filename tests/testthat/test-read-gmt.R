set_of <- function(name, description, genes = character()) {
  list(name = name, description = description, genes = genes)
}
gmt_list <- function(...) {
  sets <- list(...)
  names(sets) <- vapply(sets, `[[`, "", "name")
  sets
}

test_that("lines become sets; short lines are skipped and TAB runs merge", {
  cases <- list(
    list("one set", "S\td\ta\tb\n", gmt_list(set_of("S", "d", c("a", "b")))),
    list("no genes", "S\td\n", gmt_list(set_of("S", "d"))),
    list("skipped lines", "\n\t\t\nalone\nS\td\tg\n\t\n",
         gmt_list(set_of("S", "d", "g"))),
    list("empty description", "S\t\tg1\tg2\n", gmt_list(set_of("S", "", c("g1", "g2")))),
    list("empty description, no genes", "S\t\t\n", gmt_list(set_of("S", ""))),
    list("empty description, gene runs", "S\t\t\tg1\t\tg2\t\n", gmt_list(set_of("S", "", c("g1", "g2")))),
    list("a name alone with one TAB", "S\t\n", gmt_list()),
    list("no name, empty description", "\t\tS\td\n", gmt_list(set_of("S", "d"))),
    list("leading and trailing TABs", "\tS\td\tg\t\t\n", gmt_list(set_of("S", "d", "g"))),
    list("spaces are bytes", "S x\td y\tgene one\n", gmt_list(set_of("S x", "d y", "gene one"))),
    list("comment-looking line", "#S\td\n", gmt_list(set_of("#S", "d"))),
    list("CRLF and no final newline", "A\ta\tx\r\nB\tb\ty",
         gmt_list(set_of("A", "a", "x"), set_of("B", "b", "y"))),
    list("repeated names", "S\t1\nS\t2\tg\n", gmt_list(set_of("S", "1"), set_of("S", "2", "g")))
  )
  for (case in cases) {
    f <- write_bytes(case[[2]])
    expect_identical(read_gmt(f), case[[3]], label = case[[1]])
  }
})

test_that("an empty file gives an empty list with empty names", {
  x <- read_gmt(write_bytes(""))
  expect_identical(x, setNames(list(), character()))
  expect_identical(names(x), character())
})

test_that("the routine returns exactly the gene-set list", {
  f <- write_bytes("S1\tdesc\tA\tB\nS2\td2\n")
  x <- .Call(norvelIO:::c_read_gmt, c(f, "ignored"))
  expect_identical(names(x), c("S1", "S2"))
  expect_identical(names(x[[1]]), c("name", "description", "genes"))
  expect_identical(x[[1]]$genes, c("A", "B"))
  expect_identical(x[[2]]$genes, character())
  expect_identical(attributes(x), list(names = c("S1", "S2")))
  expect_identical(attributes(x[[2]]), list(names = c("name", "description", "genes")))
})

test_that("what write_gmt writes reads back", {
  sets <- gmt_list(set_of("UP", "genes up", c("TP53", "MYC")),
                   set_of("DOWN", "genes down", "EGFR"),
                   set_of("NONE", "no genes"))
  f <- withr_tempfile(".gmt")
  write_gmt(sets, f)
  expect_identical(read_gmt(f), sets)
})

test_that("bytes are returned as stored, a NUL byte is warned about", {
  f <- write_bytes(c(charToRaw("S\td\ta"), as.raw(0), charToRaw("b\tc\nT\t"),
                     as.raw(c(0xe9, 0x09, 0xff)), charToRaw("\n")))
  # The kernel's warning is an R warning; nothing is printed.
  expect_warning(msg <- capture.output(x <- read_gmt(f), type = "message"),
                 "getLine: read a NULL character", class = "norvelIO_warning")
  expect_identical(msg, character())
  # As text the line ends at the NUL; the next line is whole.
  expect_identical(x$S$genes, "a")
  expect_identical(charToRaw(x$T$description), as.raw(0xe9))
  expect_identical(charToRaw(x$T$genes), as.raw(0xff))
})

test_that("the counters balance on every road", {
  f <- write_bytes("A\ta\tx\ty\nB\tb\n\nC\tc\tz\n")
  expect_balanced(read_gmt(f))
  expect_balanced(read_gmt(write_bytes("")))
  expect_balanced(capture.output(expect_error(read_gmt(file.path(tempdir(), "absent"))),
                                 type = "message"))
})

test_that("arguments are checked", {
  expect_error(read_gmt(1), "'file' must be a single file name", fixed = TRUE)
  expect_error(read_gmt(c("a", "b")), "'file' must be a single file name", fixed = TRUE)
  expect_error(read_gmt(NA_character_), "'file' must be a single file name", fixed = TRUE)
  expect_error(.Call(norvelIO:::c_read_gmt, 1L),
               "'file' must be a character vector with at least one element", fixed = TRUE)
  expect_error(.Call(norvelIO:::c_read_gmt, character()),
               "'file' must be a character vector with at least one element", fixed = TRUE)
})

test_that("~ is expanded", {
  skip_on_cran()
  skip_if(Sys.getenv("HOME") == "" || !dir.exists(path.expand("~")))
  f <- tempfile("gmt", tmpdir = path.expand("~"))
  on.exit(unlink(f))
  writeLines("S\td\tg", f)
  expect_identical(read_gmt(file.path("~", basename(f)))$S$genes, "g")
})
