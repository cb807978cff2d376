# The benchmark's tasks and, for each, our function and the peers that do the
# same job.  Sourced by run.R (timings, agreement, linearity) and by
# peakmem.R (peak memory, one reader per process).
#
# A candidate is a list:
#   label      name in the tables
#   ours       TRUE for norvelIO's function
#   floor      TRUE for the strings-alone measure (not a peer, not compared)
#   needs      the package (or, for ours, the function) it needs
#   prepare    function(path): untimed setup, its value goes to run (optional)
#   run        function(path, prep, out): the timed call; returns the result
#   canon      function(result, out): the result in the task's common form,
#              for the agreement check

`%||%` <- function(a, b) if (is.null(a)) b else a

ours_available <- function(fn) {
  requireNamespace("norvelIO", quietly = TRUE) &&
    exists(fn, envir = asNamespace("norvelIO"), inherits = FALSE)
}

candidate_available <- function(cand) {
  if (identical(cand$needs, "decoder")) return(nzchar(Sys.which(cand$tool)))
  if (isTRUE(cand$floor)) return(floor_available())
  if (isTRUE(cand$ours)) ours_available(cand$needs) else requireNamespace(cand$needs, quietly = TRUE)
}

# The strings-alone measure (floor/strings.c), built by run.sh into the
# shared library named by NORVELIO_BENCH_FLOOR.
floor_dll <- "norvelio_bench_floor"
floor_available <- function() {
  if (floor_dll %in% names(getLoadedDLLs())) return(TRUE)
  so <- Sys.getenv("NORVELIO_BENCH_FLOOR")
  if (!nzchar(so) || !file.exists(so)) return(FALSE)
  dyn.load(so)
  TRUE
}

# R's own cost of the result's texts: Rf_mkCharLenCE once for each distinct
# text among the kept fields, from the file's bytes already in memory
# (reading and splitting the file are left out, untimed).  No reader that
# returns these texts as R strings can take less time than this.
floor_label <- "R's strings alone (one Rf_mkCharLenCE per distinct text)"
floor_candidate <- function(fields, rest_from = 0L) {
  list(label = floor_label, floor = TRUE,
       needs = "floor",
       prepare = function(path) {
         raw <- readBin(path, "raw", file.size(path))
         spans <- .Call("field_spans", raw, as.integer(fields), as.integer(rest_from),
                        PACKAGE = floor_dll)
         first <- !duplicated(spans[[3L]])
         list(raw = raw, offsets = spans[[1L]][first], lengths = spans[[2L]][first])
       },
       run = function(path, prep, out) {
         .Call("make_strings", prep$raw, prep$offsets, prep$lengths, PACKAGE = floor_dll)
       },
       canon = function(x, out) NULL)
}

ours <- function(fn) get(fn, envir = asNamespace("norvelIO"))

# --- GMT ---------------------------------------------------------------------

gmt_canon <- function(names, genes, desc = NULL) {
  list(names = unname(as.character(names)), genes = lapply(unname(genes), as.character),
       desc = if (is.null(desc)) NULL else unname(as.character(desc)))
}

split_gmt_lines <- function(lines) {
  parts <- strsplit(lines, "\t", fixed = TRUE)
  sets <- lapply(parts, `[`, -(1:2))
  names(sets) <- vapply(parts, `[`, "", 1L)
  sets
}

gmt_read_candidates <- list(
  list(label = "read_gmt", ours = TRUE, needs = "read_gmt",
       run = function(path, prep, out) ours("read_gmt")(path),
       canon = function(x, out) gmt_canon(names(x), lapply(x, `[[`, "genes"),
                                          vapply(x, `[[`, "", "description"))),
  list(label = "GSEABase::getGmt", needs = "GSEABase",
       run = function(path, prep, out) suppressWarnings(GSEABase::getGmt(path)),
       canon = function(x, out) gmt_canon(names(x), GSEABase::geneIds(x))),
  list(label = "qusage::read.gmt", needs = "qusage",
       run = function(path, prep, out) qusage::read.gmt(path),
       canon = function(x, out) gmt_canon(names(x), x)),
  list(label = "GSA::GSA.read.gmt", needs = "GSA",
       run = function(path, prep, out) {
         # its progress goes nowhere (the printing is part of its cost)
         sink(nullfile())
         null <- file(nullfile(), open = "w")
         sink(null, type = "message")
         on.exit({
           sink(type = "message")
           close(null)
           sink()
         })
         GSA::GSA.read.gmt(path)
       },
       canon = function(x, out) gmt_canon(x$geneset.names, x$genesets, x$geneset.descriptions)),
  list(label = "readLines + strsplit", needs = "base",
       run = function(path, prep, out) split_gmt_lines(readLines(path)),
       canon = function(x, out) gmt_canon(names(x), x)),
  list(label = "fread(sep = \"\\n\") + strsplit", needs = "data.table",
       run = function(path, prep, out) {
         split_gmt_lines(data.table::fread(path, sep = "\n", header = FALSE, quote = "")[[1L]])
       },
       canon = function(x, out) gmt_canon(names(x), x))
)

# The sets to write, in the form each writer takes.
gmt_parts <- function(path) {
  parts <- strsplit(readLines(path), "\t", fixed = TRUE)
  list(names = vapply(parts, `[`, "", 1L), desc = vapply(parts, `[`, "", 2L),
       genes = lapply(parts, `[`, -(1:2)))
}

same_file_as <- function(path) function(x, out) unname(tools::md5sum(out))

gmt_write_candidates <- list(
  list(label = "write_gmt", ours = TRUE, needs = "write_gmt",
       prepare = function(path) {
         p <- gmt_parts(path)
         Map(function(n, d, g) list(name = n, description = d, genes = g), p$names, p$desc, p$genes,
             USE.NAMES = FALSE)
       },
       run = function(path, prep, out) ours("write_gmt")(prep, out),
       canon = function(x, out) unname(tools::md5sum(out))),
  list(label = "GSEABase::toGmt", needs = "GSEABase",
       prepare = function(path) {
         p <- gmt_parts(path)
         template <- GSEABase::GeneSet()
         GSEABase::GeneSetCollection(Map(function(n, d, g) {
           methods::initialize(template, geneIds = g, setName = n, shortDescription = d)
         }, p$names, p$desc, p$genes, USE.NAMES = FALSE))
       },
       run = function(path, prep, out) GSEABase::toGmt(prep, out),
       canon = function(x, out) unname(tools::md5sum(out))),
  list(label = "writeLines(paste(...))", needs = "base",
       prepare = gmt_parts,
       run = function(path, prep, out) {
         writeLines(paste(prep$names, prep$desc, vapply(prep$genes, paste, "", collapse = "\t"),
                          sep = "\t"), out)
       },
       canon = function(x, out) unname(tools::md5sum(out)))
)

# --- GCT ---------------------------------------------------------------------

gct_samples <- function(path) {
  as.integer(strsplit(readLines(path, n = 2L)[2L], "\t", fixed = TRUE)[[1L]][2L])
}

matrix_canon <- function(m) {
  out <- m
  attributes(out) <- NULL
  dim(out) <- dim(m)
  dimnames(out) <- list(as.character(rownames(m)), as.character(colnames(m)))
  out
}

fread_gct <- function(path, threads) {
  dt <- data.table::fread(path, skip = 2L, sep = "\t", header = TRUE, nThread = threads)
  ids <- dt[[1L]]
  data.table::set(dt, j = 1:2, value = NULL)
  m <- as.matrix(dt)
  rownames(m) <- ids
  m
}

gct_candidates <- list(
  list(label = "read_gct", ours = TRUE, needs = "read_gct",
       run = function(path, prep, out) ours("read_gct")(path),
       canon = function(x, out) matrix_canon(x)),
  list(label = "fread(skip = 2), 1 thread + as.matrix", needs = "data.table",
       run = function(path, prep, out) fread_gct(path, 1L),
       canon = function(x, out) matrix_canon(x)),
  list(label = "fread(skip = 2), 2 threads + as.matrix", needs = "data.table",
       run = function(path, prep, out) fread_gct(path, 2L),
       canon = function(x, out) matrix_canon(x)),
  list(label = "read.delim(colClasses) + as.matrix", needs = "utils",
       prepare = function(path) c("character", "character", rep("numeric", gct_samples(path))),
       run = function(path, prep, out) {
         df <- utils::read.delim(path, skip = 2L, colClasses = prep, check.names = FALSE)
         m <- as.matrix(df[-(1:2)])
         rownames(m) <- df[[1L]]
         m
       },
       canon = function(x, out) matrix_canon(x))
)

# Compressed GCT: ours, the peers that read a .gz, and the command-line
# decoder alone (its output thrown away): what no streaming reader can go
# below.
decoder_row <- function(label, command) {
  list(label = label, floor = TRUE, needs = "decoder", note = "the decoder alone",
       tool = strsplit(command, " ")[[1L]][1L],
       run = function(path, prep, out) system(paste(command, shQuote(path), "> /dev/null")),
       canon = function(x, out) NULL)
}

gct_gz_candidates <- list(
  gct_candidates[[1L]],
  list(label = "fread(.gz via R.utils), 1 thread + as.matrix", needs = "R.utils",
       run = function(path, prep, out) fread_gct(path, 1L),
       canon = function(x, out) matrix_canon(x)),
  list(label = "readr::read_tsv + as.matrix", needs = "readr",
       run = function(path, prep, out) {
         df <- readr::read_tsv(path, skip = 2L, progress = FALSE, show_col_types = FALSE,
                               num_threads = 1L, lazy = FALSE)
         m <- as.matrix(df[-(1:2)])
         rownames(m) <- df[[1L]]
         m
       },
       canon = function(x, out) matrix_canon(x)),
  list(label = "vroom::vroom + as.matrix", needs = "vroom",
       run = function(path, prep, out) {
         df <- vroom::vroom(path, skip = 2L, delim = "\t", progress = FALSE, show_col_types = FALSE,
                            num_threads = 1L, altrep = FALSE)
         m <- as.matrix(df[-(1:2)])
         rownames(m) <- df[[1L]]
         m
       },
       canon = function(x, out) matrix_canon(x)),
  decoder_row("igzip -dc", "igzip -dc"),
  decoder_row("gzip -dc", "gzip -dc")
)

compressed_candidates <- function(decoder) list(gct_candidates[[1L]], decoder_row(paste(decoder, "(decoder alone)"), decoder))

# GCT 1.3: the same matrix read as 1.2 is the measure.
gct13_candidates <- list(
  list(label = "read_gct (GCT 1.3)", ours = TRUE, needs = "read_gct",
       run = function(path, prep, out) ours("read_gct")(path),
       canon = function(x, out) matrix_canon(x)),
  list(label = "read_gct of the GCT 1.2 file", ours = FALSE, needs = "norvelIO",
       run = function(path, prep, out) ours("read_gct")(sub("expr13.gct$", "expr.gct", path)),
       canon = function(x, out) matrix_canon(x))
)

# One per cent of the columns, against the whole read.
gct_cols_candidates <- list(
  list(label = "read_gct(cols = 1 % of the columns)", ours = TRUE, needs = "read_gct",
       prepare = function(path) {
         n <- gct_samples(path)
         sort(sample.int(n, max(1L, n %/% 100L)))
       },
       run = function(path, prep, out) ours("read_gct")(path, cols = prep),
       canon = function(x, out) NULL),
  list(label = "read_gct, every column", ours = FALSE, needs = "norvelIO",
       run = function(path, prep, out) ours("read_gct")(path),
       canon = function(x, out) NULL)
)

# Writing the matrix: ours keeps every double's bits; fwrite's default 15
# significant digits do not.
gct_frame <- function(path) {
  m <- ours("read_gct")(path)
  data.frame(Name = rownames(m), Description = rownames(m), m, check.names = FALSE)
}

gct_write_candidates <- list(
  list(label = "write_gct", ours = TRUE, needs = "write_gct",
       prepare = function(path) ours("read_gct")(path),
       run = function(path, prep, out) ours("write_gct")(prep, out),
       canon = function(x, out) NULL),
  list(label = "data.table::fwrite, 2 threads", needs = "data.table", prepare = gct_frame,
       run = function(path, prep, out) data.table::fwrite(prep, out, sep = "\t", nThread = 2L),
       canon = function(x, out) NULL),
  list(label = "data.table::fwrite, 1 thread", needs = "data.table", prepare = gct_frame,
       run = function(path, prep, out) data.table::fwrite(prep, out, sep = "\t", nThread = 1L),
       canon = function(x, out) NULL)
)

# --- CHIP --------------------------------------------------------------------

chip_candidates <- list(
  list(label = "read_chip", ours = TRUE, needs = "read_chip",
       run = function(path, prep, out) ours("read_chip")(path),
       canon = function(x, out) unname(x[, 1:3, drop = FALSE])),
  list(label = "fread(select = 1:3)", needs = "data.table",
       run = function(path, prep, out) data.table::fread(path, select = 1:3),
       canon = function(x, out) unname(as.matrix(x))),
  floor_candidate(1:3)
)

# --- RNA-seq table -----------------------------------------------------------

rnaseq_canon <- function(ids, columns) {
  list(ids = as.character(ids),
       levels = lapply(columns[c(1L, 3L, 5L)], as.double),
       counts = lapply(columns[c(2L, 4L, 6L)], as.integer),
       annotations = lapply(columns[-(1:6)], as.character))
}

rnaseq_candidates <- list(
  list(label = "read_varnex_exprs", ours = TRUE, needs = "read_varnex_exprs",
       run = function(path, prep, out) ours("read_varnex_exprs")(path),
       canon = function(x, out) rnaseq_canon(rownames(x), unname(as.list(x)))),
  list(label = "fread", needs = "data.table",
       run = function(path, prep, out) data.table::fread(path),
       canon = function(x, out) rnaseq_canon(x[[1L]], unname(as.list(x)[-1L]))),
  floor_candidate(1L, rest_from = 8L)
)

# --- tasks -------------------------------------------------------------------

# file/file_2x name the inputs in the list from bench_files(); writers write
# to a temporary file and are compared by its bytes.  targets: our median
# over a peer's (or the fastest peer's) at most max.
count_lines <- function(path) sum(readBin(path, "raw", file.size(path)) == as.raw(10L))

gct_title <- function(path) {
  d <- as.integer(strsplit(readLines(path, n = 2L)[2L], "\t", fixed = TRUE)[[1L]][1:2])
  sprintf("GCT %s x %s", format(d[1L], big.mark = ","), format(d[2L], big.mark = ","))
}

bench_tasks <- function() {
  list(
    gmt_read = list(title = function(p) sprintf("GMT read, %s sets", format(count_lines(p), big.mark = ",")),
                    file = "gmt", file_2x = "gmt_2x",
                    candidates = gmt_read_candidates, linear_peer = "readLines + strsplit",
                    targets = list(list(vs = "fastest peer", max = 0.6),
                                   list(vs = "GSEABase::getGmt", max = 1 / 20))),
    gmt_write = list(title = function(p) sprintf("GMT write, %s sets", format(count_lines(p), big.mark = ",")),
                     file = "gmt", file_2x = "gmt_2x", writes = TRUE,
                     candidates = gmt_write_candidates, linear_peer = "writeLines(paste(...))",
                     targets = list(list(vs = "writeLines(paste(...))", max = 0.15))),
    gct = list(title = gct_title, file = "gct", file_2x = "gct_2x",
               candidates = gct_candidates, linear_peer = "fread(skip = 2), 1 thread + as.matrix",
               targets = list(list(vs = "fread(skip = 2), 1 thread + as.matrix", max = 0.6),
                              list(vs = "fread(skip = 2), 2 threads + as.matrix", max = 1)),
               memory_target = 1.15),
    gct_small = list(title = gct_title, file = "gct_small", candidates = gct_candidates),
    gct_gz = list(title = function(p) paste(gct_title(sub("\\.gz$", "", p)), "gzip -6"), file = "gct_gz",
                  candidates = gct_gz_candidates),
    gct_bz2 = list(title = function(p) paste(gct_title(sub("\\.bz2$", "", p)), "bzip2"), file = "gct_bz2",
                   candidates = compressed_candidates("bzip2 -dc")),
    gct_xz = list(title = function(p) paste(gct_title(sub("\\.xz$", "", p)), "xz"), file = "gct_xz",
                  candidates = compressed_candidates("xz -dc")),
    gct_zst = list(title = function(p) paste(gct_title(sub("\\.zst$", "", p)), "zstd"), file = "gct_zst",
                   candidates = compressed_candidates("zstd -dc")),
    gct13 = list(title = function(p) paste(gct_title(p), "as GCT 1.3"), file = "gct13",
                 candidates = gct13_candidates,
                 targets = list(list(vs = "read_gct of the GCT 1.2 file", max = 1.1))),
    gct_cols = list(title = function(p) paste(gct_title(p), "1 % of the columns"), file = "gct",
                    candidates = gct_cols_candidates,
                    targets = list(list(vs = "read_gct, every column", max = 0.5)),
                    memory_of_whole = 0.05),
    gct_write = list(title = function(p) paste("GCT write,", sub("GCT ", "", gct_title(p))), file = "gct",
                     writes = TRUE, candidates = gct_write_candidates,
                     targets = list(list(vs = "data.table::fwrite, 2 threads", max = 1))),
    chip = list(title = function(p) sprintf("CHIP, %s probes", format(count_lines(p) - 1L, big.mark = ",")),
                file = "chip", file_2x = "chip_2x", candidates = chip_candidates,
                linear_peer = "fread(select = 1:3)",
                targets = list(list(vs = "fread(select = 1:3)", max = 0.85),
                               list(vs = floor_label, max = 1.2))),
    rnaseq = list(title = function(p) sprintf("RNA-seq table, %s lines", format(count_lines(p) - 1L, big.mark = ",")),
                  file = "rnaseq", file_2x = "rnaseq_2x",
                  candidates = rnaseq_candidates, linear_peer = "fread",
                  targets = list(list(vs = "fread", max = 0.9), list(vs = floor_label, max = 1.7)))
  )
}

# --- agreement ---------------------------------------------------------------

# Compares x with the reference ref, both in canonical form; doubles may
# differ in their last bits (a peer's own conversion), which is counted.
compare_canon <- function(ref, x) {
  if (is.character(ref) && length(ref) == 1L && is.null(dim(ref))) {
    return(if (identical(ref, x)) "same bytes" else "DIFFERENT bytes")
  }
  off <- 0
  total <- 0
  worst <- 0
  walk <- function(a, b, where) {
    if (is.list(a)) {
      if (!is.list(b) || length(a) != length(b)) return(paste("DIFFERENT", where, "shape"))
      if (!identical(names(a), names(b))) return(paste("DIFFERENT", where, "names"))
      for (i in seq_along(a)) {
        if (is.null(a[[i]]) || is.null(b[[i]])) next
        r <- walk(a[[i]], b[[i]], paste0(where, "[[", i, "]]"))
        if (!is.null(r)) return(r)
      }
      return(NULL)
    }
    if (!identical(dim(a), dim(b))) return(paste("DIFFERENT dimensions", where))
    if (!identical(dimnames(a), dimnames(b))) return(paste("DIFFERENT names", where))
    if (is.double(a) && is.double(b)) {
      if (!identical(is.na(a), is.na(b))) return(paste("DIFFERENT missing values", where))
      keep <- !is.na(a)
      d <- a[keep] != b[keep]
      total <<- total + sum(keep)
      if (any(d)) {
        off <<- off + sum(d)
        worst <<- max(worst, abs(a[keep][d] - b[keep][d]) / abs(a[keep][d]))
      }
      return(NULL)
    }
    if (!identical(c(a), c(b))) {
      i <- which(!(c(a) == c(b)) | xor(is.na(c(a)), is.na(c(b))))[1L]
      return(sprintf("DIFFERENT values%s, first at %d: '%s' vs '%s'", where, i, c(a)[i], c(b)[i]))
    }
    NULL
  }
  r <- walk(ref, x, "")
  if (!is.null(r)) return(r)
  if (off == 0) return("same")
  sprintf("same but %d of %d doubles (%.3f %%) off, max rel. %.1e", off, total,
          100 * off / total, worst)
}
