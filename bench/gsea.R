# The GSEA side files against data.table, side by side in one process:
# probe collapse by median and by max of a 54,000-probe x 1,000-sample
# matrix (against data.table's grouped median and max of the same rows),
# and reading a ranked list of 60,000 genes (against fread and order()).
# Not part of bench/run.sh:
#
#   Rscript bench/gsea.R [--turns N] [--probes N] [--samples N] [--rnk-only]
#
# with norvelIO and data.table installed.  Each line gives the median
# elapsed seconds of N turns (default 5) of each candidate, taken in turn,
# and the ratio; the targets are a ratio of at most 0.5.  Both sides' results
# are checked to agree before anything is timed.  --rnk-only times the
# ranked list alone; the matrix is still drawn, so that the list is the
# same file either way.

suppressPackageStartupMessages({
  library(norvelIO)
  library(data.table)
})
args <- commandArgs(trailingOnly = TRUE)
opt <- function(name, default) {
  i <- match(name, args)
  if (is.na(i)) default else as.numeric(args[i + 1L])
}
turns <- opt("--turns", 5)
probes <- opt("--probes", 54000)
samples <- opt("--samples", 1000)
rnk_only <- "--rnk-only" %in% args

# The elapsed seconds of one call after a collection, as system.time()
# takes them, on a clock finer than its milliseconds: a read of 20 ms would
# otherwise be timed to 5 %.
elapsed <- function(f) {
  gc()
  start <- Sys.time()
  f()
  as.numeric(difftime(Sys.time(), start, units = "secs"))
}

# Medians of turns taken alternately, so that a busy spell of the machine
# falls on both.
side_by_side <- function(label, ours, peer) {
  t <- replicate(turns, c(ours = elapsed(ours), peer = elapsed(peer)))
  m <- apply(t, 1, median)
  cat(sprintf("%-32s norvelIO %8.4f s   data.table %8.4f s   ratio %.2f (target <= 0.50)\n",
              label, m[["ours"]], m[["peer"]], m[["ours"]] / m[["peer"]]))
  invisible(m)
}

set.seed(1)
ids <- sprintf("%d_at", seq_len(probes))
x <- matrix(rnorm(probes * samples), probes, samples, dimnames = list(ids, sprintf("s%d", seq_len(samples))))
# About 20,000 symbols for 54,000 probes, as on an expression array.
symbol <- sample(sprintf("GENE%05d", seq_len(round(probes / 2.7))), probes, replace = TRUE)
chip <- cbind(ProbeSetID = ids, GeneSymbol = symbol, GeneTitle = "")
if (!rnk_only) {
  dt <- as.data.table(x)
  dt[, symbol := symbol]
  for (mode in c("median", "max")) {
    peer <- if (mode == "median") function() dt[, lapply(.SD, median), by = symbol]
            else function() dt[, lapply(.SD, max), by = symbol]
    ours <- function() collapse_probes(x, chip, mode)
    a <- ours()
    b <- peer()
    stopifnot(identical(rownames(a), b$symbol),
              isTRUE(all.equal(unname(a[, ]), unname(as.matrix(b[, -1])), check.attributes = FALSE)))
    side_by_side(sprintf("collapse by %s, %d x %d", mode, probes, samples), ours, peer)
  }
}

genes <- 60000
f <- tempfile(fileext = ".rnk")
writeLines(c("Name\tScore", paste0(sprintf("GENE%05d", sample(genes)), "\t", format(rnorm(genes), digits = 15))), f)
peer_rnk <- function() {
  d <- fread(f)
  setNames(d[[2]], d[[1]])[order(d[[2]], decreasing = TRUE)]
}
ours_rnk <- function() read_rnk(f)
stopifnot(identical(names(ours_rnk()), names(peer_rnk())))
side_by_side(sprintf("RNK of %d genes", genes), ours_rnk, peer_rnk)
unlink(f)
