# Writes inst/include/norvelIO/norvelIO_api.h (the kernel reached through
# R_GetCCallable) and src/r_interface/kernel_callables.h (the table src/init.cpp
# registers) from the declarations of the public headers.  Run from the root
# of the repository after a kernel function was added or changed:
#
#   Rscript tools/api-header.R
#
# tests/testthat/test-exports.R checks that the two files agree with the
# headers.

inc <- "inst/include/norvelIO"
families <- c("log", "alloc", "warnbuf", "array", "stringa", "sort", "strutil",
              "wordget", "textarray", "format", "split", "linestream")

declarations <- function(file) {
  text <- readLines(file)
  text <- paste(text[!grepl("^\\s*#", text)], collapse = "\n")
  text <- gsub("(?s)/\\*.*?\\*/", "", text, perl = TRUE)
  decls <- regmatches(text, gregexpr("NORVELIO_API[^;]*;", text))[[1]]
  decls <- gsub("\\s+", " ", decls)
  decls[!grepl("\\bextern\\b", decls)]
}

parse_declaration <- function(d) {
  noreturn <- grepl("NORVELIO_NORETURN", d)
  printf <- regmatches(d, regexpr("NORVELIO_PRINTF\\([0-9]+, [0-9]+\\)", d))
  d <- sub(" ?NORVELIO_PRINTF\\([^)]*\\)", "", d)
  d <- sub("^NORVELIO_API (NORVELIO_NORETURN )?", "", d)
  d <- sub(";$", "", d)
  open <- regexpr("(", d, fixed = TRUE)
  head <- substr(d, 1, open - 1)
  params <- substr(d, open + 1, nchar(d) - 1)
  name <- sub(".*?([A-Za-z_][A-Za-z0-9_]*)$", "\\1", head, perl = TRUE)
  ret <- trimws(substr(head, 1, nchar(head) - nchar(name)))
  plist <- trimws(strsplit(params, ",")[[1]])
  variadic <- "..." %in% plist
  fixed <- setdiff(plist, c("...", "void"))
  pnames <- sub(".*?([A-Za-z_][A-Za-z0-9_]*)$", "\\1", fixed, perl = TRUE)
  ptypes <- trimws(substr(fixed, 1, nchar(fixed) - nchar(pnames)))
  types <- if (length(fixed)) ptypes else "void"
  if (variadic) types <- c(types, "...")
  list(name = name, ret = ret, params = params, pnames = pnames, types = types,
       variadic = variadic, noreturn = noreturn, printf = printf)
}

fns <- list()
for (f in families) {
  for (d in declarations(file.path(inc, paste0(f, ".h")))) {
    fns[[length(fns) + 1]] <- c(parse_declaration(d), family = f)
  }
}

# Pointer type: "Array *" and "(int, int)" give "Array *(*)(int, int)".
star <- function(ret) if (grepl("\\*$", ret)) ret else paste0(ret, " ")

api <- c(
  "/* norvelIO kernel through R's registration: the functions of the public",
  " * headers reached with R_GetCCallable, with no link step.",
  " *",
  " * A package that declares 'LinkingTo: norvelIO' and 'Imports: norvelIO'",
  " * (so that norvelIO is loaded before it calls the kernel) includes this",
  " * header and calls each kernel function F as norvelIO_F, with F's",
  " * arguments and result; the header's own documentation is in the family",
  " * headers it includes.  The first call of each function looks it up with",
  " * R_GetCCallable (an R error when norvelIO is not loaded) and keeps the",
  " * pointer for the rest of the process.",
  " *",
  " *   - the variadic functions (norvelIO_die, norvelIO_warn, norvelIO_usage,",
  " *     norvelIO_romsg, norvelIO_stringPrintf, norvelIO_stringAppendf,",
  " *     norvelIO_stringPrintBuf, norvelIO_logWrite, norvelIO_logWriteT) are",
  " *     macros that call the registered function with the caller's own",
  " *     arguments;",
  " *   - norvelIO_fn_F() returns the registered pointer itself, typed as F;",
  " *   - the two variables are reached through their addresses:",
  " *     *norvelIO_qlx_allocCnt() and *norvelIO_log_debugLevel().",
  " *",
  " * die called from such a package raises an R error at once (a longjmp",
  " * through the caller's frames): call it where nothing needs releasing, or",
  " * from C++ only where no destructor is pending.",
  " *",
  " * Written by tools/api-header.R from the family headers; do not edit.",
  " */",
  "#ifndef NORVELIO_NORVELIO_CCALLABLE_H",
  "#define NORVELIO_NORVELIO_CCALLABLE_H",
  "",
  "#include <R_ext/Rdynload.h>",
  "",
  "#include \"norvelIO.h\"",
  "",
  "#ifdef __cplusplus",
  "#define NORVELIO_CCALLABLE_NULL nullptr",
  "#else",
  "#define NORVELIO_CCALLABLE_NULL NULL",
  "#endif",
  "",
  "/* The registered pointer of name, converted through void (*)(void), which",
  " * compilers accept between any two function types. */",
  "#define NORVELIO_CCALLABLE_LOOKUP(type, name) \\",
  "  ((type)(void (*)(void))R_GetCCallable(\"norvelIO\", name))",
  "",
  "/* Marks the end of a call of die, whose pointer type g++ does not take as",
  " * never returning. */",
  "#if defined(__GNUC__) || defined(__clang__)",
  "#define NORVELIO_CCALLABLE_UNREACHABLE() __builtin_unreachable()",
  "#else",
  "#define NORVELIO_CCALLABLE_UNREACHABLE() ((void)0)",
  "#endif",
  "",
  "/* The addresses of the two variables. */",
  "typedef int *(*norvelIO_address_fn)(void);",
  "static inline int *norvelIO_qlx_allocCnt(void) {",
  "  static norvelIO_address_fn fn = NORVELIO_CCALLABLE_NULL;",
  "  if (fn == NORVELIO_CCALLABLE_NULL)",
  "    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_address_fn, \"qlx_allocCnt_address\");",
  "  return fn();",
  "}",
  "static inline int *norvelIO_log_debugLevel(void) {",
  "  static norvelIO_address_fn fn = NORVELIO_CCALLABLE_NULL;",
  "  if (fn == NORVELIO_CCALLABLE_NULL)",
  "    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_address_fn, \"log_debugLevel_address\");",
  "  return fn();",
  "}"
)

family <- ""
for (fn in fns) {
  if (fn$family != family) {
    family <- fn$family
    api <- c(api, "", sprintf("/* --- norvelIO/%s.h %s */", family,
                              strrep("-", 58 - nchar(family))))
  }
  attrs <- c(if (fn$noreturn) "noreturn",
             if (length(fn$printf)) sub("NORVELIO_PRINTF\\((.*)\\)", "format(printf, \\1)", fn$printf))
  attr <- if (length(attrs)) {
    c("#if defined(__GNUC__) || defined(__clang__)",
      sprintf("  __attribute__((%s))", paste(attrs, collapse = ", ")),
      "#endif")
  }
  typedef <- sprintf("typedef %s(*norvelIO_%s_fn)(%s)", star(fn$ret), fn$name,
                     paste(fn$types, collapse = ", "))
  api <- c(api, if (length(attr)) c(typedef, attr, "  ;") else paste0(typedef, ";"),
    sprintf("static inline norvelIO_%s_fn norvelIO_fn_%s(void) {", fn$name, fn$name),
    sprintf("  static norvelIO_%s_fn fn = NORVELIO_CCALLABLE_NULL;", fn$name),
    "  if (fn == NORVELIO_CCALLABLE_NULL)",
    sprintf("    fn = NORVELIO_CCALLABLE_LOOKUP(norvelIO_%s_fn, \"%s\");", fn$name, fn$name),
    "  return fn;",
    "}")
  if (fn$variadic) {
    api <- c(api, if (fn$noreturn) {
      sprintf("#define norvelIO_%s(...) \\\n  (norvelIO_fn_%s()(__VA_ARGS__), NORVELIO_CCALLABLE_UNREACHABLE())",
              fn$name, fn$name)
    } else {
      sprintf("#define norvelIO_%s(...) (norvelIO_fn_%s()(__VA_ARGS__))", fn$name, fn$name)
    })
  } else {
    call <- sprintf("norvelIO_fn_%s()(%s)", fn$name, paste(fn$pnames, collapse = ", "))
    api <- c(api,
      sprintf("static inline %snorvelIO_%s(%s) {", star(fn$ret), fn$name, fn$params),
      if (fn$ret == "void") sprintf("  %s;", call) else sprintf("  return %s;", call),
      "}")
  }
}
api <- c(api, "",
  "#ifdef NORVELIO_CCALLABLE_CHECK_TYPES",
  "/* Compiled by the kernel tests only: each pointer type above is the type",
  " * of the function the family header declares. */",
  "static inline void norvelIO_ccallable_check_types(void) {",
  unlist(lapply(fns, function(fn) sprintf("  norvelIO_%s_fn %s_fn = &%s;\n  (void)%s_fn;",
                                          fn$name, fn$name, fn$name, fn$name))),
  "}",
  "#endif",
  "", "#endif")
writeLines(api, file.path(inc, "norvelIO_api.h"))

table <- c(
  "// The kernel functions src/init.cpp registers for R_GetCCallable, one line",
  "// each: NORVELIO_KERNEL_CALLABLE(name).",
  "// Written by tools/api-header.R from the public headers; do not edit.",
  sprintf("NORVELIO_KERNEL_CALLABLE(%s)", vapply(fns, `[[`, "", "name")))
writeLines(table, "src/r_interface/kernel_callables.h")
cat(length(fns), "functions\n")
