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

test_that("the routine refuses a short element or a field the line cannot hold, and the file stays", {
  f <- withr_tempfile()
  writeLines("old content", f)
  short <- "Invalid GMT format: each GMT-list item must have at least 3 elements: name, description and genes\n"
  cases <- list(
    list(list("C", "c"), short),
    list(gs("A\tB", "d", "g"), "set 2 ('A B'): its name contains a TAB"),
    list(gs("A", "line\nbreak", "g"), "set 2 ('A'): its description contains a line end (LF)"),
    list(gs("A", "d", c("ok", "bad\rgene")), "gene 2 of set 2 ('A') contains a line end (CR)"),
    list(gs("A", "d", c("ok", "")), "gene 2 of set 2 ('A') is empty"),
    list(gs("", "d", "g"), "set 2: its name is empty")
  )
  for (case in cases) {
    expect_balanced(expect_error(.Call(norvelIO:::c_write_gmt, list(gs("OK", "d", "g"), case[[1]]), f),
                                 case[[2]], fixed = TRUE))
    expect_identical(readLines(f), "old content")
  }
  # No file where there was none.
  g <- withr_tempfile()
  expect_error(.Call(norvelIO:::c_write_gmt, list(list("A", "a")), g), short, fixed = TRUE)
  expect_false(file.exists(g))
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
    list(list(ok, gs("A\tB", "d", "g")), "set 2 ('A B'): its name contains a TAB"),
    list(list(ok, gs("A", "line\nbreak", "g")), "set 2 ('A'): its description contains a line end (LF)"),
    list(list(ok, gs("A", "d", c("ok", "bad\tgene"))), "gene 2 of set 2 ('A') contains a TAB"),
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
               C = list(name = "C", description = "", genes = "g4"))
  write_gmt(sets, f)
  expect_identical(readLines(f), c("A\t\tg1\tg2", "B\td\tg3", "C\t\tg4"))
  expect_identical(read_gmt(f), sets)
})

test_that("lines of every length are written whole, a refused one not at all", {
  f <- withr_tempfile()
  genes <- sprintf("G%05d", 1:20000)  # a line far beyond the writer's first buffer
  sets <- list(gs(strrep("n", 5000), "d", genes), gs("S", "d", "g"), gs("E", "", character()))
  lines <- c(paste(c(strrep("n", 5000), "d", genes), collapse = "\t"), "S\td\tg", "E\t\t")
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
                               "Error writing GMT file '/dev/full': No space left on device", fixed = TRUE))
  bad <- file.path(tempfile(), "missing", "x.gmt")
  expect_balanced(expect_error(write_gmt(list(gs("A", "d", "g")), bad),
                               sprintf("cannot create file '%s': No such file or directory", bad),
                               fixed = TRUE, class = "norvelIO_write_error"))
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

test_that("the file is replaced whole or not at all, compressed as its name asks", {
  sets <- list(A = list(name = "A", description = "", genes = character()),
               B = list(name = "B", description = "genes b", genes = c("x", "y")))
  # A set beyond the sink's first block, then one the routine refuses.
  big <- gs("BIG", "d", sprintf("G%07d", 1:150000))
  for (ext in writer_extensions()) {
    expect_replaces_whole(function(p) write_gmt(sets, p),
                          function(p) .Call(norvelIO:::c_write_gmt, list(big, list("short")), p),
                          read_gmt, sets, paste0(".gmt", ext))
  }
})

test_that("a folder that cannot be written to is refused, the file in it kept", {
  skip_if(identical(Sys.info()[["effective_user"]], "root"), "root may write anywhere")
  dir <- withr_tempdir()
  f <- file.path(dir, "x.gmt")
  writeLines("old content", f)
  Sys.chmod(dir, "0555")
  on.exit(Sys.chmod(dir, "0755"), add = TRUE, after = FALSE)
  expect_balanced(expect_error(write_gmt(list(gs("A", "d", "g")), f),
                               sprintf("File '%s' cannot be replaced whole: the new file is written beside it, in its folder '%s'",
                                       f, normalizePath(dir)),
                               fixed = TRUE))
  expect_identical(readLines(f), "old content")
})

test_that("write_gmt() refuses what the line cannot hold, with CR and empty fields", {
  f <- withr_tempfile()
  ok <- gs("OK", "d", "g")
  cases <- list(
    list(list(ok, gs("A\rB", "d", "g")), "set 2 ('A B'): its name contains a line end (CR)"),
    list(list(ok, gs("A", "d\r", "g")), "set 2 ('A'): its description contains a line end (CR)"),
    list(list(ok, gs("A", "d", c("g", "x\r"))), "gene 2 of set 2 ('A') contains a line end (CR)"),
    list(list(ok, gs("", "d", "g")), "set 2: its name is empty"),
    list(list(ok, gs("A", "d", c("g", "", "h"))), "gene 2 of set 2 ('A') is empty"),
    list(list(gs("\ufeffA", "d", "g")),
         "set 1 ('\ufeffA'): its name begins with a byte-order mark, which readers drop at the start of a file")
  )
  for (case in cases) {
    expect_error(write_gmt(case[[1]], f), case[[2]], fixed = TRUE)
    expect_false(file.exists(f))
  }
})

test_that("every set write_gmt() accepts reads back as the same set", {
  f <- withr_tempfile(".gmt")
  set.seed(20)
  alphabet <- c(letters, LETTERS, 0:9, "#", " ", "-", "_", ".", "\u00e9", "\ufeff")
  text <- function(shortest) paste(sample(alphabet, sample(shortest:6, 1), TRUE), collapse = "")
  sets <- lapply(1:400, function(i) {
    list(name = text(1), description = text(0),
         genes = vapply(seq_len(sample(0:4, 1)), function(j) text(1), ""))
  })
  # A byte-order mark cannot begin the file.
  sets[[1]]$name <- sub("^\ufeff+", "", paste0("S", sets[[1]]$name))
  names(sets) <- vapply(sets, `[[`, "", "name")
  expect_true(any(vapply(sets, function(s) s$description == "" && length(s$genes) == 0, NA)))
  write_gmt(sets, f)
  # Names drawn from a small alphabet meet again, and so do genes in a set:
  # the warnings saying so are expected, any other is not.
  back <- withCallingHandlers(read_gmt(f), warning = function(w) {
    if (grepl("repeats? the name of a set|listed again in the same set", conditionMessage(w)))
      invokeRestart("muffleWarning")
  })
  expect_identical(back, sets)
})

test_that("an output that is an input of the same call is refused, by any of its names", {
  dir <- withr_tempdir()
  input <- file.path(dir, "in.gmt")
  writeLines("A\td\tg", input)
  file.symlink(input, file.path(dir, "link.gmt"))
  old <- setwd(dir)
  on.exit(setwd(old), add = TRUE)
  for (out in c(input, file.path(dir, "link.gmt"), "in.gmt", file.path(".", "in.gmt"))) {
    expect_error(norvelIO:::check_output(out, "file", inputs = input),
                 sprintf("'file' is the file '%s' read by the same call: write to another file", input),
                 fixed = TRUE, label = out)
  }
  expect_identical(norvelIO:::check_output("other.gmt", "file", inputs = input), "other.gmt")
  expect_identical(readLines(input), "A\td\tg")
})
