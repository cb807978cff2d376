# The public headers, the library's exported symbols and the registration
# table must agree.

header_functions <- function() {
  inc <- system.file("include", "norvelIO", package = "norvelIO")
  text <- unlist(lapply(list.files(inc, "\\.h$", full.names = TRUE), readLines))
  text <- paste(text[!grepl("^\\s*#", text)], collapse = "\n")
  text <- gsub("(?s)/\\*.*?\\*/", "", text, perl = TRUE)
  # Every declaration starts with NORVELIO_API; the name is the identifier
  # right before the opening parenthesis of the parameter list.
  decls <- regmatches(text, gregexpr("NORVELIO_API[^;]*;", text))[[1]]
  funcs <- decls[!grepl("extern", decls)]
  names <- sub(".*?\\b([A-Za-z_][A-Za-z0-9_]*)\\s*\\((.|\n)*", "\\1", funcs, perl = TRUE)
  vars <- sub(".*\\b([A-Za-z_][A-Za-z0-9_]*)\\s*;$", "\\1", decls[grepl("extern", decls)])
  list(functions = unique(names), variables = vars)
}

exported_symbols <- function() {
  lib <- file.path(find.package("norvelIO"), "libs", "norvelIO.so")
  out <- system2("nm", c("-D", "--defined-only", shQuote(lib)), stdout = TRUE)
  fields <- strsplit(trimws(out), "\\s+")
  data.frame(type = vapply(fields, `[`, "", 2), name = vapply(fields, `[`, "", 3))
}

test_that("every declared kernel function and variable is exported by its C name", {
  skip_if(Sys.which("nm") == "", "nm is not available")
  decl <- header_functions()
  syms <- exported_symbols()
  expect_gt(length(decl$functions), 40)
  expect_setequal(setdiff(decl$functions, syms$name[syms$type == "T"]), character())
  expect_setequal(decl$variables, c("qlx_allocCnt", "log_debugLevel"))
  expect_setequal(setdiff(decl$variables, syms$name[syms$type %in% c("B", "D")]), character())
})

test_that("nothing but the kernel, the routines and the init function is exported", {
  skip_if(Sys.which("nm") == "", "nm is not available")
  decl <- header_functions()
  syms <- exported_symbols()
  own <- syms$name[syms$type %in% c("T", "B", "D")]
  routines <- names(getDLLRegisteredRoutines("norvelIO")$.Call)
  expect_setequal(setdiff(own, c(decl$functions, decl$variables, routines, "R_init_norvelIO")),
                  character())
})
