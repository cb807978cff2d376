# Gene sets in the shapes downstream tools take, and the policies applied
# on the way: repeated set names, repeated genes, set sizes.
#
# Inside, a collection of gene sets travels as columns: list(name =
# character, description = character, genes = list of character vectors,
# file = character or NULL), one element per set in each.  Every reader
# turns what it read into columns, every shape comes from columns, and every
# shape can be turned back into them.

gs_duplicate_policies <- c("keep", "first", "merge", "error")

#' Convert gene sets from one shape to another
#'
#' Gene sets come in several shapes, each taken as it is by some tool:
#'
#' * `"sets"`: a list of sets, each a list of `name`, `description` and
#'   `genes`, named by the set names (what [read_gmt()] returns by default
#'   and [write_gmt()] has always taken);
#' * `"list"`: a named list of character vectors, one per set (fgsea's
#'   `pathways`, GSVA's gene-set list, limma's `ids2indices()`);
#' * `"long"`: a data frame with one row per gene of a set and the columns
#'   `set` and `gene` (`description` too when asked for), as
#'   clusterProfiler's `TERM2GENE` or decoupleR's network take it;
#' * `"collection"`: a GSEABase `GeneSetCollection` (needs the package
#'   GSEABase).
#'
#' `as_gene_sets()` takes any of them (a single GSEABase `GeneSet` too) and
#' returns the shape asked for, applying on the way the same policies the
#' readers apply.
#'
#' What each shape can hold: only `"sets"`, `"long"` (with `description =
#' TRUE`) and `"collection"` keep the descriptions; going through `"list"`
#' leaves them empty. `"long"` has no row for a set without genes, so such a
#' set is lost on the way through it, and rows of one set name are one set
#' wherever they stand. A `GeneSetCollection` holds each set name once and
#' each gene once per set (GSEABase's own rule): asked for one, repeated
#' genes are removed whatever `unique_genes` says (the warning says so), and
#' repeated set names must be resolved with `duplicates = "first"` or
#' `"merge"`. Sets read from several files know their file in the shapes
#' that can carry it: a component `file` of each set in `"sets"`, a column
#' `file` in `"long"`.
#'
#' @param x Gene sets in any of the shapes above.
#' @param as The shape to return: `"sets"`, `"list"`, `"long"` or
#'   `"collection"`.
#' @param duplicates What to do with sets whose name repeats the name of a
#'   set before them: `"keep"` them all (the default), keep only the
#'   `"first"` of each name, `"merge"` them into the first (its description,
#'   the genes of all of them, each once, in the order met), or stop with an
#'   `"error"`. Whatever the policy, one warning says how many there were and
#'   names the first.
#' @param unique_genes `FALSE` (the default) keeps a gene listed more than
#'   once in a set as often as it is listed; `TRUE` keeps its first listing
#'   only. Either way one warning says how many repeats there were and names
#'   the first.
#' @param min_size,max_size The smallest and largest number of genes a set
#'   may have to be kept; each gene counts once, and when `universe` is given
#'   only the genes in it count (as fgsea and GSVA count a set's overlap with
#'   the data). A message says how many sets were dropped. The genes of the
#'   sets kept are not changed.
#' @param universe `NULL`, or a character vector of the genes the sizes are
#'   counted on (the row names of an expression matrix, say).
#' @param description For `as = "long"`: `TRUE` adds the column
#'   `description`.
#' @return The gene sets in the shape asked for.
#' @seealso [read_gmt()], [read_gmx()] and [read_grp()] read gene sets in
#'   these shapes; [write_gmt()], [write_gmx()] and [write_grp()] write any
#'   of them.
#' @examples
#' sets <- read_gmt(system.file("extdata", "example.gmt", package = "norvelIO"))
#' pathways <- as_gene_sets(sets, as = "list")   # for fgsea or GSVA
#' str(pathways)
#' long <- as_gene_sets(pathways, as = "long")   # a (set, gene) table
#' head(long)
#' identical(as_gene_sets(long, as = "list"), pathways)
#'
#' # limma takes the list shape as it is.
#' if (requireNamespace("limma", quietly = TRUE)) {
#'   genes <- unique(unlist(pathways))
#'   limma::ids2indices(pathways, genes)
#' }
#' @export
as_gene_sets <- function(x, as = "sets", duplicates = "keep", unique_genes = FALSE,
                         min_size = 0, max_size = Inf, universe = NULL, description = FALSE) {
  opts <- gs_options(as, duplicates, unique_genes, min_size, max_size, universe, description)
  cols <- gs_columns(x, "x")
  gs_shape(gs_apply_policies(cols, opts, ""), opts)
}

# --- sources --------------------------------------------------------------

# "GMT file 'a'", or "GMT files 'a', 'b'": whom a warning is about.
gs_source <- function(kind, file) {
  shown <- if (length(file) > 3L) c(file[1:3], "...") else file
  sprintf("%s file%s '%s'", kind, if (length(file) > 1L) "s" else "",
          paste(shown, collapse = "', '"))
}

# --- messages -----------------------------------------------------------------

gs_about <- function(source, text) if (nzchar(source)) paste0(source, ": ", text) else text

# At most 40 characters of a name, for a message.
gs_shown <- function(x) if (nchar(x, "bytes") > 40L) paste0(substr(x, 1L, 37L), "...") else x

# --- columns ----------------------------------------------------------------

gs_new_columns <- function(name, description, genes, file = NULL) {
  list(name = name, description = description, genes = genes, file = file)
}

# Columns may come from a reader with two more members: repeats (how many
# genes of each set repeat one before them in the set) and, when genes is
# one character vector of every set's genes in turn (flat), sizes.  A policy
# that changes the sets first makes genes a list again and drops both.
gs_is_flat <- function(cols) !is.null(cols$sizes) && !is.list(cols$genes)

gs_unflatten <- function(cols) {
  if (gs_is_flat(cols)) {
    n <- length(cols$sizes)
    cols$genes <- unname(split(cols$genes, structure(rep.int(seq_len(n), cols$sizes),
                                                    levels = as.character(seq_len(n)),
                                                    class = "factor")))
  }
  cols$sizes <- NULL
  cols$repeats <- NULL
  cols
}

# The genes of set i.
gs_set_genes <- function(cols, i) {
  if (!gs_is_flat(cols)) return(cols$genes[[i]])
  cols$genes[sum(cols$sizes[seq_len(i - 1L)]) + seq_len(cols$sizes[i])]
}

# The columns of a gene-set list as c_read_gmt returns it: its names are the
# set names.
gs_columns_read <- function(x) {
  gs_new_columns(as.character(names(x)),
                 vapply(x, .subset2, "", 2L, USE.NAMES = FALSE),
                 lapply(unname(x), .subset2, 3L))
}

# The columns of x in any shape; what cannot be gene sets is refused in
# words naming arg.
gs_columns <- function(x, arg) {
  if (is.null(x)) return(gs_new_columns(character(), character(), list()))
  if (isS4(x)) return(gs_columns_collection(x, arg))
  if (is.data.frame(x)) return(gs_columns_long(x, arg))
  if (!is.list(x)) {
    stop_argument("'%s' must be gene sets (a list of sets, a named list of genes, a data frame of set and gene, or a GeneSetCollection); found a %s",
                 arg, class(x)[1L])
  }
  if (length(x) == 0L) return(gs_new_columns(character(), character(), list()))
  if (is.list(x[[1L]])) gs_columns_sets(x, arg) else gs_columns_list(x, arg)
}

gs_text <- function(v, i, what, arg) {
  if (!is.atomic(v) || length(v) != 1L) {
    stop_argument("'%s': set %d: its %s must be a single string", arg, i, what)
  }
  as.character(v)
}

gs_genes <- function(g, i, label, arg) {
  if (is.null(g)) return(character())
  if (is.factor(g)) g <- as.character(g)
  if (!is.character(g)) {
    stop_argument("'%s': set %d (%s): its genes must be a character vector; found a %s",
                 arg, i, label, class(g)[1L])
  }
  g
}

gs_columns_sets <- function(x, arg) {
  n <- length(x)
  ok <- vapply(x, function(s) is.list(s) && length(s) >= 3L, NA, USE.NAMES = FALSE)
  if (!all(ok)) {
    i <- which(!ok)[1L]
    stop_argument("'%s': set %d must be a list of name, description and genes", arg, i)
  }
  name <- character(n)
  description <- character(n)
  for (i in seq_len(n)) {
    name[i] <- gs_text(x[[i]][[1L]], i, "name", arg)
    description[i] <- gs_text(x[[i]][[2L]], i, "description", arg)
  }
  genes <- lapply(seq_len(n), function(i) gs_genes(x[[i]][[3L]], i, sprintf("'%s'", name[i]), arg))
  file <- NULL
  if (all(vapply(x, function(s) length(s) >= 4L && identical(names(s)[4L], "file"), NA))) {
    file <- vapply(x, function(s) as.character(s[[4L]])[1L], "", USE.NAMES = FALSE)
  }
  gs_new_columns(name, description, genes, file)
}

gs_columns_list <- function(x, arg) {
  name <- names(x)
  if (is.null(name) || anyNA(name)) {
    stop_argument("'%s': a list of gene vectors must be named by its sets", arg)
  }
  genes <- unname(x)
  plain <- vapply(genes, is.character, NA)
  if (!all(plain)) {
    genes[!plain] <- lapply(which(!plain), function(i) gs_genes(genes[[i]], i, sprintf("'%s'", name[i]), arg))
  }
  gs_new_columns(name, character(length(name)), genes)
}

gs_columns_long <- function(x, arg) {
  if (!all(c("set", "gene") %in% names(x))) {
    stop_argument("'%s': a data frame of gene sets needs the columns 'set' and 'gene'", arg)
  }
  set <- as.character(x$set)
  gene <- as.character(x$gene)
  if (anyNA(set)) stop_argument("'%s': row %d has no set (NA)", arg, which(is.na(set))[1L])
  name <- unique(set)
  group <- match(set, name)
  genes <- unname(split(gene, factor(group, levels = seq_along(name))))
  first <- match(seq_along(name), group)
  description <- if (is.null(x$description)) character(length(name))
                 else as.character(x$description)[first]
  file <- if (is.null(x$file)) NULL else as.character(x$file)[first]
  gs_new_columns(name, description, genes, file)
}

gs_columns_collection <- function(x, arg) {
  if (inherits(x, "GeneSet")) x <- list(x)
  else if (inherits(x, "GeneSetCollection")) x <- x@.Data
  else stop_argument("'%s' must be gene sets; found a %s", arg, class(x)[1L])
  gs_new_columns(vapply(x, function(s) s@setName, "", USE.NAMES = FALSE),
                 vapply(x, function(s) s@shortDescription, "", USE.NAMES = FALSE),
                 lapply(x, function(s) s@geneIds))
}

# Several readers' columns as one, each set knowing its file.
gs_bind <- function(parts, file) {
  gs_new_columns(unlist(lapply(parts, `[[`, "name"), use.names = FALSE) %||% character(),
                 unlist(lapply(parts, `[[`, "description"), use.names = FALSE) %||% character(),
                 unlist(lapply(parts, `[[`, "genes"), recursive = FALSE, use.names = FALSE) %||% list(),
                 rep.int(file, vapply(parts, function(p) length(p$name), 0L)))
}

`%||%` <- function(a, b) if (is.null(a)) b else a

# --- policies -----------------------------------------------------------------

# Applies the repeated-gene, repeated-name and size policies, saying what
# was found; source names the input in the words of its file.
gs_apply_policies <- function(cols, opts, source) {
  collection <- opts$as == "collection"
  repeats <- cols$repeats %||% .Call(c_gene_set_repeats, cols$genes)
  if (any(repeats > 0L)) {
    i <- which(repeats > 0L)[1L]
    g <- gs_set_genes(cols, i)
    first <- g[duplicated(g)][1L]
    drop <- opts$unique_genes || collection
    warn_norvelio("%s", gs_about(source, sprintf(
      "%d gene%s listed again in %s set (%d set%s; first: '%s' in set '%s'); %s",
      sum(repeats), if (sum(repeats) == 1L) " is" else "s are", "the same",
      sum(repeats > 0L), if (sum(repeats > 0L) == 1L) "" else "s",
      gs_shown(first), gs_shown(cols$name[i]),
      if (!drop) "kept (unique_genes = FALSE)"
      else if (opts$unique_genes) "the repeats removed (unique_genes = TRUE)"
      else "the repeats removed (a GeneSetCollection holds each gene once per set)")))
    if (drop) {
      cols <- gs_unflatten(cols)
      cols$genes[repeats > 0L] <- lapply(cols$genes[repeats > 0L], unique)
      repeats[] <- 0L
    }
  }

  again <- duplicated(cols$name)
  if (any(again)) {
    first <- cols$name[again][1L]
    what <- sprintf("%d set%s repeat%s the name of a set before %s (first: '%s')",
                    sum(again), if (sum(again) == 1L) "" else "s", if (sum(again) == 1L) "s" else "",
                    if (sum(again) == 1L) "it" else "them", gs_shown(first))
    if (opts$duplicates == "error") {
      stop_argument("%s", gs_about(source, paste0(what, "; set names must be unique (duplicates = \"error\")")))
    }
    if (opts$duplicates == "keep" && collection) {
      stop_argument("%s", gs_about(source, paste0(what, "; a GeneSetCollection holds each name once: ",
                                   "use duplicates = \"first\" or \"merge\"")))
    }
    warn_norvelio("%s", gs_about(source, paste0(what, switch(opts$duplicates,
      keep = "; all kept (duplicates = \"keep\")",
      first = "; only the first of each name kept (duplicates = \"first\")",
      merge = "; each merged into the first of its name (duplicates = \"merge\")"))))
    if (opts$duplicates != "keep") cols <- gs_unflatten(cols)
    if (opts$duplicates == "merge") {
      group <- match(cols$name, cols$name)
      merged <- unique(group[again])
      cols$genes[merged] <- lapply(merged, function(g) unique(unlist(cols$genes[group == g], use.names = FALSE)))
    }
    if (opts$duplicates != "keep") cols <- gs_subset(cols, !again)
  }

  if (opts$min_size > 0 || is.finite(opts$max_size) || !is.null(opts$universe)) {
    size <- gs_sizes(cols, opts$universe)
    keep <- size >= opts$min_size & size <= opts$max_size
    if (!all(keep)) {
      rule <- c(if (opts$min_size > 0) sprintf("fewer than %s", format(opts$min_size)),
                if (is.finite(opts$max_size)) sprintf("more than %s", format(opts$max_size)))
      inform_norvelio("%s", gs_about(source, sprintf(
        "%d of %d sets dropped: %s genes%s (min_size, max_size)",
        sum(!keep), length(keep), paste(rule, collapse = " or "),
        if (is.null(opts$universe)) "" else " in the universe")))
      cols <- gs_subset(gs_unflatten(cols), keep)
    }
  }
  cols
}

gs_subset <- function(cols, keep) {
  cols$name <- cols$name[keep]
  cols$description <- cols$description[keep]
  cols$genes <- cols$genes[keep]
  if (!is.null(cols$file)) cols$file <- cols$file[keep]
  cols
}

# Each set's number of distinct genes, in universe when it is given.
gs_sizes <- function(cols, universe) {
  n <- length(cols$name)
  flat <- gs_is_flat(cols)
  lens <- if (flat) cols$sizes else lengths(cols$genes)
  repeated <- (cols$repeats %||% .Call(c_gene_set_repeats, cols$genes)) > 0L
  if (is.null(universe)) {
    size <- lens
  } else {
    all <- if (flat) cols$genes else unlist(cols$genes, use.names = FALSE)
    size <- tabulate(rep.int(seq_len(n), lens)[all %in% universe], nbins = n)
  }
  for (i in which(repeated)) {
    g <- unique(gs_set_genes(cols, i))
    size[i] <- if (is.null(universe)) length(g) else sum(g %in% universe)
  }
  size
}

# --- shapes -----------------------------------------------------------------

gs_shape <- function(cols, opts) {
  if (opts$as != "long") cols <- gs_unflatten(cols)
  switch(opts$as,
    sets = .Call(c_gene_sets_build, cols$name, cols$description, cols$genes, cols$file),
    list = structure(cols$genes, names = cols$name),
    long = gs_long(cols, opts$description),
    collection = gs_collection(cols))
}

gs_long <- function(cols, description) {
  flat <- gs_is_flat(cols)
  sizes <- if (flat) cols$sizes else lengths(cols$genes)
  n <- sum(sizes)
  df <- list(set = rep.int(cols$name, sizes),
             gene = if (flat) cols$genes else as.character(unlist(cols$genes, use.names = FALSE)))
  if (description) df$description <- rep.int(cols$description, sizes)
  if (!is.null(cols$file)) df$file <- rep.int(cols$file, sizes)
  structure(df, class = "data.frame", row.names = .set_row_names(n))
}

# A GeneSetCollection made the quick way: one GeneSet is made and every set
# is a copy of it with its own name, identifier, description and genes,
# which skips the per-set work of GeneSet() (a fresh identifier, argument
# matching, a validity check) that makes reading through it slow.  The set
# name serves as the identifier, so that the same file gives the same
# collection every time.  The collection's own constructor checks it.
gs_collection <- function(cols) {
  if (length(cols$name) == 0L) return(GSEABase::GeneSetCollection(list()))
  template <- GSEABase::GeneSet(setIdentifier = "")
  sets <- .mapply(function(name, description, genes, file) {
    s <- template
    attr(s, "geneIds") <- genes
    attr(s, "setName") <- name
    attr(s, "setIdentifier") <- name
    attr(s, "shortDescription") <- description
    if (!is.null(file)) attr(s, "urls") <- file
    s
  }, list(cols$name, cols$description, cols$genes, cols$file %||% list(NULL)), NULL)
  GSEABase::GeneSetCollection(sets)
}

# Reads every file into columns (read_one(path, i) for the i-th file),
# binds them, applies the policies and returns the shape asked for; kind
# names the format in messages.
gs_read_columns <- function(kind, file, paths, read_one, opts) {
  parts <- lapply(seq_along(paths), function(i) read_one(paths[[i]], i))
  cols <- if (length(paths) == 1L) parts[[1L]] else gs_bind(parts, file)
  gs_shape(gs_apply_policies(cols, opts, gs_source(kind, names(paths))), opts)
}

# Gene sets for a writer that takes the list of sets: that list as it is
# (the writer checks it), any other shape converted, with empty
# descriptions where it has none.
gs_for_writing <- function(x, arg) {
  other <- is.data.frame(x) || isS4(x) ||
    (is.list(x) && length(x) > 0L && !is.list(x[[1L]]))
  if (!other) return(x)
  cols <- gs_columns(x, arg)
  .Call(c_gene_sets_build, cols$name, cols$description, cols$genes, NULL)
}
