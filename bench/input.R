# Reading a GCT from a connection against reading it by name: the bench's
# expression GCT (20,000 x 1,000, about 180 MB), read by name; through a
# file() connection not yet open (read by the file's name); through one the
# caller opened in binary mode (read by the file's name from where it
# stands); through a pipe not yet open (its command run by the reader and
# its output read as it comes); and as a raw vector, in turns that
# alternate the forms.  Not part of bench/run.sh; run with norvelIO
# installed:
#
#   Rscript bench/input.R [DIR] [--turns N]
#
# DIR (default: a temporary folder) keeps expr.gct between runs.

args <- commandArgs(trailingOnly = TRUE)
turns <- if ("--turns" %in% args) as.integer(args[match("--turns", args) + 1L]) else 5L
positional <- args[!startsWith(args, "--") & !seq_along(args) %in% (match("--turns", args) + 1L)]
dir <- if (length(positional)) positional[1] else tempfile("norvelio-input-")
dir.create(dir, showWarnings = FALSE, recursive = TRUE)

here <- dirname(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE)))
source(file.path(here, "generate.R"))
sizes <- bench_sizes()
path <- file.path(dir, "expr.gct")
if (!file.exists(path)) write_gct_file(path, sizes$gct_rows, sizes$gct_cols, 302)  # as generate.R makes expr.gct
cat(sprintf("%s: %.1f MB\n", path, file.size(path) / 1e6))

suppressPackageStartupMessages(library(norvelIO))
forms <- list(
  "by name" = function() read_gct(path),
  "file() connection" = function() read_gct(file(path)),
  "file() opened by the caller" = function() {
    con <- file(path, "rb")
    on.exit(close(con))
    read_gct(con)
  },
  "pipe(\"cat file\")" = function() read_gct(pipe(paste("cat", shQuote(path)))),
  "raw vector (read included)" = function() read_gct(readBin(path, "raw", file.size(path))))
expected <- read_gct(path)
for (f in names(forms)) stopifnot(identical(forms[[f]](), expected))
rm(expected)

seconds <- matrix(NA_real_, turns, length(forms), dimnames = list(NULL, names(forms)))
for (turn in seq_len(turns)) {
  for (f in names(forms)) {
    invisible(gc())
    seconds[turn, f] <- system.time(forms[[f]]())[["elapsed"]]
  }
}
medians <- apply(seconds, 2, median)
print(data.frame(form = names(medians), median_s = round(medians, 3),
                 ratio = round(medians / medians[["by name"]], 2)), row.names = FALSE)
