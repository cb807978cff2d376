test_that("categorical files: levels in the order of the names line, labels by name or number", {
  cases <- list(
    list("4 2 1\n# ALL AML\nAML ALL AML ALL\n", factor(c("AML", "ALL", "AML", "ALL"), levels = c("ALL", "AML"))),
    list("3 2 1\r\n#MUT WT\r\nWT WT MUT", factor(c("WT", "WT", "MUT"), levels = c("MUT", "WT"))),
    list("5 3 1\n# x y z\n2 0 1 1 0 \n\n", factor(c("z", "x", "y", "y", "x"), levels = c("x", "y", "z"))),
    list("2 3 1\n#\ta\tb\tc\t\n0\t0\t\t\n", factor(c("a", "a"), levels = c("a", "b", "c"))))
  for (case in cases) expect_identical(read_cls(write_bytes(case[[1]])), case[[2]], label = case[[1]])
})

test_that("continuous files: a matrix of profiles by samples, exact values, non-numbers warned as NA", {
  f <- write_bytes("#numeric\n#HER2\n0.6672640000000001 -1e-300 Inf\n#ER\nNA 2.5x 3\n")
  m <- expect_norvelio_warning(read_cls(f),
                               "1 value is not a number and read as NA (first: line 5, '2.5x')")
  expect_identical(m, matrix(c(0.6672640000000001, NA, -1e-300, NA, Inf, 3), 2,
                             dimnames = list(c("HER2", "ER"), NULL)))
})

test_that("every disagreement between the lines is an error naming the file and the line", {
  cases <- list(
    c("3 2 1\n# A B\nA B\n", "line 3: 2 labels, while line 1 declares 3 samples"),
    c("2 2 1\n# A B\nA C\n",
      "line 3: label 'C' of sample 2 is neither a class name of line 2 nor a class number from 0 to 1"),
    c("2 3 1\n# A B\nA B\n", "line 2: 2 class names, while line 1 declares 3 classes"),
    c("#numeric\n#a\n1 2\n#b\n1 2 3\n", "line 5: profile 'b' has 3 values, while the first profile has 2"))
  for (case in cases) {
    f <- write_bytes(case[[1]])
    expect_error(read_cls(f), sprintf("CLS file '%s', %s", f, case[[2]]), fixed = TRUE)
  }
})

test_that("the real CLS files read as they mean, and the broken ones fail naming the line", {
  dir <- file.path(gsea_realdata, "cls")
  skip_if_not(dir.exists(dir), "no real files here")
  read <- function(name) read_cls(file.path(dir, name))
  expect_identical(table(read("emap_ES_NT.cls")),
                   table(factor(rep(c("ES12", "NT12", "ES24", "NT24", "ES48", "NT48"), each = 3),
                                levels = c("ES12", "NT12", "ES24", "NT24", "ES48", "NT48"))))
  aml <- read("gpserver_all_aml_train.cls")
  expect_identical(levels(aml), c("ALL", "AML"))
  expect_identical(as.vector(table(aml)), c(27L, 11L))
  expect_identical(read("gpserver_test2class.cls"), aml)
  # Numbers count the names line from 0, not the order labels first appear in.
  pam50 <- read("gpserver_proteome-unimodal-pam50.cls")
  labels <- scan(file.path(dir, "gpserver_proteome-unimodal-pam50.cls"), skip = 2, quiet = TRUE)
  expect_identical(as.integer(pam50) - 1L, as.integer(labels))
  expect_identical(levels(pam50), c("Basal", "Her2", "LumA", "LumB", "Normal"))
  expect_identical(levels(read("gsea2jl_sarcopenia_binary.cls")), c("Normal", "Sarcopenia"))
  expect_identical(as.vector(table(read("gseapy_Leukemia.cls"))), c(24L, 24L))
  expect_identical(as.vector(table(read("gseapy_P53.cls"))), c(33L, 17L))
  ccle <- read("gsea2jl_CCLE_mRNA_20Q2_no_haem_phen.cls")
  expect_identical(dim(ccle), c(1L, 899L))
  expect_identical(rownames(ccle), "HER2")
  values <- scan(file.path(dir, "gsea2jl_CCLE_mRNA_20Q2_no_haem_phen.cls"), skip = 2, quiet = TRUE)
  expect_identical(ccle[1, ], values)

  broken <- c(gpserver_broken_badfirstline.cls = "line 1: the first line must hold",
              gpserver_broken_tooFewDataPoints.cls = "line 3: 34 labels, while line 1 declares 35 samples",
              gpserver_broken_tooManyDataPoints.cls = "line 3: 36 labels, while line 1 declares 35 samples")
  for (name in names(broken)) {
    f <- file.path(dir, name)
    expect_error(read_cls(f), sprintf("CLS file '%s', %s", f, broken[[name]]), fixed = TRUE)
  }
  for (f in list.files(dir, full.names = TRUE)) expect_same_in_every_wrapping(read_cls, f)
})

test_that("write_cls writes what read_cls gives back", {
  f <- withr_tempfile(".cls")
  x <- factor(c("treated", "control", "treated"), levels = c("treated", "control", "unused"))
  for (labels in c("names", "numbers")) {
    write_cls(x, f, labels = labels)
    expect_identical(read_cls(f), x, label = labels)
  }
  expect_identical(readLines(f), c("3 3 1", "# treated control unused", "0 1 0"))
  m <- rbind(`HER2 score` = c(0.1 + 0.2, -0, 5e-324, NA), ER = c(-Inf, 1e300, NaN, 1 / 3))
  write_cls(m, f)
  expect_identical(read_cls(f), `colnames<-`(m, NULL))
})

test_that("write_cls refuses what cannot be read back, and leaves the target as it was", {
  f <- withr_tempfile(".cls")
  writeLines("old", f)
  expect_error(write_cls(factor(c("a", NA)), f), "sample 2 has no class", fixed = TRUE)
  expect_error(write_cls(factor(c("a b", "c")), f), "class 1 ('a b') cannot be written", fixed = TRUE)
  expect_error(write_cls(matrix(1, dimnames = list(" x", NULL)), f), "profile 1 (' x') cannot be written",
               fixed = TRUE)
  expect_error(write_cls(1:3, f), "'x' must be a factor", fixed = TRUE)
  expect_identical(readLines(f), "old")
  expect_error(write_cls(factor("a"), file.path(tempfile(), "x.cls")), "No such file or directory",
               class = "norvelIO_write_error")
  expect_identical(list.files(dirname(f), pattern = paste0("^\\.", basename(f))), character())
})
