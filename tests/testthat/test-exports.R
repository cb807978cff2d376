# The public headers, the library's exported symbols, the registration
# table and the header that reaches the kernel through R_GetCCallable must
# agree (tests/testthat/test-linked-package.R checks that every function is
# registered).

exported_symbols <- function() {
  lib <- file.path(find.package("norvelIO"), "libs", "norvelIO.so")
  out <- system2("nm", c("-D", "--defined-only", shQuote(lib)), stdout = TRUE)
  fields <- strsplit(trimws(out), "\\s+")
  data.frame(type = vapply(fields, `[`, "", 2), name = vapply(fields, `[`, "", 3))
}

test_that("every declared kernel function and variable is exported by its C name", {
  skip_if_not(on_linux(), "nm -D lists the dynamic symbols of ELF libraries only")
  skip_if(Sys.which("nm") == "", "nm is not available")
  decl <- header_functions()
  syms <- exported_symbols()
  expect_gt(length(decl$functions), 40)
  expect_setequal(setdiff(decl$functions, syms$name[syms$type == "T"]), character())
  expect_setequal(decl$variables, c("qlx_allocCnt", "log_debugLevel"))
  expect_setequal(setdiff(decl$variables, syms$name[syms$type %in% c("B", "D")]), character())
})

test_that("nothing but the kernel, the routines and the init function is exported", {
  skip_if_not(on_linux(), "nm -D lists the dynamic symbols of ELF libraries only")
  skip_if(Sys.which("nm") == "", "nm is not available")
  decl <- header_functions()
  syms <- exported_symbols()
  own <- syms$name[syms$type %in% c("T", "B", "D")]
  routines <- names(getDLLRegisteredRoutines("norvelIO")$.Call)
  expect_setequal(setdiff(own, c(decl$functions, decl$variables, routines, "R_init_norvelIO")),
                  character())
})

test_that("norvelIO_api.h reaches every declared kernel function and nothing else", {
  decl <- header_functions()
  api <- readLines(system.file("include", "norvelIO", "norvelIO_api.h", package = "norvelIO"))
  lookups <- regmatches(api, regexpr("NORVELIO_CCALLABLE_LOOKUP\\(norvelIO_[A-Za-z0-9_]+_fn, \"[A-Za-z0-9_]+\"\\)", api))
  lookups <- lookups[!grepl("norvelIO_address_fn", lookups, fixed = TRUE)]
  looked_up <- sub('.*"(.*)"\\)$', "\\1", lookups)
  expect_setequal(looked_up, decl$functions)
  typed <- sub("^NORVELIO_CCALLABLE_LOOKUP\\(norvelIO_(.*)_fn,.*", "\\1", lookups)
  expect_identical(typed, looked_up)
  # The type check the kernel build compiles assigns every function to its
  # pointer type.
  check_block <- which(api == "#ifdef NORVELIO_CCALLABLE_CHECK_TYPES")
  expect_length(check_block, 1)
  checks <- api[check_block:length(api)]
  checked <- sub("^  norvelIO_([A-Za-z0-9_]+)_fn [A-Za-z0-9_]+ = &([A-Za-z0-9_]+);$", "\\1 \\2",
                 grep("^  norvelIO_[A-Za-z0-9_]+_fn [A-Za-z0-9_]+ = &", checks, value = TRUE))
  expect_setequal(checked, paste(decl$functions, decl$functions))
  # Each function is callable as norvelIO_<name>.
  api <- api[seq_len(check_block - 1)]
  api <- api[!grepl("^static inline norvelIO_[A-Za-z0-9_]+_fn norvelIO_fn_", api)]
  wrappers <- sub("^(static inline .*[ *]|#define )norvelIO_([A-Za-z0-9_]+)\\(.*", "\\2",
                  grep("^(static inline .*[ *]|#define )norvelIO_[A-Za-z0-9_]+\\(", api, value = TRUE))
  expect_setequal(setdiff(wrappers, c("qlx_allocCnt", "log_debugLevel")), decl$functions)
})

test_that("every .Call of the R code names a registered routine with its number of arguments", {
  ns <- asNamespace("norvelIO")
  sites <- list()
  walk <- function(e) {
    if (is.function(e)) {
      walk(formals(e))
      walk(body(e))
    } else if (is.call(e) || is.pairlist(e) || is.list(e)) {
      if (is.call(e) && identical(e[[1]], as.name(".Call")) && is.name(e[[2]])) {
        sites[[length(sites) + 1]] <<- list(routine = as.character(e[[2]]), arguments = length(e) - 2L)
      }
      for (i in seq_along(e)) if (!identical(e[[i]], quote(expr = ))) walk(e[[i]])
    }
  }
  for (name in ls(ns, all.names = TRUE)) walk(get(name, envir = ns))
  registered <- getDLLRegisteredRoutines("norvelIO")$.Call
  arity <- vapply(registered, `[[`, 0L, "numParameters")
  called <- vapply(sites, `[[`, "", "routine")
  expect_gt(length(sites), 20)
  expect_setequal(setdiff(called, names(arity)), character())
  expect_identical(vapply(sites, `[[`, 0L, "arguments"), unname(arity[called]))
  # A routine after the five published ones (which stand first) is there
  # for the R code.
  expect_setequal(setdiff(names(arity)[-(1:5)], called), character())
})
