# The functions and variables the installed public headers declare.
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
