# Matrices larger than memory: GCT to GCTX conversion, reading columns and
# rows from the GCTX, and per-gene statistics on the file with DelayedArray
# block processing on BiocParallel workers.  Not part of bench/run.sh; run
# on a quiet machine:
#
#   Rscript bench/gctx.R [DIR] [--rows N] [--cols N] [--turns N] [--block BYTES]
#
# with norvelIO (and rhdf5, HDF5Array, BiocParallel) installed.  Files go
# into DIR (default: a temporary folder), which needs about 5 GB for the
# default 20,000 x 10,000 matrix (GCT text, its GCTX and a GCTX four times
# as wide).  Each measurement whose memory matters runs in a process of its
# own, which reports its extra peak resident memory (VmHWM after the call
# minus VmRSS before it, as bench/peakmem.R does).

args <- commandArgs(trailingOnly = TRUE)
opt <- function(name, default) {
  i <- match(name, args)
  if (is.na(i)) default else as.numeric(args[i + 1L])
}
nr <- opt("--rows", 20000)
nc <- opt("--cols", 10000)
turns <- opt("--turns", 5)
# Bytes per block of the block processing.  Blocks up to 32 MB are
# recycled by the C library's allocator from one block to the next; larger
# ones are fresh memory from the system each time, whose pages are faulted
# in anew (on this machine that costs more than the block's arithmetic).
block_bytes <- opt("--block", 16e6)
flag_values <- which(args %in% c("--rows", "--cols", "--turns", "--block")) + 1L
positional <- args[!startsWith(args, "--") & !seq_along(args) %in% flag_values]
dir <- if (length(positional)) positional[1] else tempfile("norvelio-gctx-")
dir.create(dir, showWarnings = FALSE, recursive = TRUE)
gct <- file.path(dir, "expr.gct")
gctx <- file.path(dir, "expr.gctx")
gctx4 <- file.path(dir, "expr_4x.gctx")

rscript <- file.path(R.home("bin"), "Rscript")

# Runs `code` (text) in a fresh R process that loads norvelIO (and the
# packages in `load`, whose loading is not the measured work) and prints
# "RESULT <seconds> <extra peak bytes>".
measure <- function(code, load = character()) {
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c(
    "suppressMessages(library(norvelIO))",
    sprintf("invisible(loadNamespace('%s'))", load),
    "status <- function(f) { s <- readLines('/proc/self/status');",
    "  as.numeric(sub('^[^0-9]*([0-9]+).*$', '\\\\1', s[startsWith(s, paste0(f, ':'))])) * 1024 }",
    "invisible(gc(full = TRUE))",
    "reset <- tryCatch({ cat('5', file = '/proc/self/clear_refs'); TRUE }, error = function(e) FALSE)",
    "before <- status('VmRSS')",
    "t <- system.time({", code, "})[['elapsed']]",
    "cat(sprintf('RESULT %.3f %.0f\\n', t, if (reset) status('VmHWM') - before else NA))"
  ), script)
  out <- system2(rscript, script, stdout = TRUE)
  r <- strsplit(grep("^RESULT", out, value = TRUE), " ")[[1]]
  c(seconds = as.numeric(r[2]), peak = as.numeric(r[3]))
}

median_time <- function(f, n = turns) {
  median(vapply(seq_len(n), function(i) system.time(f())[["elapsed"]], 0))
}

# The GCT text, written a block of rows at a time (4 decimals).
if (!file.exists(gct)) {
  set.seed(20)
  con <- file(gct, "w")
  writeLines(c("#1.2", paste(nr, nc, sep = "\t"),
               paste(c("Name", "Description", sprintf("S%05d", seq_len(nc))), collapse = "\t")), con)
  for (s in seq(1, nr, by = 500)) {
    k <- min(500, nr - s + 1)
    v <- matrix(sprintf("%.4f", rnorm(k * nc)), k)
    ids <- sprintf("G%05d", s:(s + k - 1))
    writeLines(paste(ids, ids, apply(v, 1, paste, collapse = "\t"), sep = "\t"), con)
  }
  close(con)
}
matrix_bytes <- 8 * nr * nc
cat(sprintf("matrix %d x %d: %.0f MB as doubles; GCT %.0f MB\n", nr, nc,
            matrix_bytes / 2^20, file.size(gct) / 2^20))

# Medians of `turns` fresh processes (time and extra peak each).
measure_median <- function(code, load = character(), n = turns) {
  r <- vapply(seq_len(n), function(i) measure(code, load), c(seconds = 0, peak = 0))
  c(seconds = median(r["seconds", ]), peak = median(r["peak", ]), peak_max = max(r["peak", ]))
}

conv <- measure_median(sprintf("gct_to_gctx('%s', '%s')", gct, gctx), load = "rhdf5",
                       n = min(turns, 3))
cat(sprintf("gct_to_gctx: %.1f s, extra peak %.0f MB = %.2f %% of the matrix (largest %.2f %%; target < 5 %%)\n",
            conv[["seconds"]], conv[["peak"]] / 2^20, 100 * conv[["peak"]] / matrix_bytes,
            100 * conv[["peak_max"]] / matrix_bytes))

whole_gct <- measure_median(sprintf("m <- read_gct('%s')", gct), n = min(turns, 3))
cat(sprintf("read_gct, whole: %.2f s, extra peak %.0f MB\n", whole_gct[["seconds"]],
            whole_gct[["peak"]] / 2^20))

suppressMessages(library(norvelIO))
set.seed(21)
# The first call loads rhdf5; that is not the reading.
invisible(read_gctx(gctx, cols = 1, meta = FALSE))
cols <- sprintf("S%05d", sort(sample(nc, 100)))
rows <- sprintf("G%05d", sort(sample(nr, 100)))
t_cols <- median_time(function() read_gctx(gctx, cols = cols, meta = FALSE))
t_rows <- median_time(function() read_gctx(gctx, rows = rows, meta = FALSE))
cat(sprintf("read_gctx, 100 named columns: %.3f s = %.4f x the whole GCT read (target <= 0.02)\n",
            t_cols, t_cols / whole_gct[["seconds"]]))
cat(sprintf("read_gctx, 100 named rows: %.3f s = %.4f x the whole GCT read\n",
            t_rows, t_rows / whole_gct[["seconds"]]))
# What each selection reads from the file (bytes through read(), from
# /proc/self/io): the columns' chunks, or every chunk for the rows.
bytes_read <- function(f) {
  io <- function() {
    l <- readLines("/proc/self/io")
    as.numeric(sub("^rchar: ", "", l[startsWith(l, "rchar:")]))
  }
  if (!file.exists("/proc/self/io")) return(NA)
  before <- io()
  f()
  io() - before
}
cat(sprintf("bytes read: 100 columns %.1f MB, 100 rows %.1f MB, of a %.0f MB file\n",
            bytes_read(function() read_gctx(gctx, cols = cols, meta = FALSE)) / 2^20,
            bytes_read(function() read_gctx(gctx, rows = rows, meta = FALSE)) / 2^20,
            file.size(gctx) / 2^20))

# The same columns from a file four times as wide, built block by block
# from generated values (never whole in memory).
if (!file.exists(gctx4)) {
  reader <- function(callback) {
    set.seed(22)
    for (s in seq(1, nr, by = 200)) {
      k <- min(200, nr - s + 1)
      b <- matrix(rnorm(k * 4 * nc), k, 4 * nc,
                  dimnames = list(sprintf("G%05d", s:(s + k - 1)), sprintf("S%05d", seq_len(4 * nc))))
      callback(b)
    }
  }
  norvelIO:::gctx_from_blocks(reader, gctx4, 200, NULL, "double", 0L, nrow_hint = nr)
}
t_cols4 <- median_time(function() read_gctx(gctx4, cols = cols, meta = FALSE))
cat(sprintf("read_gctx, the same 100 columns from a file 4 x as large: %.3f s = %.2f x (target <= 1.5)\n",
            t_cols4, t_cols4 / t_cols))

# Per-gene mean and standard deviation over the file, on 1 and 2 workers;
# each worker reports its own peak resident memory (its VmHWM, the largest
# over the blocks it ran).  The blocks are sets of whole columns, the
# direction the file stores together: each block's row sums are added up,
# and the file is read once.  Each worker count runs `turns` (at most 3)
# times in fresh processes; the median time is given.
stats_code <- function(workers) sprintf('
  suppressMessages({ library(norvelIO); loadNamespace("HDF5Array"); loadNamespace("BiocParallel") })
  x <- read_gctx("%s", lazy = TRUE)
  invisible(suppressMessages(DelayedArray::setAutoBlockSize(%.0f)))
  bp <- if (%d == 1) BiocParallel::SerialParam() else BiocParallel::MulticoreParam(%d)
  status <- function(f) { s <- readLines("/proc/self/status")
    as.numeric(sub("^[^0-9]*([0-9]+).*$", "\\\\1", s[startsWith(s, paste0(f, ":"))])) * 1024 }
  # Starting the workers (forking them) is timed apart from the work.
  t_start <- system.time(BiocParallel::bpstart(bp))[["elapsed"]]
  start <- status("VmRSS")
  t <- system.time({
    res <- DelayedArray::blockApply(x, function(b) {
      cpu <- proc.time()
      list(sum = rowSums(b), sq = rowSums(b * b), hwm = status("VmHWM"), pid = Sys.getpid(),
           cpu = cpu[["user.self"]] + cpu[["sys.self"]])
    }, grid = DelayedArray::colAutoGrid(x), BPPARAM = bp)
    s1 <- Reduce(`+`, lapply(res, `[[`, "sum")); s2 <- Reduce(`+`, lapply(res, `[[`, "sq"))
    n <- ncol(x); mean <- s1 / n; sd <- sqrt((s2 - n * mean^2) / (n - 1))
  })[["elapsed"]]
  pid <- vapply(res, `[[`, 0L, "pid")
  hwm <- tapply(vapply(res, `[[`, 0, "hwm"), pid, max)
  # Processor time of each worker over the work (its clock at its last
  # block, less its clock at its first).
  cpu <- vapply(res, `[[`, 0, "cpu")
  used <- tapply(cpu, pid, function(v) max(v) - min(v))
  BiocParallel::bpstop(bp)
  cat(sprintf("STATS %%.2f %%.0f %%d %%.2f %%d %%s %%s\n", t, start, length(res), t_start,
              length(hwm), paste(sprintf("%%.0f", hwm), collapse = " "),
              paste(sprintf("%%.2f", used), collapse = " ")))
', gctx, block_bytes, workers, workers)
for (w in 1:2) {
  script <- tempfile(fileext = ".R")
  writeLines(stats_code(w), script)
  runs <- lapply(seq_len(min(turns, 3)), function(i) {
    out <- system2(rscript, script, stdout = TRUE)
    r <- as.numeric(strsplit(grep("^STATS", out, value = TRUE), " ")[[1]][-1])
    k <- r[5]
    peaks <- r[5 + seq_len(k)]
    used <- r[5 + k + seq_len(k)]
    cat(sprintf("  %d worker(s), run %d: %.1f s (starting the workers %.1f s more), %d blocks; peak resident memory per worker: %s MB (%.0f MB with the packages loaded, before the work); processor time per worker: %s s\n",
                w, i, r[1], r[4], r[3], paste(sprintf("%.0f", peaks / 2^20), collapse = ", "),
                r[2] / 2^20, paste(sprintf("%.1f", used), collapse = ", ")))
    c(seconds = r[[1]], peak = max(peaks))
  })
  unlink(script)
  cat(sprintf("per-gene mean and sd on the file, %d worker(s): %.1f s (median); largest worker peak %.0f MB\n",
              w, median(vapply(runs, `[[`, 0, "seconds")),
              max(vapply(runs, `[[`, 0, "peak")) / 2^20))
}
