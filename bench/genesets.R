# Gene-set shapes against the roads users take without them, on the
# benchmark's GMT file (bench/generate.R), medians side by side.
#
#   Rscript bench/genesets.R [--quick] [--runs=N] [--data=DIR]
#
# --quick   the file a tenth of the size (3,300 sets instead of 33,000)
# --runs=N  runs of each candidate (default 5; GSEABase::getGmt runs at most
#           3 times, it takes seconds)
# --data=DIR where the generated file is kept between runs (default: a folder
#           under the temporary directory, shared with bench/run.R)
# --only=.. some of: named list, long data frame, GeneSetCollection
#
# The targets: read_gmt(as = "list") at most 1.1x the routine that
# read_gmt() called before the shapes (its gene-set list); as = "long" at
# most 0.3x of fread + strsplit + building the same data frame; as =
# "collection" at most 0.2x of GSEABase::getGmt().  Each pair's results are
# compared, and the table says whether they agree.

script_dir <- function() {
  f <- grep("^--file=", commandArgs(FALSE), value = TRUE)
  if (length(f)) dirname(normalizePath(sub("^--file=", "", f[1L]))) else "bench"
}
source(file.path(script_dir(), "generate.R"))

args <- commandArgs(trailingOnly = TRUE)
flag_value <- function(name, default = NULL) {
  hit <- grep(paste0("^--", name, "="), args, value = TRUE)
  if (length(hit)) sub(paste0("^--", name, "="), "", hit[1L]) else default
}
quick <- "--quick" %in% args
runs <- as.integer(flag_value("runs", "5"))
data_dir <- flag_value("data", file.path(dirname(tempdir()),
                                         paste0("norvelio-bench-", if (quick) "quick" else "full")))
dir.create(data_dir, recursive = TRUE, showWarnings = FALSE)
suppressPackageStartupMessages(library(norvelIO))

gmt <- bench_files(data_dir)$gmt
if (!file.exists(gmt)) {
  s <- bench_sizes(quick)
  write_gmt_file(gmt, s$sets, make_symbols(s$symbols), 201)
}

median_time <- function(f, n) {
  times <- vapply(seq_len(n), function(i) {
    gc(FALSE)
    system.time(f())[["elapsed"]]
  }, 0)
  median(times)
}

fread_long <- function(path) {
  lines <- data.table::fread(path, sep = "\n", header = FALSE, quote = "", strip.white = FALSE)[[1L]]
  parts <- strsplit(lines, "\t", fixed = TRUE)
  name <- vapply(parts, `[`, "", 1L)
  genes <- lapply(parts, `[`, -(1:2))
  data.frame(set = rep(name, lengths(genes)), gene = unlist(genes, use.names = FALSE))
}

pairs <- list(
  list(task = "named list", target = 1.1,
       ours = function() read_gmt(gmt, as = "list"),
       peer_label = "the gene-set list (today's read_gmt)",
       peer = function() .Call(norvelIO:::c_read_gmt, gmt),
       agree = function(a, b) identical(a, lapply(b, `[[`, "genes"))),
  list(task = "long data frame", target = 0.3,
       ours = function() read_gmt(gmt, as = "long"),
       peer_label = "fread + strsplit + data.frame",
       peer = function() fread_long(gmt),
       agree = function(a, b) identical(a, b)),
  list(task = "GeneSetCollection", target = 0.2,
       ours = function() read_gmt(gmt, as = "collection"),
       peer_label = "GSEABase::getGmt",
       peer = function() GSEABase::getGmt(gmt),
       agree = function(a, b) identical(names(a), names(b)) &&
         identical(GSEABase::geneIds(a), GSEABase::geneIds(b)))
)

cat(sprintf("# Gene-set shapes: %s (%s sets), %s; medians of %d runs\n\n", basename(gmt),
            format(length(readLines(gmt)), big.mark = ","), format(Sys.time(), "%Y-%m-%d %H:%M %Z"),
            runs))
cat("| shape | norvelIO (s) | peer | peer (s) | ratio | target | agree |\n")
cat("|---|---:|---|---:|---:|---:|---|\n")
only <- flag_value("only")
if (!is.null(only)) pairs <- Filter(function(p) p$task %in% strsplit(only, ",")[[1L]], pairs)
for (p in pairs) {
  needs <- if (p$task == "GeneSetCollection") "GSEABase" else if (p$task == "long data frame") "data.table" else NULL
  if (!is.null(needs) && !requireNamespace(needs, quietly = TRUE)) {
    cat(sprintf("| %s | | %s | absent | | %.1fx | |\n", p$task, p$peer_label, p$target))
    next
  }
  agree <- p$agree(suppressWarnings(p$ours()), suppressWarnings(p$peer()))
  ours <- median_time(p$ours, runs)
  peer <- median_time(function() suppressWarnings(p$peer()),
                      if (p$task == "GeneSetCollection") min(runs, 3L) else runs)
  cat(sprintf("| %s | %.3f | %s | %.3f | %.2fx | %.1fx | %s |\n", p$task, ours, p$peer_label, peer,
              ours / peer, p$target, if (agree) "yes" else "NO"))
}
