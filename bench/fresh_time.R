# One timed call of one reader or writer, in a process of its own:
#
#   Rscript bench/fresh_time.R TASK LABEL PATH
#
# loads what the candidate needs, runs its untimed setup and one warm-up
# call, collects garbage, then times one call and prints
#   FRESHTIME <seconds>
# A fresh process times the call on a heap of its own size, not on the heap
# a long benchmark process has grown.

here <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1L])))
source(file.path(here, "candidates.R"))

args <- commandArgs(trailingOnly = TRUE)
task <- bench_tasks()[[args[1L]]]
cand <- Filter(function(c) identical(c$label, args[2L]), task$candidates)[[1L]]
path <- args[3L]
out <- tempfile()

if (!candidate_available(cand)) stop("not available: ", cand$label)
prep <- if (is.null(cand$prepare)) NULL else cand$prepare(path)
invisible(cand$run(path, prep, out))
invisible(gc(full = TRUE))
seconds <- system.time(cand$run(path, prep, out), gcFirst = FALSE)[["elapsed"]]
cat(sprintf("FRESHTIME %.6f\n", seconds))
unlink(out)
