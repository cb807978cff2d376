# Deterministic generator of the benchmark's input files (fixed seeds).
#
#   Rscript bench/generate.R DIR [--quick]
#
# writes, into DIR (a temporary folder, never the repository):
#   sets.gmt        ~33,000 gene sets, log-normal sizes 5..2,000 (median ~50)
#                   drawn from ~40,000 symbols
#   expr.gct        GCT 1.2, 20,000 features x 1,000 samples, 6 decimals,
#                   ~0.5 % missing values
#   expr_small.gct  GCT 1.2, 1,000 x 50
#   probes.chip     55,000 probes, titles of 20..80 characters
#   rnaseq.txt      RNA-seq table, header + 60,000 lines: identifier, RPKM
#                   multi, read count multi, RPKM unique, read count unique,
#                   multi-mapping proportion, all mapping reads, 3 annotations
# and the same kinds at twice the size (sets_2x.gmt, expr_2x.gct,
# probes_2x.chip, rnaseq_2x.txt) for the linearity check.  --quick divides
# every count by 10 (the small GCT stays 1,000 x 50).  Each file has its own
# seed, so the files do not depend on each other or on the order of writing.

generator_version <- "1"

bench_sizes <- function(quick = FALSE) {
  s <- list(sets = 33000L, symbols = 40000L, gct_rows = 20000L, gct_cols = 1000L,
            small_rows = 1000L, small_cols = 50L, probes = 55000L, rnaseq = 60000L)
  if (quick) {
    s$sets <- 3300L
    s$gct_rows <- 2000L
    s$gct_cols <- 200L
    s$probes <- 5500L
    s$rnaseq <- 6000L
  }
  s
}

with_seed <- function(seed, expr) {
  RNGkind("Mersenne-Twister", "Inversion", "Rejection")
  set.seed(seed)
  expr
}

# Lines are written as bytes with "\n" ends whatever the platform.
write_lines <- function(lines, con) {
  writeLines(lines, con, sep = "\n", useBytes = TRUE)
}

random_words <- function(n, letters_from = LETTERS, min = 2L, max = 5L) {
  len <- sample(min:max, n, replace = TRUE)
  chars <- sample(letters_from, sum(len), replace = TRUE)
  ends <- cumsum(len)
  vapply(seq_len(n), function(i) paste(chars[(ends[i] - len[i] + 1L):ends[i]], collapse = ""), "")
}

# Gene-symbol-like names: TP53, KRT5A, LOC123456, ABC1-AS1, C12orf45 ...
make_symbols <- function(n) {
  with_seed(101, {
    out <- character(0)
    while (length(out) < n) {
      m <- 2L * n
      kind <- sample(1:5, m, replace = TRUE, prob = c(0.60, 0.15, 0.10, 0.10, 0.05))
      stem <- random_words(m)
      num <- sample(1:99, m, replace = TRUE)
      s <- ifelse(kind == 1L, paste0(stem, num),
           ifelse(kind == 2L, paste0(stem, num, sample(LETTERS[1:4], m, replace = TRUE)),
           ifelse(kind == 3L, sprintf("LOC%06d", sample(100000:999999, m, replace = TRUE)),
           ifelse(kind == 4L, paste0(stem, num, sample(c("-AS1", "-IT1", "-DT"), m, replace = TRUE)),
                  sprintf("C%dorf%d", sample(1:22, m, replace = TRUE), num)))))
      out <- unique(c(out, s))
    }
    out[seq_len(n)]
  })
}

vocabulary <- c("protein", "kinase", "receptor", "factor", "binding", "domain", "containing",
                "family", "member", "subunit", "alpha", "beta", "gamma", "transcription",
                "regulator", "channel", "transporter", "solute", "carrier", "zinc", "finger",
                "homolog", "associated", "interacting", "like", "type", "class", "ribosomal",
                "mitochondrial", "nuclear", "cell", "cycle", "division", "cytochrome",
                "oxidase", "dehydrogenase", "synthase", "phosphatase", "ubiquitin", "ligase",
                "5'-nucleotidase,", "(Drosophila)", "long", "intergenic", "non-protein",
                "coding", "RNA", "open", "reading", "frame", "1", "2", "3", "A", "B", "II")

# Titles of whole words: as many words as fit the length drawn between
# min_len and max_len, and at least enough to reach min_len.
make_titles <- function(n, min_len = 20L, max_len = 80L) {
  target <- sample(min_len:max_len, n, replace = TRUE)
  k_max <- 40L
  words <- matrix(sample(vocabulary, n * k_max, replace = TRUE), nrow = n)
  widths <- matrix(nchar(words), nrow = n)
  ends <- t(apply(widths, 1L, cumsum)) + rep(0:(k_max - 1L), each = n)
  k <- pmax(rowSums(ends <= target), max.col(ends >= min_len, ties.method = "first"))
  vapply(seq_len(n), function(i) paste(words[i, seq_len(k[i])], collapse = " "), "")
}

write_gmt_file <- function(path, n_sets, symbols, seed) {
  with_seed(seed, {
    sizes <- pmin(pmax(round(rlnorm(n_sets, log(50), 0.95)), 5), 2000)
    collection <- sample(c("GOBP", "GOCC", "GOMF", "REACTOME", "KEGG", "WP", "BIOCARTA", "PID"),
                         n_sets, replace = TRUE)
    words <- matrix(sample(toupper(vocabulary[1:40]), n_sets * 6L, replace = TRUE), ncol = 6L)
    n_words <- sample(2:6, n_sets, replace = TRUE)
    names <- vapply(seq_len(n_sets), function(i) {
      paste(c(collection[i], words[i, seq_len(n_words[i])]), collapse = "_")
    }, "")
    names <- make.unique(names, sep = "_")
    desc <- paste0("http://example.org/genesets/", names)
    genes <- lapply(sizes, function(k) symbols[sample.int(length(symbols), k)])
    lines <- paste(names, desc, vapply(genes, paste, "", collapse = "\t"), sep = "\t")
    con <- file(path, "wb")
    on.exit(close(con))
    write_lines(lines, con)
  })
}

write_gct_file <- function(path, rows, cols, seed) {
  with_seed(seed, {
    con <- file(path, "wb")
    on.exit(close(con))
    write_lines(c("#1.2", paste(rows, cols, sep = "\t"),
                  paste(c("Name", "Description", sprintf("S%04d", seq_len(cols))), collapse = "\t")),
                con)
    ids <- sprintf("ENSG%011d", sort(sample.int(99999999L, rows)))
    chunk <- 1000L
    for (from in seq(1L, rows, by = chunk)) {
      r <- from:min(rows, from + chunk - 1L)
      values <- sprintf("%.6f", rnorm(length(r) * cols, mean = 7, sd = 2.5))
      missing <- which(runif(length(values)) < 0.005)
      values[missing] <- ifelse(runif(length(missing)) < 0.9, "NA", "")
      dim(values) <- c(length(r), cols)
      desc <- ifelse(runif(length(r)) < 0.1, "na", paste0("gene ", r))
      columns <- lapply(seq_len(cols), function(j) values[, j])
      write_lines(do.call(paste, c(list(ids[r], desc), columns, sep = "\t")), con)
    }
  })
}

write_chip_file <- function(path, n, symbols, seed) {
  with_seed(seed, {
    suffix <- sample(c("_at", "_s_at", "_x_at", "_a_at"), n, replace = TRUE, prob = c(6, 2, 1, 1))
    ids <- paste0(sample.int(10L * n, n) + 1000L, suffix)
    controls <- min(60L, n %/% 100L)
    ids[seq_len(controls)] <- sprintf("AFFX-Control-%d_at", seq_len(controls))
    symbol <- symbols[sample.int(length(symbols), n, replace = TRUE)]
    symbol[runif(n) < 0.08] <- ""
    titles <- make_titles(n)
    con <- file(path, "wb")
    on.exit(close(con))
    write_lines(c("Probe Set ID\tGene Symbol\tGene Title", paste(ids, symbol, titles, sep = "\t")), con)
  })
}

write_rnaseq_file <- function(path, n, symbols, seed) {
  with_seed(seed, {
    ids <- sprintf("ENSG%011d", sort(sample.int(99999999L, n)))
    rpkm_multi <- rlnorm(n, 1, 2) * (runif(n) > 0.15)
    count_multi <- as.integer(round(rpkm_multi * runif(n, 5, 50)))
    unique_share <- runif(n, 0.6, 1)
    rpkm_uniq <- rpkm_multi * unique_share
    count_uniq <- as.integer(round(count_multi * unique_share))
    prop <- ifelse(count_multi > 0, 1 - count_uniq / pmax(count_multi, 1L), 0)
    all_reads <- count_multi + as.integer(round(runif(n, 0, 2000)))
    biotype <- sample(c("protein_coding", "lncRNA", "processed_pseudogene", "miRNA", "snRNA"),
                      n, replace = TRUE, prob = c(10, 8, 5, 1, 1))
    start <- sample.int(2e8, n)
    locus <- sprintf("chr%s:%d-%d:%s", sample(c(1:22, "X", "Y", "M"), n, replace = TRUE),
                     start, start + sample(200:200000, n, replace = TRUE),
                     sample(c("+", "-"), n, replace = TRUE))
    lines <- paste(ids, sprintf("%.4f", rpkm_multi), count_multi, sprintf("%.4f", rpkm_uniq),
                   count_uniq, sprintf("%.4f", prop), all_reads,
                   symbols[sample.int(length(symbols), n, replace = TRUE)], biotype, locus, sep = "\t")
    header <- paste("GeneID", "RPKM_MultiMap", "ReadCount_MultiMap", "RPKM_UniqMap",
                    "ReadCount_UniqMap", "MultiProp", "AllMappingReads", "Symbol", "Biotype",
                    "Locus", sep = "\t")
    con <- file(path, "wb")
    on.exit(close(con))
    write_lines(c(header, lines), con)
  })
}

bench_files <- function(dir) {
  f <- function(name) file.path(dir, name)
  list(gmt = f("sets.gmt"), gmt_2x = f("sets_2x.gmt"),
       gct = f("expr.gct"), gct_2x = f("expr_2x.gct"), gct_small = f("expr_small.gct"),
       chip = f("probes.chip"), chip_2x = f("probes_2x.chip"),
       rnaseq = f("rnaseq.txt"), rnaseq_2x = f("rnaseq_2x.txt"))
}

# Writes the files into dir unless a stamp of this generator version and
# size says they are there already.  Returns the list of paths.
generate_bench_files <- function(dir, quick = FALSE, verbose = TRUE) {
  dir.create(dir, recursive = TRUE, showWarnings = FALSE)
  files <- bench_files(dir)
  stamp <- file.path(dir, "STAMP")
  want <- paste("generator", generator_version, if (quick) "quick" else "full")
  if (file.exists(stamp) && identical(readLines(stamp), want) && all(file.exists(unlist(files)))) {
    return(files)
  }
  unlink(stamp)
  s <- bench_sizes(quick)
  say <- function(...) if (verbose) message(...)
  symbols <- make_symbols(s$symbols)
  say("generating ", dir)
  write_gmt_file(files$gmt, s$sets, symbols, 201)
  write_gmt_file(files$gmt_2x, 2L * s$sets, symbols, 202)
  write_gct_file(files$gct_small, s$small_rows, s$small_cols, 301)
  write_gct_file(files$gct, s$gct_rows, s$gct_cols, 302)
  write_gct_file(files$gct_2x, 2L * s$gct_rows, s$gct_cols, 303)
  write_chip_file(files$chip, s$probes, symbols, 401)
  write_chip_file(files$chip_2x, 2L * s$probes, symbols, 402)
  write_rnaseq_file(files$rnaseq, s$rnaseq, symbols, 501)
  write_rnaseq_file(files$rnaseq_2x, 2L * s$rnaseq, symbols, 502)
  writeLines(want, stamp)
  files
}

# Files made from the generated ones, when they are missing: the GCT
# compressed by each command-line compressor at its default level, and the
# same matrix as GCT 1.3 with two row- and one column-metadata fields.
derived_files <- function(dir) {
  f <- function(name) file.path(dir, name)
  list(gct_gz = f("expr.gct.gz"), gct_bz2 = f("expr.gct.bz2"), gct_xz = f("expr.gct.xz"),
       gct_zst = f("expr.gct.zst"), gct13 = f("expr13.gct"))
}

generate_derived_files <- function(dir, files, verbose = TRUE) {
  d <- derived_files(dir)
  say <- function(...) if (verbose) message(...)
  packers <- list(gct_gz = "gzip -6 -c", gct_bz2 = "bzip2 -c", gct_xz = "xz -T1 -c", gct_zst = "zstd -q -c")
  for (k in names(packers)) {
    tool <- strsplit(packers[[k]], " ")[[1L]][1L]
    if (file.exists(d[[k]]) || !nzchar(Sys.which(tool))) next
    say("compressing ", basename(files$gct), " with ", tool)
    system(sprintf("%s %s > %s.part && mv %s.part %s", packers[[k]], shQuote(files$gct),
                   shQuote(d[[k]]), shQuote(d[[k]]), shQuote(d[[k]])))
  }
  if (!file.exists(d$gct13)) {
    say("writing ", basename(d$gct13))
    awk <- paste(
      "BEGIN { FS = OFS = \"\\t\" }",
      "NR == 1 { print \"#1.3\"; next }",
      "NR == 2 { print $1, $2, 2, 1; n = $2; next }",
      "NR == 3 { $1 = \"id\"; $2 = \"desc\\tgroup\"; print;",
      "  line = \"batch\\tna\\tna\"; for (i = 1; i <= n; i++) line = line \"\\tb\" (i % 7); print line; next }",
      "{ $2 = $2 \"\\tg\" (NR % 13); print }")
    system(sprintf("awk %s %s > %s", shQuote(awk), shQuote(files$gct), shQuote(d$gct13)))
  }
  d[file.exists(unlist(d))]
}

if (sys.nframe() == 0L) {
  args <- commandArgs(trailingOnly = TRUE)
  dir <- args[!startsWith(args, "--")][1]
  if (is.na(dir)) stop("usage: Rscript bench/generate.R DIR [--quick]")
  files <- generate_bench_files(dir, quick = "--quick" %in% args)
  print(data.frame(file = basename(unlist(files)), MB = round(file.size(unlist(files)) / 1e6, 1)),
        row.names = FALSE)
}
