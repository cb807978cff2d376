# The benchmark: norvelIO's readers and writer against their peers, on the
# same generated files, in one process, side by side.
#
#   Rscript bench/run.R [--quick] [--data=DIR] [--only=TASK,...]
#                       [--no-memory] [--no-linearity] [--chart=PNG]
#
# --quick        files a tenth of the size (see generate.R)
# --data=DIR     where the generated files are kept between runs (default: a
#                folder under the temporary directory)
# --only=...     some of: gmt_read, gmt_write, gct, gct_small, gct_gz, gct_bz2,
#                gct_xz, gct_zst, gct13, gct_cols, gct_write, chip, rnaseq
# --no-memory    skip the peak-memory runs (one process per reader)
# --no-linearity skip the timings at twice the input
# --chart=PNG    where the chart of the times goes (default
#                man/figures/benchmark.png, the README's picture; with
#                --quick or --only, benchmark.png in the data folder).
#                The times are also saved in the data folder
#                (benchmark-times.rds) for bench/chart.R to draw again.
#
# For each task it prints a markdown table: the median time of each
# candidate (bench::mark; the garbage collections that the call's own
# allocations cause are included), MB/s of the input file, the ratio to the
# fastest peer, the ratio to reading the file's bytes with readBin (for the
# writer: writing them with writeBin), whether the result agrees with the
# first candidate's, and the extra peak memory of a run in a process of its
# own.  norvelIO's functions that do not exist yet are skipped with a note.
# Beside the CHIP and RNA-seq readers, an italic row times R's creation of
# the result's distinct texts alone (floor/strings.c, built by run.sh): what
# no reader returning them as R strings can go below.

script_dir <- function() {
  f <- grep("^--file=", commandArgs(FALSE), value = TRUE)
  if (length(f)) dirname(normalizePath(sub("^--file=", "", f[1L]))) else "bench"
}
here <- script_dir()
source(file.path(here, "generate.R"))
source(file.path(here, "candidates.R"))
source(file.path(here, "chart.R"))

args <- commandArgs(trailingOnly = TRUE)
flag_value <- function(name, default = NULL) {
  hit <- grep(paste0("^--", name, "="), args, value = TRUE)
  if (length(hit)) sub(paste0("^--", name, "="), "", hit[1L]) else default
}
quick <- "--quick" %in% args
data_dir <- flag_value("data", file.path(dirname(tempdir()),
                                         paste0("norvelio-bench-", if (quick) "quick" else "full")))
data_dir <- normalizePath(data_dir, mustWork = FALSE)
only <- flag_value("only")
do_memory <- !("--no-memory" %in% args)
do_linearity <- !("--no-linearity" %in% args)
chart_file <- flag_value("chart", if (quick || !is.null(only)) file.path(data_dir, "benchmark.png")
                                  else file.path("man", "figures", "benchmark.png"))

for (p in c("bench", "data.table")) {
  if (!requireNamespace(p, quietly = TRUE)) stop("the benchmark needs the R package ", p)
}

# --- the machine -----------------------------------------------------------

cpu_model <- function() {
  info <- tryCatch(readLines("/proc/cpuinfo"), error = function(e) character())
  m <- grep("^model name", info, value = TRUE)
  if (length(m)) trimws(sub("^[^:]*:", "", m[1L])) else "unknown"
}
nproc <- tryCatch(system("nproc", intern = TRUE), error = function(e) as.character(parallel::detectCores()))
load_avg <- function() tryCatch(paste(strsplit(readLines("/proc/loadavg"), " ")[[1L]][1:3], collapse = " "),
                                error = function(e) "unknown")
version_of <- function(p) {
  if (requireNamespace(p, quietly = TRUE)) as.character(utils::packageVersion(p)) else "absent"
}

cat("# norvelIO benchmark\n\n")
started_at <- format(Sys.time(), "%Y-%m-%d %H:%M %Z")
cat(sprintf("- date: %s\n", started_at))
cat(sprintf("- machine: %s, nproc %s, %s\n", cpu_model(), nproc, R.version.string))
load_at_start <- strsplit(load_avg(), " ")[[1L]][1L]
cat(sprintf("- load average at start: %s\n", load_avg()))
cat(sprintf("- packages: norvelIO %s, data.table %s, bench %s, GSEABase %s, qusage %s, GSA %s\n",
            version_of("norvelIO"), version_of("data.table"), version_of("bench"),
            version_of("GSEABase"), version_of("qusage"), version_of("GSA")))
cat(sprintf("- files: %s%s\n\n", data_dir, if (quick) " (--quick)" else ""))

files <- generate_bench_files(data_dir, quick = quick)
files <- c(files, generate_derived_files(data_dir, files))

# --- timing ----------------------------------------------------------------

# A first, untimed call (its result goes to the agreement check), then as
# many timed calls as suit its duration, each a bench::mark of one
# iteration after a full garbage collection: a call pays for the collections
# its own allocations cause, not for the garbage its predecessor left.
iterations_for <- function(first) {
  if (quick) return(if (first < 0.2) 5L else if (first < 2) 3L else 1L)
  if (first < 0.2) 20L else if (first < 2) 5L else if (first < 8) 3L else 1L
}

median_of <- function(run, first) {
  n <- iterations_for(first)
  times <- vapply(seq_len(n), function(i) {
    invisible(gc(full = TRUE))
    bm <- bench::mark(run(), iterations = 1L, check = FALSE, memory = FALSE, filter_gc = FALSE,
                      time_unit = "s")
    as.numeric(bm$median)
  }, 0)
  list(median = stats::median(times), min = min(times), n = n)
}

timed_call <- function(cand, path, out) {
  prep <- if (is.null(cand$prepare)) NULL else cand$prepare(path)
  run <- function() cand$run(path, prep, out)
  first <- system.time(result <- run(), gcFirst = TRUE)[["elapsed"]]
  canon <- cand$canon(result, out)
  rm(result)
  invisible(gc())
  m <- median_of(run, first)
  rm(prep)
  invisible(gc())
  list(median = m$median, min = m$min, n = m$n, canon = canon)
}

bytes_baseline <- function(path, writes) {
  size <- file.size(path)
  if (writes) {
    bytes <- readBin(path, "raw", size)
    out <- tempfile()
    on.exit(unlink(out))
    bm <- bench::mark(writeBin(bytes, out), iterations = 10L, check = FALSE, memory = FALSE,
                      filter_gc = FALSE, time_unit = "s")
  } else {
    bm <- bench::mark(readBin(path, "raw", size), iterations = 10L, check = FALSE,
                      memory = FALSE, filter_gc = FALSE, time_unit = "s")
  }
  as.numeric(bm$median)
}

# Runs one of the bench scripts for a candidate in a new R process; its
# output line that begins with tag.
in_fresh_r <- function(script, task_name, cand, path, tag) {
  rscript <- file.path(R.home("bin"), "Rscript")
  res <- suppressWarnings(system2(rscript,
    c(shQuote(file.path(here, script)), task_name, shQuote(cand$label), shQuote(path)),
    stdout = TRUE, stderr = FALSE,
    env = paste0("R_LIBS=", shQuote(paste(.libPaths(), collapse = .Platform$path.sep)))))
  grep(paste0("^", tag, " "), res, value = TRUE)
}

peak_memory <- function(task_name, cand, path) {
  line <- in_fresh_r("peakmem.R", task_name, cand, path, "PEAKMEM")
  if (!length(line)) return(c(extra = NA, result = NA))
  v <- as.numeric(strsplit(line, " ")[[1L]][2:3])
  c(extra = v[1L], result = v[2L])
}

fmt <- function(x, digits = 2) ifelse(is.na(x), "", formatC(x, format = "f", digits = digits))
fmt_s <- function(x) ifelse(is.na(x), "", ifelse(x < 0.1, formatC(x, format = "f", digits = 4),
                                                 formatC(x, format = "f", digits = 3)))

# --- tasks -----------------------------------------------------------------

tasks <- bench_tasks()
if (!is.null(only)) tasks <- tasks[intersect(names(tasks), strsplit(only, ",")[[1L]])]

results <- list()
for (task_name in names(tasks)) {
  task <- tasks[[task_name]]
  if (is.null(files[[task$file]])) {
    cat(sprintf("## %s: skipped, its input could not be made (a compressor is missing)\n\n", task_name))
    next
  }
  writes <- isTRUE(task$writes)
  path <- files[[task$file]]
  size_mb <- file.size(path) / 1e6
  out <- tempfile(fileext = ".gmt")
  baseline <- bytes_baseline(path, writes)
  task$title <- task$title(path)
  cat(sprintf("## %s: %s, %.1f MB; %s %.4f s\n\n", task$title, basename(path), size_mb,
              if (writes) "writeBin of its bytes" else "readBin", baseline))

  rows <- list()
  ref <- NULL
  ref_label <- NULL
  for (cand in task$candidates) {
    row <- list(label = cand$label, ours = isTRUE(cand$ours), floor = isTRUE(cand$floor),
                median = NA, min = NA, n = NA, agreement = "", extra = NA, result = NA)
    if (!candidate_available(cand)) {
      row$agreement <- if (row$floor) "skipped: NORVELIO_BENCH_FLOOR names no built library"
                       else if (row$ours) paste0("skipped: norvelIO has no ", cand$needs, " yet")
                       else paste0("skipped: package ", cand$needs, " is not installed")
      rows[[length(rows) + 1L]] <- row
      next
    }
    t <- tryCatch(timed_call(cand, path, out), error = function(e) e)
    if (inherits(t, "error")) {
      row$agreement <- paste("FAILED:", conditionMessage(t))
      rows[[length(rows) + 1L]] <- row
      next
    }
    row$median <- t$median
    row$min <- t$min
    row$n <- t$n
    if (row$floor) {
      row$agreement <- paste("not a reader:", if (is.null(cand$note)) "its strings only" else cand$note)
    } else if (is.null(ref)) {
      ref <- t$canon
      ref_label <- cand$label
      row$agreement <- "reference"
    } else {
      row$agreement <- compare_canon(ref, t$canon)
    }
    if (do_memory && !row$floor) {
      pm <- peak_memory(task_name, cand, path)
      row$extra <- pm[["extra"]]
      row$result <- pm[["result"]]
    }
    rows[[length(rows) + 1L]] <- row
  }
  unlink(out)

  medians <- vapply(rows, function(r) r$median, 0)
  peers <- !vapply(rows, function(r) r$ours || r$floor, TRUE)
  fastest_peer <- suppressWarnings(min(medians[peers], na.rm = TRUE))
  cat(sprintf("| %s | median s | min s | MB/s | x fastest peer | x %s | runs | agrees with %s | extra peak MB | peak / result |\n",
              if (writes) "writer" else "reader", if (writes) "writeBin" else "readBin",
              ref_label %||% "-"))
  cat("| --- | ---: | ---: | ---: | ---: | ---: | ---: | --- | ---: | ---: |\n")
  for (r in rows) {
    cat(sprintf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
                if (r$ours) paste0("**", r$label, "**") else if (r$floor) paste0("*", r$label, "*") else r$label,
                fmt_s(r$median), fmt_s(r$min), fmt(size_mb / r$median, 1), fmt(r$median / fastest_peer),
                fmt(r$median / baseline, 1), ifelse(is.na(r$n), "", r$n), r$agreement,
                fmt(r$extra / 1e6, 0), if (writes) "" else fmt(r$extra / r$result)))
  }
  cat("\n")
  results[[task_name]] <- list(task = task, rows = rows, fastest_peer = fastest_peer)
}

# --- linearity -------------------------------------------------------------

# Times the input and twice the input in turns, each call in a fresh
# process (after a warm-up call there), so that both medians see the same
# state of the machine and neither sees the heap this long process has
# grown; short calls get more turns.
fresh_time <- function(task_name, cand, path) {
  line <- in_fresh_r("fresh_time.R", task_name, cand, path, "FRESHTIME")
  if (!length(line)) return(NA_real_)
  as.numeric(strsplit(line, " ")[[1L]][2L])
}

paired_medians <- function(task_name, cand, path, path2, median1) {
  turns <- if (quick) 3L else if (median1 < 0.5) 9L else if (median1 < 2) 7L else 3L
  times <- vapply(seq_len(turns), function(i) c(fresh_time(task_name, cand, path),
                                                fresh_time(task_name, cand, path2)), c(0, 0))
  c("1x" = stats::median(times[1L, ]), "2x" = stats::median(times[2L, ]))
}

if (do_linearity) {
  cat("## Linearity: twice the input, timed in turns, each call in a fresh process\n\n")
  cat("| task | candidate | 1x s | 2x s | time ratio | size ratio |\n")
  cat("| --- | --- | ---: | ---: | ---: | ---: |\n")
  for (task_name in names(results)) {
    task <- results[[task_name]]$task
    if (is.null(task$file_2x)) next
    path <- files[[task$file]]
    path2 <- files[[task$file_2x]]
    for (r in results[[task_name]]$rows) {
      if (!(r$ours || r$floor || identical(r$label, task$linear_peer)) || is.na(r$median)) next
      cand <- Filter(function(c) identical(c$label, r$label), task$candidates)[[1L]]
      t <- paired_medians(task_name, cand, path, path2, r$median)
      cat(sprintf("| %s | %s | %s | %s | %s | %s |\n", task$title,
                  if (r$ours) paste0("**", r$label, "**") else if (r$floor) paste0("*", r$label, "*")
                  else r$label, fmt_s(t[["1x"]]),
                  fmt_s(t[["2x"]]), fmt(t[["2x"]] / t[["1x"]]), fmt(file.size(path2) / file.size(path))))
      if (r$ours) results[[task_name]]$linear <- t[["2x"]] / t[["1x"]]
    }
  }
  cat("\n")
}

# --- targets ---------------------------------------------------------------

cat("## Targets\n\n")
lines <- character()
for (task_name in names(results)) {
  res <- results[[task_name]]
  ours_row <- Filter(function(r) r$ours, res$rows)
  if (!length(ours_row) || is.na(ours_row[[1L]]$median)) {
    if (length(res$task$targets)) lines <- c(lines, sprintf("| %s | - | - | - | not measured: %s |",
      res$task$title, if (length(ours_row)) ours_row[[1L]]$agreement else "no function"))
    next
  }
  o <- ours_row[[1L]]
  for (tg in res$task$targets) {
    vs <- if (identical(tg$vs, "fastest peer")) res$fastest_peer else {
      m <- Filter(function(r) identical(r$label, tg$vs), res$rows)
      if (length(m)) m[[1L]]$median else NA
    }
    ratio <- o$median / vs
    lines <- c(lines, sprintf("| %s | time vs %s | %s | <= %s | %s |", res$task$title, tg$vs,
                              fmt(ratio, 3), fmt(tg$max, 3),
                              if (is.na(ratio)) "peer not measured" else if (ratio <= tg$max) "met" else "MISSED"))
  }
  if (!is.null(res$task$memory_target) && !is.na(o$extra)) {
    ratio <- o$extra / o$result
    lines <- c(lines, sprintf("| %s | extra peak memory / result | %s | <= %s | %s |", res$task$title,
                              fmt(ratio, 3), fmt(res$task$memory_target, 3),
                              if (ratio <= res$task$memory_target) "met" else "MISSED"))
  }
  if (!is.null(res$task$memory_of_whole) && !is.na(o$extra)) {
    dims <- as.numeric(strsplit(readLines(files[[res$task$file]], n = 2L)[2L], "\t")[[1L]][1:2])
    ratio <- o$extra / (prod(dims) * 8)
    lines <- c(lines, sprintf("| %s | extra peak memory / the whole matrix | %s | <= %s | %s |",
                              res$task$title, fmt(ratio, 3), fmt(res$task$memory_of_whole, 3),
                              if (ratio <= res$task$memory_of_whole) "met" else "MISSED"))
  }
  if (!is.null(res$linear)) {
    lines <- c(lines, sprintf("| %s | time at 2x / time at 1x | %s | <= 2.200 | %s |", res$task$title,
                              fmt(res$linear, 3), if (res$linear <= 2.2) "met" else "MISSED"))
  }
}
# A compressed GCT: at most the plain read plus 1.1 times the fastest
# streaming decoder alone.
median_of_row <- function(task_name, label) {
  r <- Filter(function(r) identical(r$label, label), results[[task_name]]$rows)
  if (length(r)) r[[1L]]$median else NA
}
if (!is.null(results$gct_gz) && !is.null(results$gct)) {
  ours_gz <- median_of_row("gct_gz", "read_gct")
  bound <- median_of_row("gct", "read_gct") + 1.1 * median_of_row("gct_gz", "igzip -dc")
  lines <- c(lines, sprintf("| %s | time vs plain read + 1.1 x igzip -dc alone (%s s) | %s s | <= %s s | %s |",
                            results$gct_gz$task$title, fmt_s(bound), fmt_s(ours_gz), fmt_s(bound),
                            if (is.na(bound)) "not measured" else if (ours_gz <= bound) "met" else "MISSED"))
}
if (length(lines)) {
  cat("| task | measure | ours | target | |\n| --- | --- | ---: | ---: | --- |\n")
  cat(lines, sep = "\n")
  cat("\n")
}
cat(sprintf("\nload average at end: %s\n", load_avg()))

# --- chart -----------------------------------------------------------------

subtitle <- sprintf("%s, %s, nproc %s, R %s, load average %s at start%s", started_at,
                    cpu_model(), nproc, getRversion(), load_at_start,
                    if (quick) ", files a tenth of the size" else "")
times <- benchmark_table(results)
saveRDS(list(table = times, subtitle = subtitle), file.path(data_dir, "benchmark-times.rds"))
chart <- tryCatch({
  draw_benchmark_chart(times, chart_file, subtitle)
  chart_file
}, error = function(e) paste("not drawn:", conditionMessage(e)))
cat(sprintf("chart: %s\n", chart))
