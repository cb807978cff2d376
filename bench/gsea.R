# The GSEA side files against data.table, side by side in one process:
# probe collapse by median and by max of a 54,000-probe x 1,000-sample
# matrix (against data.table's grouped median and max of the same rows),
# the collapse of the real Leukemia matrix through the real CHIP that names
# several genes for many probes, under both rules for them (against
# data.table's grouped max of the same probe-gene pairs, and the all-genes
# rule against the first-gene rule), and reading a ranked list of 60,000
# genes (against fread and order()).  Not part of bench/run.sh:
#
#   Rscript bench/gsea.R [--turns N] [--probes N] [--samples N] [--rnk-only]
#                        [--leukemia-only]
#
# The real files are looked for in $NORVELIO_REALDATA (default
# ../shared/realdata); the Leukemia case is skipped, said so, without them.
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
leukemia_only <- "--leukemia-only" %in% args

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

# The Leukemia matrix (12,564 probes x 48 samples) through the v7.0 CHIP,
# whose 46,694 rows name 4,708 probes again.  data.table groups the same
# probe-gene pairs as the rule, given to it ready (its time has no CHIP
# lookup in it); the collapse's time has, from the read CHIP on.
leukemia <- function() {
  realdata <- Sys.getenv("NORVELIO_REALDATA", file.path("..", "shared", "realdata"))
  gct <- file.path(realdata, "gct", "Leukemia_hgu95av2.gct")
  chip_file <- file.path(realdata, "chip", "Human_AFFY_HG_U95_MSigDB_7_0_final.chip")
  if (!file.exists(gct) || !file.exists(chip_file)) {
    cat("Leukemia collapse skipped: no", gct, "or", chip_file, "\n")
    return(invisible())
  }
  x <- read_gct(gct)
  chip <- read_chip(chip_file)
  # The probe-gene pairs of a rule, in R: the first part of a probe's first
  # row, or every part of every row, each gene once; "---" and empty parts
  # name none.
  pairs <- function(multi) {
    fields <- chip[, "GeneSymbol"]
    rows_of <- split(seq_along(fields), chip[, "ProbeSetID"])
    genes <- lapply(rownames(x), function(p) {
      rows <- rows_of[[p]]
      parts <- if (multi == "first") trimws(sub("///.*", "", fields[rows[1L]]))
               else trimws(unlist(strsplit(fields[rows], "///", fixed = TRUE)))
      unique(parts[!is.na(parts) & !parts %in% c("", "---")])
    })
    dt <- as.data.table(x[rep(seq_len(nrow(x)), lengths(genes)), , drop = FALSE])
    dt[, gene := unlist(genes)]
    dt
  }
  turns_here <- max(turns, 15)
  med <- list()
  for (multi in c("first", "all")) {
    dt <- pairs(multi)
    ours <- function() suppressWarnings(collapse_probes(x, chip, "max", multi))
    peer <- function() dt[, lapply(.SD, max), by = gene]
    a <- ours()
    b <- peer()
    stopifnot(identical(rownames(a), b$gene),
              isTRUE(all.equal(unname(a[, ]), unname(as.matrix(b[, -1])), check.attributes = FALSE)))
    t <- replicate(turns_here, c(ours = elapsed(ours), peer = elapsed(peer)))
    med[[multi]] <- apply(t, 1, median)
    cat(sprintf("Leukemia collapse by max, multi = \"%s\" (%d symbols): norvelIO %.4f s   data.table %.4f s   ratio %.2f (target <= 0.50)\n",
                multi, nrow(a), med[[multi]][["ours"]], med[[multi]][["peer"]],
                med[[multi]][["ours"]] / med[[multi]][["peer"]]))
  }
  # The two rules side by side, alternately.
  first <- function() suppressWarnings(collapse_probes(x, chip, "max", "first"))
  all <- function() suppressWarnings(collapse_probes(x, chip, "max", "all"))
  t <- replicate(turns_here, c(first = elapsed(first), all = elapsed(all)))
  m <- apply(t, 1, median)
  cat(sprintf("Leukemia collapse by max, all genes against the first: %.4f s against %.4f s   ratio %.2f (target <= 1.20)\n",
              m[["all"]], m[["first"]], m[["all"]] / m[["first"]]))
}
if (leukemia_only) {
  leukemia()
  quit(save = "no")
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
if (!rnk_only) leukemia()
