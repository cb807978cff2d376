#' Read and write CLS phenotype files
#'
#' A CLS file gives each sample of an expression matrix its phenotype:
#' classes (categorical) or numeric profiles (continuous). [read_cls()]
#' reads either kind; [write_cls()] writes a factor as a categorical file
#' and a numeric matrix (or vector) as a continuous one.
#'
#' A categorical file has three lines, their fields separated by spaces or
#' TABs: the numbers of samples and classes and `1` (`48 2 1`); `#` and the
#' class names (`# ALL AML`, `#ALL AML` alike); one label per sample. The
#' result is a factor whose levels are the class names in the order of the
#' names line, since that order says which class is compared against which
#' (the first level is the first class). The labels are all class names,
#' or all numbers counting the classes of the names line from 0 (`0` is the
#' first name, whatever order the labels come in); the first label says
#' which. The counts are checked against the lines.
#'
#' A continuous file begins with the line `#numeric`; then each profile is a
#' line `#` and its name followed by a line of its values, one per sample.
#' The result is a numeric matrix with one row per profile, named by the
#' profiles, and one column per sample. Every profile must have as many
#' values as the first. A value is a number only when the whole field is
#' one; `NA` is missing, and any other text reads as `NA` (never as 0),
#' counted in one warning (class `norvelIO_warning`).
#'
#' Blank lines are passed over. A file whose lines disagree (counts that do
#' not match the names or labels, a label that names no class, a profile of
#' the wrong length, a missing line) is an error that names the file and
#' the line. The file may be compressed (gzip, bzip2, xz or zstd, known by
#' its content), may begin with a UTF-8 byte-order mark and may end its
#' lines with LF, CR LF or CR alone; `"-"` reads the standard input.
#'
#' Writing keeps the order of the levels (empty levels included) and writes
#' the labels as class names (`labels = "names"`) or as class numbers from 0
#' (`"numbers"`), separated by spaces; continuous values are written as the
#' shortest decimal text that reads back to the same double (`NA` as `NA`).
#' Class names must not be empty or hold spaces, TABs or line ends; profile
#' names must not be empty, hold TABs or line ends, or have spaces around
#' them; a missing label cannot be written. The file is written beside its
#' place and renamed into it only once complete.
#'
#' @param file The file: its path (`~` is expanded and `"-"` reads the
#'   standard input), a URL, a connection, a raw vector or text in memory
#'   (see [reading-inputs]); for the writer, the path of the file to write
#'   (`"-"` writes the standard output).
#' @param progress Show a progress bar on long reads in interactive
#'   sessions.
#' @return `read_cls()`: a factor with one element per sample
#'   (categorical), or a double matrix of profiles by samples (continuous).
#'   `write_cls()`: `file`, invisibly.
#' @examples
#' f <- system.file("extdata", "example.cls", package = "norvelIO")
#' phenotype <- read_cls(f)
#' table(phenotype)
#'
#' out <- tempfile(fileext = ".cls")
#' write_cls(phenotype, out)
#' readLines(out)
#'
#' her2 <- rbind(HER2 = c(0.5, -1.25, 3))
#' write_cls(her2, out)
#' read_cls(out)
#' @export
read_cls <- function(file, progress = default_progress()) {
  path <- input_source(file)
  with_progress(progress, call_routine(.Call(c_read_cls, path), input_name(path), named = TRUE))
}
