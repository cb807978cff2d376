# Writes src/r_interface/routines.h, the declarations of the .Call routines
# and the table src/init.cpp registers, from the routines' definitions
# (extern "C" SEXP c_<name>(SEXP ...) in src/r_interface/*.cpp).  Run from
# the root of the repository after a routine was added, removed or given
# other arguments:
#
#   Rscript tools/routines.R
#
# With --check it writes nothing and fails, saying what differs, when the
# header is not the one the definitions give; the kernel tests run it so
# (tests/kernel/CMakeLists.txt).  tests/testthat/test-exports.R checks the
# R side: every .Call names a registered routine with its number of
# arguments.

check <- "--check" %in% commandArgs(trailingOnly = TRUE)
header <- "src/r_interface/routines.h"

# The published routines, registered first and in this order; the others
# follow by name.
published <- c("c_read_gct", "c_read_gmt", "c_write_gmt", "c_read_chip", "c_read_varnex_exprs")

definitions <- function(file) {
  text <- paste(readLines(file), collapse = "\n")
  text <- gsub("(?s)/\\*.*?\\*/", "", text, perl = TRUE)
  text <- gsub("//[^\n]*", "", text)
  defs <- regmatches(text, gregexpr('extern "C" SEXP c_[A-Za-z0-9_]+\\([^)]*\\)\\s*\\{', text))[[1]]
  defs <- gsub("\\s+", " ", sub("\\s*\\{$", "", sub('^extern "C" SEXP ', "", defs)))
  name <- sub("\\(.*", "", defs)
  params <- sub("^[^(]*\\((.*)\\)$", "\\1", defs)
  data.frame(name = name, params = params,
             arity = vapply(strsplit(params, ","), function(p) sum(nzchar(trimws(p))), 0L))
}

routines <- do.call(rbind, lapply(sort(list.files("src/r_interface", "\\.cpp$", full.names = TRUE)),
                                  definitions))
if (anyDuplicated(routines$name)) stop("routines defined twice: ", toString(routines$name[duplicated(routines$name)]))
missing <- setdiff(published, routines$name)
if (length(missing)) stop("published routines without a definition: ", toString(missing))
routines <- routines[order(match(routines$name, published), routines$name), ]

# A declaration is cut after a parameter where it would pass 100 columns,
# its next line aligned with the first parameter.
declaration <- function(name, params) {
  head <- sprintf("NORVELIO_ROUTINE SEXP %s(", name)
  lines <- head
  parts <- strsplit(params, ", ")[[1]]
  if (!length(parts)) return(paste0(head, ");"))
  for (i in seq_along(parts)) {
    part <- paste0(parts[i], if (i < length(parts)) "," else ");")
    last <- lines[length(lines)]
    if (nchar(last) + nchar(part) + 1 > 100 && i > 1) {
      lines[length(lines)] <- sub(" $", "", last)
      lines <- c(lines, paste0(strrep(" ", nchar(head)), part, " "))
    } else {
      lines[length(lines)] <- paste0(last, part, " ")
    }
  }
  sub(" $", "", lines)
}

text <- c(
  "// The .Call routines of the module: their declarations, and the table",
  "// src/init.cpp registers, NORVELIO_CALL_ROUTINES(X) calling",
  "// X(name, number of arguments) for each routine, the published ones first.",
  "// Written by tools/routines.R from the routines' definitions; do not edit.",
  "#ifndef NORVELIO_R_ROUTINES_H",
  "#define NORVELIO_R_ROUTINES_H",
  "",
  "#include <cpp11/R.hpp>",
  "",
  "#define NORVELIO_ROUTINE extern \"C\" __attribute__((visibility(\"default\")))",
  "",
  unlist(Map(declaration, routines$name, routines$params), use.names = FALSE),
  "",
  "#define NORVELIO_CALL_ROUTINES(X) \\",
  paste0(sprintf("  X(%s, %d)", routines$name, routines$arity),
         c(rep(" \\", nrow(routines) - 1), "")),
  "",
  "#endif")

if (check) {
  current <- if (file.exists(header)) readLines(header) else character()
  if (!identical(current, text)) {
    cat(header, "differs from the routines' definitions; run Rscript tools/routines.R\n")
    stale <- setdiff(current, text)
    fresh <- setdiff(text, current)
    if (length(stale)) cat(paste("-", stale), sep = "\n")
    if (length(fresh)) cat(paste("+", fresh), sep = "\n")
    quit(status = 1)
  }
  cat(header, "agrees with the", nrow(routines), "routines' definitions\n")
} else {
  writeLines(text, header)
  cat(nrow(routines), "routines\n")
}
