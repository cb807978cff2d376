gs <- function(name, description, genes) list(name, description, genes)

test_that("each set becomes one TAB-separated line", {
  f <- withr_tempfile()
  .Call(norvelIO:::c_write_gmt, list(
    gs("UP", "genes up", c("TP53", "MYC")),
    gs("NONE", "no genes", character()),
    gs("NULLGENES", "null genes", NULL),
    gs(5, NA, c("A", NA)),
    gs(c("first", "second"), "", "G"),
    list("EXTRA", "components", "X", "ignored")
  ), f)
  expect_identical(readLines(f), c(
    "UP\tgenes up\tTP53\tMYC",
    "NONE\tno genes",
    "NULLGENES\tnull genes",
    "5\tNA\tA\tNA",
    "first\t\tG",
    "EXTRA\tcomponents\tX"
  ))
  expect_identical(readBin(f, "raw", 1000)[1:3], charToRaw("UP\t"))
  # write_gmt() takes one value for a name or description.
  expect_error(write_gmt(list(gs(c("first", "second"), "", "G")), f),
               "set 1: its name must be a single string; found a character of length 2", fixed = TRUE)
})

test_that("the result is the file name, invisibly, and .Call gives NULL", {
  f <- withr_tempfile()
  expect_invisible(r <- write_gmt(list(gs("A", "d", "g")), f))
  expect_identical(r, f)
  expect_null(.Call(norvelIO:::c_write_gmt, list(gs("A", "d", "g")), f))
})

test_that("an empty list or NULL truncates the file to nothing", {
  f <- withr_tempfile()
  writeLines("old content", f)
  write_gmt(list(), f)
  expect_identical(file.size(f), 0)
  writeLines("old content", f)
  write_gmt(NULL, f)
  expect_identical(file.size(f), 0)
})

test_that("the routine refuses a short element after the lines before it are written", {
  f <- withr_tempfile()
  msg <- "Invalid GMT format: each GMT-list item must have at least 3 elements: name, description and genes\n"
  expect_balanced(expect_error(
    .Call(norvelIO:::c_write_gmt, list(gs("A", "a", "x"), gs("B", "b", "y"), list("C", "c")), f),
    msg, fixed = TRUE))
  expect_identical(readLines(f), c("A\ta\tx", "B\tb\ty"))
  expect_error(.Call(norvelIO:::c_write_gmt, list(list("A", "a")), f), msg, fixed = TRUE)
  expect_identical(file.size(f), 0)
})

test_that("the routine refuses a TAB or newline inside an element, naming set and field", {
  f <- withr_tempfile()
  cases <- list(
    list(gs("A\tB", "d", "g"), "Invalid GMT element: the name of set 2 contains a TAB or newline\n"),
    list(gs("A", "line\nbreak", "g"), "Invalid GMT element: the description of set 2 contains a TAB or newline\n"),
    list(gs("A", "d", c("ok", "bad\tgene")), "Invalid GMT element: gene 2 of set 2 contains a TAB or newline\n")
  )
  for (case in cases) {
    expect_balanced(expect_error(.Call(norvelIO:::c_write_gmt, list(gs("OK", "d", "g"), case[[1]]), f),
                                 case[[2]], fixed = TRUE))
    expect_identical(readLines(f), "OK\td\tg")
  }
})

test_that("write_gmt() checks the whole list in R terms before writing anything", {
  f <- withr_tempfile()
  writeLines("old content", f)
  ok <- gs("OK", "d", "g")
  cases <- list(
    list(list(ok, list("C", "c")),
         "set 2 ('C') must be a list of name, description and genes; found a list of length 2"),
    list(list(ok, "just text"),
         "set 2 must be a list of name, description and genes; found a character of length 1"),
    list(list(ok, gs("A\tB", "d", "g")), "set 2 ('A B'): its name contains a TAB or newline"),
    list(list(ok, gs("A", "line\nbreak", "g")), "set 2 ('A'): its description contains a TAB or newline"),
    list(list(ok, gs("A", "d", c("ok", "bad\tgene"))), "gene 2 of set 2 ('A') contains a TAB or newline"),
    list(list(ok, gs("A", character(), "g")),
         "set 2 ('A'): its description must be a single string; found a character of length 0"),
    list(list(ok, gs("A", "d", list("x", "y"))),
         "set 2 ('A'): its genes must be a character vector; found a list"),
    list(list(ok, gs("A", "d", 1:3)), "set 2 ('A'): its genes must be a character vector; found a integer"),
    list(list(ok, gs(list("A"), "d", "g")), "set 2: its name must be a single string; found a list of length 1")
  )
  for (case in cases) {
    expect_balanced(expect_error(write_gmt(case[[1]], f), case[[2]], fixed = TRUE))
    expect_identical(readLines(f), "old content")
  }
  # The message is the whole text, with no line end.
  expect_identical(tryCatch(write_gmt(cases[[1]][[1]], f), error = conditionMessage), cases[[1]][[2]])
})

test_that("an empty description is written between two TABs and read back", {
  f <- withr_tempfile()
  sets <- list(A = list(name = "A", description = "", genes = c("g1", "g2")),
               B = list(name = "B", description = "d", genes = "g3"),
               C = list(name = "C", description = "", genes = "g4"),
               D = list(name = "D", description = "", genes = character()))
  write_gmt(sets, f)
  # Without genes the second TAB ends the line: "D<TAB>" alone would be no set.
  expect_identical(readLines(f), c("A\t\tg1\tg2", "B\td\tg3", "C\t\tg4", "D\t\t"))
  expect_identical(read_gmt(f), sets)
})

test_that("lines of every length are written whole, a refused one not at all", {
  f <- withr_tempfile()
  genes <- sprintf("G%05d", 1:20000)  # a line far beyond the writer's first buffer
  sets <- list(gs(strrep("n", 5000), "d", genes), gs("S", "d", "g"), gs("", "", character()))
  lines <- c(paste(c(strrep("n", 5000), "d", genes), collapse = "\t"), "S\td\tg", "\t\t")
  expect_balanced(write_gmt(sets, f))
  expect_identical(readLines(f), lines)
  bad <- gs("B", "d", c(genes, "x\ny"))
  expect_balanced(expect_error(write_gmt(c(sets, list(bad)), f), "gene 20001 of set 4",
                               fixed = TRUE))
  expect_identical(readLines(f), lines)
})

test_that("write errors and unopenable files are reported, not success", {
  skip_if_not(file.exists("/dev/full"), "no /dev/full on this system")
  expect_balanced(expect_error(write_gmt(list(gs("A", "d", "g")), "/dev/full"),
                               "Error writing GMT file '/dev/full'", fixed = TRUE))
  bad <- file.path(tempfile(), "missing", "x.gmt")
  expect_balanced(expect_error(write_gmt(list(gs("A", "d", "g")), bad),
                               sprintf("File '%s' cannot be created for writing.", bad),
                               fixed = TRUE))
})

test_that("R's own element access refuses wrong types in the routine and the file is closed", {
  f <- withr_tempfile()
  expect_balanced(expect_error(.Call(norvelIO:::c_write_gmt, list(gs("A", "d", 1:3)), f), "STRING_ELT"))
  expect_balanced(expect_error(.Call(norvelIO:::c_write_gmt, list("not a list element"), f)))
  expect_error(.Call(norvelIO:::c_write_gmt, "not a list", f))
})

test_that("wrapper checks its arguments and expands ~", {
  expect_error(write_gmt(list(), c("a", "b")), "'file' must be a single file name")
  expect_error(write_gmt(list(), 5), "'file' must be a single file name")
  expect_error(write_gmt("x", tempfile()), "'gmt' must be a list")
  home <- Sys.getenv("HOME")
  on.exit(Sys.setenv(HOME = home))
  Sys.setenv(HOME = tempdir())
  name <- basename(tempfile("tilde", fileext = ".gmt"))
  write_gmt(list(gs("A", "d", "g")), file.path("~", name))
  expect_identical(readLines(file.path(tempdir(), name)), "A\td\tg")
})

test_that("registration: only the registered symbols, with their arity", {
  expect_error(.Call("c_write_gmt", list(), tempfile(), PACKAGE = "norvelIO"))
  expect_error(.Call(norvelIO:::c_write_gmt, list()))
  routines <- getDLLRegisteredRoutines("norvelIO")$.Call
  expect_identical(routines$c_write_gmt$numParameters, 2L)
})
