# Typing of GCT 1.3 / GCTX metadata fields: one field per case, the text
# values as a file holds them and the column they must become.

meta_cases <- list(
  list("whole numbers",            c("1", "-2", "0"),                  c(1L, -2L, 0L)),
  # A value is a number only when its text says no more than the number:
  # ids with leading zeros, a plus sign and bare points stay the text.
  list("leading zeros",            c("007", "10"),                     c("007", "10")),
  list("zero-padded ids",          c("0001", "0002"),                  c("0001", "0002")),
  list("leading zero, negative",   c("-01", "5"),                      c("-01", "5")),
  list("leading zero, decimal",    c("00.5", "1.5"),                   c("00.5", "1.5")),
  list("plus sign",                c("+3", "1"),                       c("+3", "1")),
  list("negative zero",            c("-0", "1"),                       c(-0, 1)),
  list("zero before a point",      c("0.5", "0"),                      c(0.5, 0)),
  list("missing spellings",        c("1", "NA", "na", ""),             c(1L, NA, NA, NA)),
  list("NA of R",                  c("4", NA),                         c(4L, NA)),
  list("decimals",                 c("1.5", "2"),                      c(1.5, 2)),
  list("point makes a double",     c("1.0", "2"),                      c(1, 2)),
  list("exponents",                c("1e3", "2E-2", "-1.5e+1"),        c(1000, 0.02, -15)),
  list("bare point forms",         c("1.", ".5", "-.25"),              c("1.", ".5", "-.25")),
  list("exponent after one digit", c("1e5", "2.5E-3", "7e+00"),        c(1e5, 2.5e-3, 7)),
  list("clone names",              c("2310009E13", "1"),               c("2310009E13", "1")),
  list("exponent after zero",      c("0e5", "1"),                      c("0e5", "1")),
  list("largest integer",          c("2147483647", "-2147483647"),     c(2147483647L, -2147483647L)),
  list("beyond integer range",     c("2147483648", "1"),               c(2147483648, 1)),
  list("integer NA's own value",   c("-2147483648", "1"),              c(-2147483648, 1)),
  list("infinities and NaN",       c("Inf", "-Inf", "NaN", "1"),       c(Inf, -Inf, NaN, 1)),
  list("text",                     c("a", "1"),                        c("a", "1")),
  list("text with missing",        c("a", "na", "", "NA", NA),         c("a", NA, NA, NA, NA)),
  list("Na is text",               c("Na", "1"),                       c("Na", "1")),
  list("hexadecimal is text",      c("0x10", "1"),                     c("0x10", "1")),
  list("leading blank is text",    c(" 1", "2"),                       c(" 1", "2")),
  list("trailing blank is text",   c("1 ", "2"),                       c("1 ", "2")),
  list("lone signs and points",    c("+", "-", ".", "1"),              c("+", "-", ".", "1")),
  list("exponent alone",           c("e5", "1"),                       c("e5", "1")),
  list("all missing stays text",   c("na", "", NA),                    rep(NA_character_, 3)),
  list("no values",                character(),                        character()),
  list("bytes not UTF-8",          c("10 \xb5M", "na"),                c("10 \xb5M", NA)),
  list("number after 64 texts",    c(rep("1", 70), "x"),               c(rep("1", 70), "x")),
  list("text after 64 numbers",    c(rep("a", 70), "1"),               c(rep("a", 70), "1"))
)

test_that("each metadata field is typed from all of its values", {
  for (case in meta_cases) {
    ids <- sprintf("r%d", seq_along(case[[2]]))
    got <- norvelIO:::gct_meta_frame(list(f = case[[2]]), ids)
    expect_identical(got$f, case[[3]], info = case[[1]])
  }
})

test_that("a metadata frame is the data frame data.frame() builds, names kept as written", {
  fields <- list(id = c("a1", "a2", "a3"), is_lm = c("1", "0", "na"),
                 id = c("x", "y", "z"), `a b` = c("1.5", "", "2"))
  got <- norvelIO:::gct_meta_frame(fields, c("1", "2", "3"))
  want <- data.frame(id = c("a1", "a2", "a3"), is_lm = c(1L, 0L, NA),
                     id = c("x", "y", "z"), `a b` = c(1.5, NA, 2),
                     row.names = c("1", "2", "3"), check.names = FALSE,
                     stringsAsFactors = FALSE)
  expect_identical(got, want)
  expect_identical(norvelIO:::gct_meta_frame(list(), c("a", "b")), data.frame(row.names = c("a", "b")))
  expect_identical(dim(norvelIO:::gct_meta_frame(list(), character())), c(0L, 0L))
})

test_that("repeated ids become unique row names as data frames make them", {
  got <- norvelIO:::gct_meta_frame(list(x = c("1", "2", "3")), c("a", "a", "b"))
  expect_identical(rownames(got), c("a", "a.1", "b"))
})

test_that("UTF-8 text keeps its encoding", {
  got <- norvelIO:::gct_meta_frame(list(x = c("\u00b5M", "na")), c("a", "b"))
  expect_identical(got$x, c("\u00b5M", NA))
  expect_identical(Encoding(got$x[1]), "UTF-8")
})

test_that("a field whose length differs from the ids is refused, naming it", {
  expect_error(norvelIO:::gct_meta_frame(list(ok = c("1", "2"), short = "1"), c("a", "b")),
               "metadata field 'short' has 1 values for 2 ids", fixed = TRUE)
})

# The spellings a field asked to be numbers may hold, each also as a matrix
# cell of the same row: the two must read alike.
number_spellings <- c("1", "-inf", "Inf", "NaN", "nan", "+5", " 2 ", "1e400", "0x10", "NA", "",
                      "1.5e3", "abc", "Na", " NA", "-0", "1.", ".5", "2.5", "Infinity", "+inf",
                      "2147483647", "2147483648", "-2147483648", "1e-400", "1,5", "#N/A")

# The GCT 1.3 text of one row-metadata field x beside one sample s1 that
# hold the same values.
spellings_gct <- function(values, file) {
  writeLines(c("#1.3", sprintf("%d\t1\t1\t0", length(values)), "id\tx\ts1",
               sprintf("r%d\t%s\t%s", seq_along(values), values, values)), file)
}

# The matrix read with x asked to be `type`, and the warnings of the read.
read_spellings <- function(read, file, type) {
  warnings <- list()
  m <- withCallingHandlers(read(file, meta_types = c(x = type)), warning = function(w) {
    warnings[[length(warnings) + 1L]] <<- w
    invokeRestart("muffleWarning")
  })
  list(cells = unname(unclass(m)[, 1]), meta = attr(m, "rdesc")$x, warnings = warnings)
}

# The count and the first value of a "... not ... read as NA" warning.
not_read <- function(w) {
  sub(".*: ([0-9]+) values? (is|are) not .* the first.*: '(.*)'$", "\\1 \\3", conditionMessage(w))
}

test_that("a field asked to be numbers reads each text as a matrix cell reads it", {
  f <- withr_tempfile(".gct")
  spellings_gct(number_spellings, f)
  d <- read_spellings(read_gct, f, "double")
  expect_identical(d$meta, d$cells)
  expect_identical(d$cells[1:3], c(1, -Inf, Inf))
  # One warning of the cells and one of the field, on the same values.
  expect_length(d$warnings, 2L)
  for (w in d$warnings) expect_s3_class(w, "norvelIO_warning")
  expect_identical(not_read(d$warnings[[2]]), not_read(d$warnings[[1]]))
  expect_identical(not_read(d$warnings[[2]]), "4 0x10")
  # Asked to be whole numbers: the cell's number when it is one within R's
  # integer range, NA counted in the warning otherwise.
  i <- read_spellings(read_gct, f, "integer")
  whole <- is.finite(d$cells) & d$cells == trunc(d$cells) & abs(d$cells) <= .Machine$integer.max
  want <- rep(NA_integer_, length(whole))
  want[whole] <- as.integer(d$cells[whole])
  expect_identical(i$meta, want)
  expect_identical(not_read(i$warnings[[2]]),
                   sprintf("%d -inf", sum((!is.na(d$cells) | is.nan(d$cells)) & !whole) + 4L))
  expect_s3_class(i$warnings[[2]], "norvelIO_warning")
})

test_that("a field asked to be text keeps every value, its missing spellings NA", {
  f <- withr_tempfile(".gct")
  spellings_gct(number_spellings, f)
  got <- read_spellings(read_gct, f, "character")
  expect_length(got$warnings, 1L)
  expect_identical(got$meta, ifelse(number_spellings %in% c("NA", ""), NA_character_, number_spellings))
})

test_that("'meta_types' that name no type are an argument error", {
  f <- withr_tempfile(".gct")
  spellings_gct("1", f)
  expect_error(read_gct(f, meta_types = c(x = "numeric")), "'meta_types' must be",
               class = "norvelIO_argument_error")
})

test_that("GCTX text fields asked for a type read as the same GCT's fields", {
  skip_if_not_installed("rhdf5")
  gct <- withr_tempfile(".gct")
  gctx <- withr_tempfile(".gctx")
  spellings_gct(number_spellings, gct)
  expect_warning(gct_to_gctx(gct, gctx), "not a number", class = "norvelIO_warning")
  for (type in c("double", "integer", "character")) {
    a <- read_spellings(read_gct, gct, type)
    b <- read_spellings(read_gctx, gctx, type)
    expect_identical(b$meta, a$meta, info = type)
    expect_identical(lapply(b$warnings, conditionMessage), lapply(a$warnings[-1], conditionMessage),
                     info = type)
  }
})
