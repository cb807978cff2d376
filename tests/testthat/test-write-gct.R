ids <- function(prefix, n) sprintf("%s%d", prefix, seq_len(n))

gz_lines <- function(f) {
  con <- gzfile(f)
  on.exit(close(con))
  readLines(con)
}

gct_text <- function(x, version = "1.2") {
  f <- withr_tempfile(".gct")
  write_gct(x, f, version = version)
  readLines(f)
}

test_that("GCT 1.2: version, counts, header and one line per row", {
  m <- matrix(c(1.5, NA, -0.25, 1e-300, 3, 0.1), 2, 3,
              dimnames = list(c("TP53", "MYC"), c("s1", "s2", "s3")))
  expect_identical(gct_text(m), c(
    "#1.2", "2\t3", "Name\tDescription\ts1\ts2\ts3",
    "TP53\tTP53\t1.5\t-0.25\t3",
    "MYC\tMYC\tNA\t1e-300\t0.1"))
  attr(m, "desc") <- c("tumor protein p53", NA)
  expect_identical(gct_text(m)[4:5], c("TP53\ttumor protein p53\t1.5\t-0.25\t3",
                                        "MYC\tNA\tNA\t1e-300\t0.1"))
  # The metadata of version 1.3 play no part in 1.2, whatever they hold.
  attr(m, "rdesc") <- data.frame(bad = c("a\tb", "c"))
  expect_identical(gct_text(m)[4], "TP53\ttumor protein p53\t1.5\t-0.25\t3")

  i <- matrix(c(1L, NA, .Machine$integer.max, -.Machine$integer.max), 2,
              dimnames = list(c("a", "b"), c("x", "y")))
  expect_identical(gct_text(i)[4:5], c("a\ta\t1\t2147483647", "b\tb\tNA\t-2147483647"))

  # Repeated ids, ids that look like numbers and a column id beginning with
  # '#' (it never begins a line) are written as they are.
  r <- matrix(1:4, 2, dimnames = list(c("1", "1"), c("#c", "")))
  expect_identical(gct_text(r), c("#1.2", "2\t2", "Name\tDescription\t#c\t", "1\t1\t1\t3",
                                  "1\t1\t2\t4"))
})

test_that("each kind of value has its text", {
  cases <- list(
    list(NA_real_, "NA"), list(NaN, "NaN"), list(-NaN, "NaN"), list(Inf, "Inf"),
    list(-Inf, "-Inf"), list(0, "0"), list(-0, "-0"), list(5e-324, "5e-324"),
    list(-2.2250738585072014e-308, "-2.2250738585072014e-308"),
    list(.Machine$double.xmax, "1.7976931348623157e+308"), list(0.1, "0.1"),
    list(1 / 3, "0.3333333333333333"), list(100, "100"), list(1e22, "1e+22"),
    list(123456789012345678, "123456789012345680"), list(2^-20, "9.5367431640625e-07"),
    list(NA_integer_, "NA"), list(-7L, "-7"), list(0L, "0")
  )
  for (case in cases) {
    m <- matrix(case[[1]], 1, 1, dimnames = list("g", "s"))
    expect_identical(gct_text(m)[4], paste0("g\tg\t", case[[2]]), label = deparse(case[[1]]))
    expect_identical(gct_text(m, "1.3")[4], paste0("g\t", case[[2]]), label = deparse(case[[1]]))
  }
})

test_that("GCT 1.2 round trips keep every bit", {
  set.seed(13)
  for (shape in list(c(1, 1), c(7, 3), c(3, 40), c(500, 20))) {
    m <- random_gct_matrix(shape[1], shape[2])
    expect_gct_round_trip(m)
    attr(m, "desc") <- paste("feature", seq_len(nrow(m)), rep_len(c("", "NA", "na", "1.5"), nrow(m)))
    expect_gct_round_trip(m)
    expect_gct_round_trip(m, fileext = ".gct.gz")
  }
  every <- matrix(special_doubles, 2, dimnames = list(c("a", "b"), ids("s", length(special_doubles) / 2)))
  expect_gct_round_trip(every)
  i <- matrix(c(1L, NA, .Machine$integer.max, -.Machine$integer.max, 0L, -1L), 3,
              dimnames = list(ids("g", 3), c("x", "y")))
  expect_gct_round_trip(i)
  expect_gct_round_trip(matrix(numeric(), 0, 2, dimnames = list(NULL, c("a", "b"))))
  empty <- withr_tempfile(".gct")
  write_gct(matrix(numeric(), 0, 0), empty)
  expect_identical(readLines(empty), c("#1.2", "0\t0", "Name\tDescription"))
  expect_identical(dim(read_gct(empty)), c(0L, 0L))
  # Without columns, each data line ends with a TAB after its description:
  # a line of two fields would not count as a row.
  none <- matrix(numeric(), 2, 0, dimnames = list(c("a", "b"), NULL))
  expect_identical(gct_text(none), c("#1.2", "2\t0", "Name\tDescription", "a\ta\t", "b\tb\t"))
  expect_gct_round_trip(none)
})

test_that("a million random doubles of mixed magnitudes read back as the same bits", {
  set.seed(1)
  expect_gct_round_trip(random_gct_matrix(2000, 500))
})

test_that("lines and texts longer than the writer's block are written whole", {
  set.seed(2)
  wide <- random_gct_matrix(2, 60000)  # lines of about a megabyte
  expect_gct_round_trip(wide)
  long <- strrep("x", 3e6)
  m <- matrix(c(1, 2), 2, 1, dimnames = list(c(long, "b"), "s"))
  attr(m, "desc") <- c("d", strrep("y", 2e6))
  f <- expect_gct_round_trip(m)
  expect_identical(file.size(f), 3e6 + 2e6 + nchar("#1.2\n2\t1\nName\tDescription\ts\n\td\t1\nb\t\t2\n"))
})

test_that("GCT 1.3: counts, header, a line per column field, then rows with their fields", {
  m <- matrix(c(1.5, NA, -0.25, 1e-300, 3, -0), 2, 3,
              dimnames = list(c("g1", "g2"), c("s1", "s2", "s3")))
  attr(m, "rdesc") <- data.frame(
    id = c("7", "8"), symbol = c("TP53", NA), chr = c(17L, NA), score = c(0.1, -Inf),
    kind = factor(c("a", "b")), flag = c(TRUE, NA), symbol = c("x", "y"),
    row.names = c("g1", "g2"), check.names = FALSE)
  attr(m, "cdesc") <- data.frame(dose = c(0, 0.5, NA), cell = c("MCF7", "A549", ""),
                                 row.names = c("s1", "s2", "s3"))
  expect_identical(gct_text(m, "1.3"), c(
    "#1.3",
    "2\t3\t7\t2",
    "id\tid\tsymbol\tchr\tscore\tkind\tflag\tsymbol\ts1\ts2\ts3",
    "dose\tna\tna\tna\tna\tna\tna\tna\t0\t0.5\tNA",
    "cell\tna\tna\tna\tna\tna\tna\tna\tMCF7\tA549\t",
    "g1\t7\tTP53\t17\t0.1\ta\tTRUE\tx\t1.5\t-0.25\t3",
    "g2\t8\tNA\tNA\t-Inf\tb\tNA\ty\tNA\t1e-300\t-0"))

  # Either side's metadata may be absent; the descriptions of 1.2 play no part.
  attr(m, "rdesc") <- NULL
  attr(m, "desc") <- c("a\tb", "c")
  expect_identical(gct_text(m, "1.3")[1:5], c(
    "#1.3", "2\t3\t0\t2", "id\ts1\ts2\ts3", "dose\t0\t0.5\tNA", "cell\tMCF7\tA549\t"))
  attr(m, "cdesc") <- NULL
  expect_identical(gct_text(m, "1.3"), c(
    "#1.3", "2\t3\t0\t0", "id\ts1\ts2\ts3", "g1\t1.5\t-0.25\t3", "g2\tNA\t1e-300\t-0"))
  attr(m, "rdesc") <- data.frame(z = c(2.5, 1e-320))
  expect_identical(gct_text(m, "1.3")[2:4], c(
    "2\t3\t1\t0", "id\tz\ts1\ts2\ts3", "g1\t2.5\t1.5\t-0.25\t3"))
  # A row id beginning with '#' would begin a line: refused in both versions.
  rownames(m)[2] <- "#g2"
  expect_error(write_gct(m, withr_tempfile(), "1.3"), "row 2 ('#g2'): its id begins with '#'",
               fixed = TRUE)
})

test_that("GCT 1.3 round trips keep values and metadata", {
  skip_if_not(gct13_readable(), "read_gct() does not read GCT 1.3 yet")
  set.seed(3)
  m <- random_gct_matrix(30, 8)
  attr(m, "rdesc") <- data.frame(id = sprintf("p%d", 1:30), symbol = sample(c(LETTERS, NA), 30, TRUE),
                                 chr = sample(c(1:22, NA), 30, TRUE), score = rnorm(30) / 7,
                                 # Doubles that are all whole numbers stay doubles.
                                 count = c(sample(c(-3, 0, 7, 2^31 - 1, NA), 29, TRUE), -0),
                                 whole_or_nan = c(1, NaN, rep(2, 28)),
                                 row.names = rownames(m), check.names = FALSE)
  attr(m, "cdesc") <- data.frame(cell = sample(c("MCF7", "A549"), 8, TRUE),
                                 dose = c(0.1, 1 / 3, NA, 5e-324, -2.5, 1e300, 7.25, 0.2),
                                 row.names = colnames(m))
  expect_gct_round_trip(m, "1.3")
  expect_gct_round_trip(m, "1.3", fileext = ".gct.gz")
})

test_that("texts that would break the file are refused before it is opened", {
  base <- function() {
    m <- matrix(1:6, 2, dimnames = list(c("g1", "g2"), c("s1", "s2", "s3")))
    attr(m, "desc") <- c("d1", "d2")
    attr(m, "rdesc") <- data.frame(sym = c("A", "B"), n = 1:2)
    attr(m, "cdesc") <- data.frame(cell = c("x", "y", "z"))
    m
  }
  set_rdesc <- function(m, k, value) {
    r <- attr(m, "rdesc"); r[[k]] <- value; attr(m, "rdesc") <- r; m
  }
  set_cdesc <- function(m, k, value) {
    r <- attr(m, "cdesc"); r[[k]] <- value; attr(m, "cdesc") <- r; m
  }
  long <- paste0(strrep("a", 70), "\tb")
  cases <- list(
    # change, versions it is refused in, message
    list(function(m) { rownames(m)[2] <- "x\ty"; m }, c("1.2", "1.3"),
         "row 2 ('x\\ty'): its id contains a TAB or newline"),
    list(function(m) { rownames(m)[1] <- "x\ny"; m }, c("1.2", "1.3"),
         "row 1 ('x\\ny'): its id contains a TAB or newline"),
    list(function(m) { rownames(m)[2] <- "x\r"; m }, c("1.2", "1.3"),
         "row 2 ('x\\r'): its id contains a TAB or newline"),
    list(function(m) { rownames(m)[2] <- NA; m }, c("1.2", "1.3"), "row 2: its id is NA"),
    list(function(m) { rownames(m)[2] <- "#g"; m }, c("1.2", "1.3"),
         "row 2 ('#g'): its id begins with '#', which marks a comment line"),
    list(function(m) { colnames(m)[3] <- "a\nb"; m }, c("1.2", "1.3"),
         "column 3 ('a\\nb'): its id contains a TAB or newline"),
    list(function(m) { colnames(m)[1] <- NA; m }, c("1.2", "1.3"), "column 1: its id is NA"),
    list(function(m) { rownames(m)[1] <- long; m }, c("1.2", "1.3"),
         sprintf("row 1 ('%s...'): its id contains", strrep("a", 60))),
    list(function(m) { attr(m, "desc")[2] <- "a\tb"; m }, "1.2",
         "row 2 ('g2'): its description contains a TAB or newline"),
    list(function(m) set_rdesc(m, "sym", c("A", "B\n")), "1.3",
         "row 2 ('g2'): its value of row-metadata field 'sym' contains a TAB or newline"),
    list(function(m) set_cdesc(m, "cell", c("x\r\n", "y", "z")), "1.3",
         "column 1 ('s1'): its value of column-metadata field 'cell' contains a TAB or newline"),
    list(function(m) set_cdesc(m, "cell", factor(c("x", "y", "z\tw"))), "1.3",
         "column 3 ('s3'): its value of column-metadata field 'cell' contains a TAB or newline"),
    list(function(m) { r <- attr(m, "rdesc"); names(r)[2] <- "a\tb"; attr(m, "rdesc") <- r; m },
         "1.3", "row-metadata field 2 ('a\\tb'): its name contains a TAB or newline"),
    list(function(m) { r <- attr(m, "cdesc"); names(r)[1] <- "#c"; attr(m, "cdesc") <- r; m },
         "1.3", "column-metadata field 1 ('#c'): its name begins with '#', which marks a comment line"),
    list(function(m) { r <- attr(m, "cdesc"); names(r)[1] <- NA; attr(m, "cdesc") <- r; m },
         "1.3", "column-metadata field 1: its name is NA")
  )
  f <- withr_tempfile(".gct")
  for (case in cases) {
    m <- case[[1]](base())
    for (version in c("1.2", "1.3")) {
      writeLines("old content", f)
      if (version %in% case[[2]]) {
        expect_balanced(expect_error(write_gct(m, f, version), case[[3]], fixed = TRUE,
                                     class = "norvelIO_argument_error"))
        expect_identical(readLines(f), "old content")
      } else {
        expect_balanced(write_gct(m, f, version))
        expect_identical(readLines(f)[1], paste0("#", version))
      }
    }
  }
})

test_that("the wrapper checks its arguments in R terms", {
  m <- matrix(1:4, 2, dimnames = list(c("a", "b"), c("x", "y")))
  with_attr <- function(name, value) { attr(m, name) <- value; m }
  f <- withr_tempfile(".gct")
  cases <- list(
    list(quote(write_gct(as.data.frame(m), f)), "'x' must be a matrix"),
    list(quote(write_gct(1:4, f)), "'x' must be a matrix"),
    list(quote(write_gct(matrix("1", 1, 1, dimnames = list("a", "b")), f)),
         "'x' must be a numeric (double or integer) matrix, not of type 'character'"),
    list(quote(write_gct(matrix(TRUE, 1, 1, dimnames = list("a", "b")), f)),
         "not of type 'logical'"),
    list(quote(write_gct(unname(m), f)), "'x' has no row names: every row needs an id"),
    list(quote(write_gct(`rownames<-`(m, NULL), f)), "'x' has no row names"),
    list(quote(write_gct(`colnames<-`(m, NULL), f)), "'x' has no column names"),
    list(quote(write_gct(m, f, version = "1.4")), "'version' must be \"1.2\" or \"1.3\""),
    list(quote(write_gct(m, f, version = 1.3)), "'version' must be \"1.2\" or \"1.3\""),
    list(quote(write_gct(m, f, version = NA)), "'version' must be \"1.2\" or \"1.3\""),
    list(quote(write_gct(m, 5)), "'file' must be a single file name"),
    list(quote(write_gct(m, c(f, f))), "'file' must be a single file name"),
    list(quote(write_gct(with_attr("desc", "one"), f)),
         "the attribute 'desc' of 'x' must be a character vector of one description per row (2), not character of length 1"),
    list(quote(write_gct(with_attr("desc", 1:2), f)), "not integer of length 2"),
    list(quote(write_gct(with_attr("rdesc", list(a = 1:2)), f, "1.3")),
         "the attribute 'rdesc' of 'x' must be a data frame with one row per row (2)"),
    list(quote(write_gct(with_attr("cdesc", data.frame(a = 1:3)), f, "1.3")),
         "the attribute 'cdesc' of 'x' must be a data frame with one row per column (2), not 3"),
    list(quote(write_gct(with_attr("rdesc", data.frame(a = 1:2, row.names = c("b", "a"))), f,
                         "1.3")),
         "the row names of 'rdesc' are not the row ids of 'x', in order (row 1: 'b' in 'rdesc', 'a' in 'x')"),
    list(quote(write_gct(with_attr("cdesc", local({
      d <- data.frame(a = 1:2); d$l <- list(1, 2); d
    })), f, "1.3")), "field 2 ('l') of 'cdesc' must be a vector, not list")
  )
  for (case in cases) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, label = deparse(case[[1]]))
  }
  expect_false(file.exists(f))
})

test_that("metadata row names are only compared when they are the data frame's own", {
  m <- matrix(1:4, 2, dimnames = list(c("a", "a"), c("x", "y")))
  attr(m, "rdesc") <- data.frame(v = c("p", "q"), row.names = c("a", "a.1"))  # ids repeat
  attr(m, "cdesc") <- data.frame(w = c(1.5, 2))                                # automatic
  expect_identical(gct_text(m, "1.3"), c(
    "#1.3", "2\t2\t1\t1", "id\tv\tx\ty", "w\tna\t1.5\t2", "a\tp\t1\t3", "a\tq\t2\t4"))
  # Other classes are written as as.character() gives them.
  attr(m, "cdesc") <- data.frame(when = as.Date(c("2024-01-31", NA)))
  expect_identical(gct_text(m, "1.3")[4], "when\tna\t2024-01-31\tNA")
})

test_that("a name ending in .gz writes gzip", {
  set.seed(4)
  m <- random_gct_matrix(50, 6)
  plain <- withr_tempfile(".gct")
  write_gct(m, plain)
  for (ext in c(".gct.gz", ".GZ")) {
    f <- withr_tempfile(ext)
    expect_balanced(write_gct(m, f))
    expect_identical(readBin(f, "raw", 2), as.raw(c(0x1f, 0x8b)))
    expect_identical(gz_lines(f), readLines(plain))
  }
  attr(m, "cdesc") <- data.frame(c = ids("c", 6))
  f <- withr_tempfile(".gz")
  write_gct(m, f, "1.3")
  expect_identical(gz_lines(f)[4], paste(c("c", ids("c", 6)), collapse = "\t"))
})

test_that("write and close errors are reported with the file's name", {
  skip_if_not(file.exists("/dev/full"))
  m <- matrix(1, 1, 1, dimnames = list("g", "s"))
  big <- random_gct_matrix(20000, 10)  # beyond the first block
  msg <- "Error writing GCT file '%s': No space left on device"
  expect_balanced(expect_error(write_gct(m, "/dev/full"), sprintf(msg, "/dev/full"),
                               fixed = TRUE))
  expect_balanced(expect_error(write_gct(big, "/dev/full", "1.3"), sprintf(msg, "/dev/full"),
                               fixed = TRUE))
  # gzip: a small file fails when it is closed, a large one while it is written.
  full <- file.path(withr_tempfile(), "full.gz")
  dir.create(dirname(full))
  skip_if_not(file.symlink("/dev/full", full))
  expect_balanced(expect_error(write_gct(m, full), sprintf(msg, full), fixed = TRUE))
  expect_balanced(expect_error(write_gct(big, full), sprintf(msg, full), fixed = TRUE))

  for (bad in c(file.path(tempfile(), "missing", "x.gct"), file.path(tempfile(), "x.gct.gz"))) {
    expect_balanced(expect_error(write_gct(m, bad),
                                 sprintf("cannot create file '%s': No such file or directory", bad),
                                 fixed = TRUE))
  }
})

test_that("the result is the file name, invisibly; ~ is expanded", {
  m <- matrix(1, 1, 1, dimnames = list("g", "s"))
  f <- withr_tempfile(".gct")
  expect_invisible(r <- write_gct(m, f))
  expect_identical(r, f)
  home <- Sys.getenv("HOME")
  on.exit(Sys.setenv(HOME = home))
  Sys.setenv(HOME = tempdir())
  name <- basename(tempfile("tilde", fileext = ".gct"))
  write_gct(m, file.path("~", name))
  expect_identical(readLines(file.path(tempdir(), name))[4], "g\tg\t1")
  unlink(file.path(tempdir(), name))
})

test_that("the routine refuses what the wrapper would not pass, and is registered", {
  f <- withr_tempfile(".gct")
  m <- matrix(1, 1, 1, dimnames = list("g", "s"))
  call <- function(...) .Call(norvelIO:::c_write_gct, ...)
  cases <- list(
    list(list("a", f, "1.2", NULL, NULL, NULL), "'x' must be a double or integer matrix"),
    list(list(1, f, "1.2", NULL, NULL, NULL), "'x' must be a matrix"),
    list(list(m, f, "2", NULL, NULL, NULL), "'version' must be \"1.2\" or \"1.3\""),
    list(list(unname(m), f, "1.2", NULL, NULL, NULL), "'x' must have row names"),
    list(list(m, f, "1.2", c("a", "b"), NULL, NULL),
         "'desc' must be a character vector of one description per row"),
    list(list(m, f, "1.3", NULL, 1, NULL), "the row metadata must be a list of vectors"),
    list(list(m, f, "1.3", NULL, list(1), NULL),
         "the row metadata must be a list with a name for every field"),
    list(list(m, f, "1.3", NULL, NULL, list(a = list(1))),
         "column-metadata field 1 must be a character, integer or double vector"),
    list(list(m, f, "1.3", NULL, NULL, list(a = 1:2)),
         "column-metadata field 1 has 2 values for 1 columns")
  )
  for (case in cases) {
    expect_balanced(expect_error(do.call(call, case[[1]]), case[[2]], fixed = TRUE))
  }
  expect_false(file.exists(f))
  expect_null(call(m, f, "1.2", NULL, NULL, NULL))
  routines <- getDLLRegisteredRoutines("norvelIO")$.Call
  expect_identical(routines$c_write_gct$numParameters, 6L)
  expect_identical(names(routines)[1:5], c("c_read_gct", "c_read_gmt", "c_write_gmt",
                                           "c_read_chip", "c_read_varnex_exprs"))
})

test_that("a long write stops at an interrupt and leaves the old file, nothing else", {
  kernel_counters()
  set.seed(5)
  m <- random_gct_matrix(60000, 100)
  for (ext in c(".gct", ".gct.gz")) {
    dir <- withr_tempdir()
    f <- file.path(dir, paste0("old", ext))
    writeLines("old content", f)
    # setTimeLimit is checked where R checks for a user interrupt.
    expect_balanced(message <- tryCatch({
      setTimeLimit(elapsed = 0.1, transient = TRUE)
      write_gct(m, f)
      "finished"
    }, error = conditionMessage, finally = setTimeLimit(elapsed = Inf)))
    expect_identical(message, "reached elapsed time limit", label = ext)
    expect_identical(readLines(f), "old content")
    expect_identical(files_in(dir), basename(f))
  }
})

test_that("the file is replaced whole or not at all, compressed as its name asks", {
  m <- matrix(c(1.5, NA, -0.25, 1e-300), 2, dimnames = list(c("g1", "g2"), c("s1", "s2")))
  set.seed(6)
  big <- random_gct_matrix(60000, 100)
  interrupted <- function(p) {
    on.exit(setTimeLimit(elapsed = Inf))
    setTimeLimit(elapsed = 0.05, transient = TRUE)
    write_gct(big, p)
  }
  for (ext in writer_extensions()) {
    expect_replaces_whole(function(p) write_gct(m, p), interrupted,
                          function(p) read_gct(p), m, paste0(".gct", ext))
  }
})
