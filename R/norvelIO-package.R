#' norvelIO: readers for gene-expression file formats
#'
#' Reads GMT gene-set lists, GCT expression matrices, CHIP probe annotation
#' and RNA-seq expression tables into R, and writes GMT files.
#'
#' @keywords internal
#' @useDynLib norvelIO, .registration = TRUE
"_PACKAGE"
