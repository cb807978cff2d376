# The benchmark's chart: for each task, the median time of norvelIO and of
# each peer, on a log scale, in base graphics.  bench/run.R draws it from the
# results it has just printed; it can also be drawn again from the results
# a run saved:
#
#   Rscript bench/chart.R DATA/benchmark-times.rds [PNG]
#
# (PNG defaults to man/figures/benchmark.png).

# One row per timed candidate: task title, label, time, and whether the row
# is ours, a peer or the strings-alone measure.  `results` is the list
# bench/run.R builds: per task, list(task = list(title = ...), rows = list of
# list(label, ours, floor, median, ...)).
benchmark_table <- function(results) {
  rows <- list()
  for (res in results) {
    for (r in res$rows) {
      if (is.na(r$median)) next
      rows[[length(rows) + 1L]] <- data.frame(
        task = res$task$title, label = r$label, seconds = r$median,
        kind = if (isTRUE(r$ours)) "ours" else if (isTRUE(r$floor)) "floor" else "peer",
        stringsAsFactors = FALSE)
    }
  }
  if (!length(rows)) {
    return(data.frame(task = character(), label = character(), seconds = numeric(),
                      kind = character(), stringsAsFactors = FALSE))
  }
  do.call(rbind, rows)
}

# Draws the table as a dot chart into a PNG: one block per task (in the
# order of the table), ours first and then the peers from fastest to
# slowest, each a point at its time on a log axis with its label and time
# beside it.  `subtitle` says when and where the times were taken.
draw_benchmark_chart <- function(table, file, subtitle = NULL) {
  if (!nrow(table)) stop("no timed candidate to draw")
  tasks <- unique(table$task)
  kind_rank <- c(ours = 0, peer = 1, floor = 2)
  blocks <- lapply(tasks, function(t) {
    b <- table[table$task == t, , drop = FALSE]
    b[order(kind_rank[b$kind], b$seconds), , drop = FALSE]
  })
  # Rows from the top: a heading per task, then its candidates, then a gap.
  n_rows <- sum(vapply(blocks, nrow, 0L)) + 2L * length(blocks)
  height <- 160 + 22 * n_rows
  dir.create(dirname(file), recursive = TRUE, showWarnings = FALSE)
  png(file, width = 1000, height = height, res = 110, type = "cairo")
  on.exit(dev.off())
  # The left margin holds the longest label (in lines of text at the labels'
  # size), and at least 17 lines.
  par(family = "sans")
  label_lines <- max(strwidth(paste0(table$label, "  "), units = "inches", cex = 0.75)) / par("csi")
  op <- par(mar = c(4, max(17, ceiling(label_lines) + 1), if (is.null(subtitle)) 3 else 4, 6),
            xpd = NA, family = "sans")
  on.exit(par(op), add = TRUE, after = FALSE)

  xlim <- range(table$seconds) * c(0.5, 3)
  ylim <- c(n_rows + 0.5, 0.5)
  plot(NA, xlim = xlim, ylim = ylim, log = "x", axes = FALSE, xlab = "", ylab = "")
  decades <- 10^seq(floor(log10(xlim[1])), ceiling(log10(xlim[2])))
  ticks <- sort(c(decades, 3 * decades))
  ticks <- ticks[ticks >= xlim[1] & ticks <= xlim[2]]
  abline(v = ticks, col = "grey90", xpd = FALSE)
  axis(1, at = ticks, labels = format(ticks, scientific = FALSE, drop0trailing = TRUE),
       cex.axis = 0.8, col = "grey50")
  mtext("median time of one call, seconds (log scale)", side = 1, line = 2.5, cex = 0.85)
  title(main = "norvelIO and its peers, per task", cex.main = 1.1, line = if (is.null(subtitle)) 1.5 else 2.5)
  if (!is.null(subtitle)) mtext(subtitle, side = 3, line = 1, cex = 0.75, col = "grey30")

  colours <- c(ours = "#1f6fb4", peer = "grey35", floor = "grey60")
  y <- 0
  for (b in blocks) {
    y <- y + 1
    text(xlim[1], y, b$task[1], adj = c(1, 0.5), font = 2, cex = 0.85)
    for (i in seq_len(nrow(b))) {
      y <- y + 1
      r <- b[i, ]
      segments(xlim[1], y, r$seconds, y, col = "grey85", lwd = 1)
      points(r$seconds, y, pch = if (r$kind == "ours") 19 else if (r$kind == "floor") 4 else 1,
             col = colours[[r$kind]], cex = if (r$kind == "ours") 1.4 else 1.1, lwd = 1.5)
      text(xlim[1], y, paste0(r$label, "  "), adj = c(1, 0.5), cex = 0.75,
           font = if (r$kind == "ours") 2 else if (r$kind == "floor") 3 else 1,
           col = colours[[r$kind]])
      text(r$seconds, y, sprintf("  %s s", format(signif(r$seconds, 3), scientific = FALSE)),
           adj = c(0, 0.5), cex = 0.7, col = colours[[r$kind]])
    }
    y <- y + 1
  }
  invisible(file)
}

if (sys.nframe() == 0L) {
  args <- commandArgs(trailingOnly = TRUE)
  if (length(args) < 1L) stop("usage: Rscript bench/chart.R benchmark-times.rds [PNG]")
  saved <- readRDS(args[1L])
  out <- if (length(args) >= 2L) args[2L] else file.path("man", "figures", "benchmark.png")
  draw_benchmark_chart(saved$table, out, saved$subtitle)
  cat("chart:", out, "\n")
}
