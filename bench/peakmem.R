# Peak memory of one reader, in a process of its own:
#
#   Rscript bench/peakmem.R TASK LABEL PATH
#
# loads what the reader needs, runs its untimed setup, collects garbage,
# resets the process's resident-memory high-water mark, runs the reader once
# and prints
#   PEAKMEM <extra peak bytes> <result bytes> <resident bytes before>
# where the extra peak is VmHWM after the call minus VmRSS before it.

here <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1L])))
source(file.path(here, "candidates.R"))

status_bytes <- function(field) {
  s <- readLines("/proc/self/status")
  line <- s[startsWith(s, paste0(field, ":"))]
  as.numeric(sub("^[^0-9]*([0-9]+).*$", "\\1", line)) * 1024
}

args <- commandArgs(trailingOnly = TRUE)
task <- bench_tasks()[[args[1L]]]
cand <- Filter(function(c) identical(c$label, args[2L]), task$candidates)[[1L]]
path <- args[3L]
out <- tempfile()

if (isTRUE(cand$ours)) loadNamespace("norvelIO") else loadNamespace(cand$needs)
prep <- if (is.null(cand$prepare)) NULL else cand$prepare(path)
invisible(gc(full = TRUE))
reset <- tryCatch({
  cat("5", file = "/proc/self/clear_refs")
  TRUE
}, error = function(e) FALSE, warning = function(w) FALSE)
before <- status_bytes("VmRSS")
result <- cand$run(path, prep, out)
peak <- status_bytes("VmHWM")
if (!reset) peak <- NA
cat(sprintf("PEAKMEM %.0f %.0f %.0f\n", peak - before, as.numeric(object.size(result)), before))
unlink(out)
