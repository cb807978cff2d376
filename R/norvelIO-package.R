#' norvelIO: exact and fast readers for gene-expression file formats
#'
#' Reads the tab-separated files of gene-expression analysis into R and
#' writes gene-set lists back.
#'
#' @section Readers and writer:
#' * [read_gmt()] reads a GMT gene-set list: a list of sets, each with its
#'   name, description and genes, or another shape of gene sets
#'   ([as_gene_sets()] converts between them).
#' * [write_gmt()] writes gene sets of any shape to a GMT file.
#' * [read_grp()], [write_grp()], [read_gmx()] and [write_gmx()] read and
#'   write GSEA's GRP (one set per file) and GMX (sets in columns) files.
#' * [read_gct()] reads a GCT expression matrix, from a file or from text.
#' * [read_chip()] reads a CHIP probe annotation file into a character
#'   matrix.
#' * [read_varnex_exprs()] reads an RNA-seq expression table into a data
#'   frame.
#' * [read_cls()] and [write_cls()] read and write CLS phenotype files
#'   (classes as a factor, numeric profiles as a matrix).
#' * [read_rnk()] and [write_rnk()] read and write RNK ranked gene lists.
#' * [collapse_probes()] collapses a probe-level matrix to gene symbols
#'   through a CHIP file.
#'
#' Every reader reports a malformed file with an R error that names the
#' problem (and the line, where there is one); nothing is left open or
#' allocated after an error or an interrupt.
#'
#' @section Errors and warnings:
#' Every failure is an R error whose message names the file and whose class
#' says what kind of failure it is, so that `tryCatch()` can tell them
#' apart:
#' * `norvelIO_input_error`: the file cannot be read (it does not exist, is
#'   a directory, cannot be opened, or its compressed data are cut short or
#'   corrupt);
#' * `norvelIO_format_error`: the file breaks the rules of its format;
#' * `norvelIO_argument_error`: an argument is not what the function takes
#'   (including rows or columns the file does not have);
#' * `norvelIO_write_error`: the file cannot be written;
#' * `norvelIO_memory_error`: the file needs more memory than there is;
#' * `norvelIO_package_error`: an optional package the function needs is
#'   not installed;
#' * `norvelIO_internal_error`: the native code met an exception it does not
#'   expect, a fault of norvelIO itself; the message says so and gives the
#'   exception's text.
#'
#' Each of these also has the classes `norvelIO_error`, `error` and
#' `condition`, and carries the file's name as its element `file` (`NULL`
#' for text in memory) and, for a fault of the file that lies on one line,
#' that line's number as its element `line` (an integer counted from 1, as
#' the message counts it; `NULL` when the failure is on no line, as for a
#' file that cannot be opened or an empty file):
#' `tryCatch(read_rnk(f), norvelIO_format_error = function(e) e$line)`. Warnings
#' have the class `norvelIO_warning`; a warning that comes many times in one
#' read is given once, with its count. A message that says what a function
#' did (the sets a size filter dropped) has the class `norvelIO_message`.
#' Nothing is printed on the console that `suppressWarnings()`,
#' `suppressMessages()` or `tryCatch()` cannot catch.
#'
#' Small example files of each format are shipped in the package's
#' `extdata` folder: `system.file("extdata", package = "norvelIO")`. The
#' vignette `vignette("getting-started", package = "norvelIO")` walks
#' through them.
#'
#' @section Native code:
#' The readers are built on a small kernel with C linkage (arrays, strings,
#' tokenizers, a line reader, messages, checked allocation). Another
#' package's native code reaches it with `LinkingTo: norvelIO` and
#' `Imports: norvelIO`, by including `norvelIO/norvelIO_api.h`, which finds
#' every kernel function through R's registration (`R_GetCCallable`) with
#' no link step; the package README shows the recipe.
#'
#' @examples
#' err <- tryCatch(read_gmt(file.path(tempdir(), "absent.gmt")), error = identity)
#' class(err)
#' conditionMessage(err)
#'
#' @useDynLib norvelIO, .registration = TRUE
"_PACKAGE"
