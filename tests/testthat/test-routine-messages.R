# The five published routines, called directly with .Call, end each fault
# with their published message, exactly: one row per (routine, bad input).
# The package's R functions may say more (the reason, the file's line);
# the routines may not.

test_that("every published message of the five routines is given exactly", {
  missing_dir <- file.path(tempdir(), "no-such-folder", "out.gmt")
  missing_file <- file.path(tempdir(), "no-such-input.txt")
  f <- withr_tempfile()
  gs <- list(name = "S", description = "d", genes = "g")
  cases <- list(
    list("c_read_gct", list(NULL, "x", NA), "'keep.desc' must be TRUE or FALSE"),
    list("c_read_gct", list(NULL, NULL, FALSE), "Either 'filename' or 'pchr' must be non-NULL"),
    list("c_read_gct", list("a.gct", "x", FALSE), "Only one of 'filename' and 'pchr' can be not NULL"),
    list("c_read_gct", list(NULL, "#1.2\n1\n", FALSE),
         "The second line of GCT does not have two elements separated by tab"),
    list("c_read_gct", list(NULL, "#1.2\n1\t2\nName\tDescription\ts1\ng\td\t1\n", FALSE),
         "Sample number differs from the specification in the 2nd line (2), and sample names in the 3rd line (1)"),
    list("c_read_gct", list(NULL, "#1.2\n2\t1\nName\tDescription\ts1\ng\td\t1\n", FALSE),
         paste("GCT format error: feature number differs from the record in the 2nd line (2) and rest of",
               "the file (1). Check file consistency.")),
    list("c_read_gct", list(missing_file, NULL, FALSE),
         sprintf("ls_createFromFile\t'%s': No such file or directory\n", missing_file)),
    list("c_read_gmt", list(missing_file),
         sprintf("ls_createFromFile\t'%s': No such file or directory\n", missing_file)),
    list("c_write_gmt", list(list(gs), missing_dir),
         sprintf("File '%s' cannot be created for writing.\n", missing_dir)),
    list("c_write_gmt", list(list(gs, list("S", "d")), f),
         "Invalid GMT format: each GMT-list item must have at least 3 elements: name, description and genes\n"),
    list("c_read_chip", list(write_bytes("")), "CHIP file must contain at least 3 columns\n"),
    list("c_read_chip", list(write_bytes("Probe Set ID\tGene Symbol\n")),
         "CHIP file must contain at least 3 columns\n"),
    list("c_read_chip", list(write_bytes("id\tsymbol\ttitle\np1\tA\tt\np2\tB\n")),
         "Line 3 has 2 columns, while the first line has 3. Exist"),
    list("c_read_chip", list(missing_file),
         sprintf("ls_createFromFile\t'%s': No such file or directory\n", missing_file)),
    list("c_read_varnex_exprs", list(write_bytes("h1\th2\th3\th4\th5\th6\th7\nx\t1\t2\n")),
         "Input file must contain no less than 7 columns"),
    list("c_read_varnex_exprs", list(missing_file),
         sprintf("ls_createFromFile\t'%s': No such file or directory\n", missing_file))
  )
  for (case in cases) {
    routine <- get(case[[1]], asNamespace("norvelIO"))
    reset_kernel_warnings()
    capture.output(
      expect_balanced(message <- tryCatch(do.call(.Call, c(list(routine), case[[2]])), error = conditionMessage)),
      type = "message")
    expect_identical(message, case[[3]], label = paste(case[[1]], "given", deparse(case[[2]])[1]))
  }
  reset_kernel_warnings()
})

test_that("a GMT file that cannot be created is said with nothing printed, and write_gmt() gives the reason", {
  missing_dir <- file.path(tempdir(), "no-such-folder", "out.gmt")
  gs <- list(list(name = "S", description = "d", genes = "g"))
  printed <- capture.output(try(.Call(norvelIO:::c_write_gmt, gs, missing_dir), silent = TRUE),
                            type = "message")
  expect_identical(printed, character())
  expect_error(write_gmt(gs, missing_dir),
               sprintf("cannot create file '%s': No such file or directory", missing_dir),
               fixed = TRUE, class = "norvelIO_write_error")
  # The routine keeps its words called directly after a quiet call, and the
  # other way round.
  expect_error(.Call(norvelIO:::c_write_gmt, gs, missing_dir),
               sprintf("^File '%s' cannot be created for writing\\.\n$", missing_dir))
})
