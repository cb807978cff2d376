# One checker per kind of argument, shared by every function that takes
# that kind, so that the same fault reads the same everywhere.  Each
# returns the argument as the native code takes it, or signals a
# norvelIO_argument_error (a file that cannot be read or written signals
# the input or write error of its own).  The native routines then rely on
# what was checked here.

# A file name: a single string, with `~` expanded.
check_path <- function(x, arg = deparse(substitute(x))) {
  if (!is.character(x) || length(x) != 1L || is.na(x)) {
    stop_argument("'%s' must be a single file name (a character string)", arg)
  }
  path.expand(x)
}

# A file to read: "-" (standard input) is passed on; anything else must be a
# readable file, or the error says why in R's own words.
check_input <- function(x, arg = deparse(substitute(x))) {
  path <- check_path(x, arg)
  if (identical(path, "-")) return(path)
  why <- if (!file.exists(path)) "No such file or directory"
         else if (dir.exists(path)) "Is a directory"
         else if (file.access(path, 4L) != 0L) "Permission denied"
  if (!is.null(why)) stop_input("cannot open file '%s': %s", path, why, file = path)
  path
}

# A file to create or replace: not a directory, in a directory that exists;
# "-" (the standard output) is passed on.
# A file that is also an input of the same call (the same file by another
# name, through a link or a relative path included) is refused: replacing
# it would take the input away while it is read.
check_output <- function(x, arg = deparse(substitute(x)), inputs = character()) {
  path <- check_path(x, arg)
  if (identical(path, "-")) return(path)
  why <- if (dir.exists(path)) "Is a directory"
         else if (!dir.exists(dirname(path))) "No such file or directory"
  if (!is.null(why)) stop_write("cannot create file '%s': %s", path, why, file = path)
  same <- inputs[file.exists(inputs) & normalizePath(inputs, mustWork = FALSE) ==
                   normalizePath(path, mustWork = FALSE)]
  if (length(same) > 0L) {
    stop_argument("'%s' is the file '%s' read by the same call: write to another file",
                  arg, same[1L])
  }
  path
}

check_flag <- function(x, arg = deparse(substitute(x))) {
  if (!is.logical(x) || length(x) != 1L || is.na(x)) {
    stop_argument("'%s' must be TRUE or FALSE", arg)
  }
  x
}

# One of a few texts; the whole vector of choices (a function's default)
# stands for the first.
check_choice <- function(x, choices, arg = deparse(substitute(x))) {
  if (identical(x, choices)) return(choices[1L])
  if (!is.character(x) || length(x) != 1L || is.na(x) || !x %in% choices) {
    stop_argument("'%s' must be %s", arg, choice_list(choices))
  }
  x
}

choice_list <- function(choices) {
  quoted <- paste0("\"", choices, "\"")
  if (length(quoted) == 1L) return(quoted)
  paste(paste(quoted[-length(quoted)], collapse = ", "), "or", quoted[length(quoted)])
}

# The shapes a collection of gene sets is given in: a list of (name,
# description, genes) sets, a named list of gene vectors, a long data frame
# of (set, gene) pairs, or a GeneSetCollection.
gene_set_shapes <- c("sets", "list", "long", "collection")

check_shape <- function(x, arg = "as") check_choice(x, gene_set_shapes, arg)

# A number of rows per block (or any count that must be at least 1).
check_chunk_rows <- function(x, arg = deparse(substitute(x))) {
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || x < 1 || x != trunc(x) ||
      x > .Machine$integer.max) {
    stop_argument("'%s' must be a whole number from 1 to %d", arg, .Machine$integer.max)
  }
  as.integer(x)
}

# Text in memory: a character vector without NA, as one string of lines.
check_text <- function(x, arg = deparse(substitute(x))) {
  if (!is.character(x) || anyNA(x)) {
    stop_argument("'%s' must be a character vector without NA", arg)
  }
  paste(x, collapse = "\n")
}

# Rows or columns to read: NULL for all, ids (a character vector; a factor
# gives its labels) or positions (whole numbers >= 1, as integers).  Whether
# they are in the file is known only once it is read: selection_missing()
# says it then.
check_selection <- function(x, arg = deparse(substitute(x))) {
  if (is.null(x)) return(NULL)
  if (is.factor(x)) x <- as.character(x)
  if (is.character(x) && !anyNA(x)) return(x)
  if (is.numeric(x) && !anyNA(x) && all(x >= 1) && all(x == trunc(x)) &&
      all(x <= .Machine$integer.max)) {
    return(as.integer(x))
  }
  stop_argument("'%s' must be ids (a character vector) or positions (whole numbers >= 1)", arg)
}

# The error for ids or positions of `arg` that the file does not have:
# `missing` holds them (ids or positions), `noun` is "row" or "column",
# `count` the number the file has.  The native reader words the same
# fault the same way.
selection_missing <- function(missing, arg, noun, count) {
  missing <- unique(missing)
  n <- length(missing)
  shown <- missing[seq_len(min(5L, n))]
  more <- if (n > length(shown)) ", ..." else ""
  if (is.character(missing)) {
    stop_argument("%d %s id%s in '%s' %s not in the file: %s%s", n, noun,
                  if (n == 1L) "" else "s", arg, if (n == 1L) "is" else "are",
                  paste0("'", shown, "'", collapse = ", "), more)
  }
  stop_argument("%d %s position%s in '%s' %s out of range: %s%s (the file has %d %s%s)",
                n, noun, if (n == 1L) "" else "s", arg, if (n == 1L) "is" else "are",
                paste(shown, collapse = ", "), more, count, noun, if (count == 1L) "" else "s")
}

check_function <- function(x, arg = deparse(substitute(x))) {
  if (!is.function(x)) stop_argument("'%s' must be a function", arg)
  x
}

# The arguments of the gene-set readers and of as_gene_sets().

# A size bound of a set: a number, 0 or more (Inf included).
check_size <- function(x, arg) {
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || x < 0) {
    stop_argument("'%s' must be a single number, 0 or more", arg)
  }
  x
}

# The shape and policy arguments of every reader and of as_gene_sets(),
# checked once.
gs_options <- function(as, duplicates, unique_genes, min_size, max_size, universe, description) {
  opts <- list(as = check_shape(as),
               duplicates = check_choice(duplicates, gs_duplicate_policies, "duplicates"),
               unique_genes = check_flag(unique_genes, "unique_genes"),
               min_size = check_size(min_size, "min_size"),
               max_size = check_size(max_size, "max_size"),
               universe = universe,
               description = check_flag(description, "description"))
  if (opts$min_size > opts$max_size) {
    stop_argument("'min_size' must not be larger than 'max_size'")
  }
  if (!is.null(universe) && (!is.character(universe) || anyNA(universe))) {
    stop_argument("'universe' must be NULL or a character vector of genes without NA")
  }
  if (opts$as == "collection") need_package("GSEABase", 'as = "collection"', "r-bioc-gseabase")
  opts
}

# Files to read: one or more, each checked as every reader checks its file.
gs_inputs <- function(file) {
  if (is.character(file) && length(file) != 1L) {
    if (length(file) == 0L || anyNA(file)) {
      stop_argument("'file' must be file names (a character vector without NA)")
    }
    sources <- lapply(file, input_source)
  } else {
    sources <- list(input_source(file))
  }
  names(sources) <- vapply(sources, input_name, "")
  sources
}

# What the writers are given to write: texts a line of the file cannot
# hold are refused as arguments, naming the first.

# Texts that cannot stand in a line of a file, by their faults
# (text_faults()): the first that is missing or holds a separator or a
# line end is refused.
check_text_field <- function(x, what, faults) {
  k <- first_fault(faults, c("missing", "separator"))
  if (!is.na(k)) {
    stop_argument("%s %d (%s) cannot be written: %s", what, k,
                 if (is.na(x[[k]])) "NA" else sprintf("'%s'", x[[k]]),
                 if (is.na(x[[k]])) "it is missing" else "it holds a separator or a line end")
  }
  invisible()
}

# The first text of a file a writer makes in R (`kind`: "GRP", "GMX" or
# "RNK"), named `what` in the message: it must not begin with a byte-order
# mark, which readers take at the start of a file for the mark of its
# encoding (UTF-8's is dropped, UTF-16's turns the file into UTF-16 text).
check_file_start <- function(x, what, kind) {
  if (length(x) > 0L && identical(text_faults(kind, "start", x[[1L]]), "mark")) {
    stop_argument(paste("%s begins with a byte-order mark (the bytes EF BB BF, FF FE or FE FF),",
                        "which readers take for the mark of the file's encoding; it cannot begin a",
                        "%s file"), what, kind)
  }
  invisible()
}

# Genes a writer can put in a cell of its own: refused, naming the set and
# the gene, when NA, empty, or holding a TAB or line end (the faults of the
# format's gene field, returned for the caller's further refusals).
check_gene_cells <- function(genes, label, kind) {
  faults <- text_faults(kind, "gene", genes)
  bad <- first_fault(faults, "missing")
  if (!is.na(bad)) stop_argument("gene %d of %s is NA; a %s file cannot hold it", bad, label, kind)
  bad <- first_fault(faults, "empty")
  if (!is.na(bad)) stop_argument("gene %d of %s is empty; a %s file cannot hold it", bad, label, kind)
  bad <- first_fault(faults, "separator")
  if (!is.na(bad)) stop_argument("gene %d of %s contains a TAB or line end", bad, label)
  invisible(faults)
}

# Metadata rows are matched to the matrix by position.  When a data frame
# has row names of its own and the ids are unique (so that they could be row
# names), its row names must be the ids in order: anything else is a
# misalignment.
check_metadata_row_names <- function(df, ids, arg, side) {
  if (.row_names_info(df) <= 0L || anyDuplicated(ids)) return(invisible())
  differ <- which(rownames(df) != ids)
  if (length(differ) > 0L) {
    k <- differ[1L]
    stop_argument(sprintf(paste("the row names of '%s' are not the %s ids of 'x', in order",
                       "(%s %d: '%s' in '%s', '%s' in 'x')"),
                 arg, side, side, k, rownames(df)[k], arg, ids[k]))
  }
  invisible()
}

# The chunk of a GCTX dataset: rows and columns, at most the matrix's.
check_chunk <- function(chunk, nr, nc) {
  if (!is.numeric(chunk) || length(chunk) != 2L || anyNA(chunk) || any(chunk < 1) ||
      any(chunk != trunc(chunk))) {
    stop_argument("'chunk' must be two whole numbers >= 1: rows and columns per chunk")
  }
  # A chunk larger than the matrix only wastes space on disk.
  pmax(1, pmin(chunk, c(max(nr, 1), max(nc, 1))))
}

# The gzip level of a GCTX dataset.
check_level <- function(level) {
  if (!is.numeric(level) || length(level) != 1L || is.na(level) ||
      !level %in% 0:9) {
    stop_argument("'compression_level' must be a whole number from 0 (none) to 9")
  }
  as.integer(level)
}

# The row or column ids of a matrix to write, as UTF-8 text.
check_ids <- function(ids, n, dimension) {
  if (n == 0) return(character())
  if (is.null(ids) || length(ids) != n || anyNA(ids)) {
    stop_argument("'x' must have %s names (the %s ids), without NA", dimension, dimension)
  }
  ids <- as.character(ids)
  if (any(Encoding(ids) == "latin1")) ids <- enc2utf8(ids)
  ids
}

# The assay of a SummarizedExperiment: a name it has or a number within its
# count.
check_assay <- function(x, se, arg = "assay") {
  names <- SummarizedExperiment::assayNames(se)
  n <- length(SummarizedExperiment::assays(se))
  if (is.character(x) && length(x) == 1L && !is.na(x) && x %in% names) return(x)
  if (is.numeric(x) && length(x) == 1L && !is.na(x) && x == round(x) && x >= 1 && x <= n) {
    return(if (!is.null(names) && nzchar(names[x])) names[x] else as.integer(x))
  }
  stop_argument("'%s' must name an assay of 'x' or give its number (%s)", arg,
                if (n == 0L) "it has none" else if (is.null(names)) sprintf("1 to %d", n) else
                  paste0("\"", names, "\"", collapse = ", "))
}

# The columns of a CHIP table that hold the probe ids and the symbols: two
# names it has, or two column numbers; a table without column names gives
# them in its first two columns.
check_chip_columns <- function(x, chip, arg = "chip_columns") {
  n <- ncol(chip)
  if (is.numeric(x) && length(x) == 2L && !anyNA(x) && all(x == round(x) & x >= 1 & x <= n)) {
    return(as.integer(x))
  }
  if (!is.character(x) || length(x) != 2L || anyNA(x)) {
    stop_argument("'%s' must be two column names or two column numbers", arg)
  }
  present <- colnames(chip)
  if (is.null(present)) return(1:2)
  if (!all(x %in% present)) {
    stop_argument("'chip' has no column %s: name its probe-id and symbol columns with '%s'",
                  paste0("'", x[!x %in% present], "'", collapse = " or "), arg)
  }
  x
}
