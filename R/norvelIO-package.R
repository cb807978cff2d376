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
#'
#' Every reader reports a malformed file with an R error that names the
#' problem (and the line, where there is one); nothing is left open or
#' allocated after an error or an interrupt.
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
#' @useDynLib norvelIO, .registration = TRUE
"_PACKAGE"
