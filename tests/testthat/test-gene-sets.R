# Gene-set shapes, their round trips through the writers, the policies for
# repeats and sizes, several files at once, and the peers that take the
# shapes as they are.

# Sets with a description, an empty description, no genes, and bytes that
# are not ASCII.
shape_fixture <- paste0("UP\tgenes up\tTP53\tMYC\tEGFR\n",
                        "DOWN\t\tCDK4\tMYC\n",
                        "EMPTY\tnone\n",
                        "UTF\tnon-ASCII \u03c9\tGEN\u00c9\n")

test_that("each shape holds what the file holds", {
  f <- write_bytes(shape_fixture)
  sets <- read_gmt(f)
  expect_identical(names(sets), c("UP", "DOWN", "EMPTY", "UTF"))
  genes <- list(UP = c("TP53", "MYC", "EGFR"), DOWN = c("CDK4", "MYC"), EMPTY = character(),
                UTF = "GEN\u00c9")
  expect_identical(read_gmt(f, as = "list"), genes)
  long <- read_gmt(f, as = "long", description = TRUE)
  expect_identical(long, data.frame(set = rep(names(genes), lengths(genes)),
                                    gene = unlist(genes, use.names = FALSE),
                                    description = rep(c("genes up", "", "none", "non-ASCII \u03c9"),
                                                      lengths(genes))))
  expect_identical(names(read_gmt(f, as = "long")), c("set", "gene"))
  # Every shape converts to every other as reading in that shape gives it
  # (the long shape has no row for the set without genes).
  expect_identical(as_gene_sets(sets, as = "list"), genes)
  expect_identical(as_gene_sets(long, as = "list"), genes[-3])
  expect_identical(as_gene_sets(sets, as = "long", description = TRUE), long)
  expect_identical(as_gene_sets(genes, as = "long"), long[c("set", "gene")])
  expect_identical(as_gene_sets(sets, as = "sets"), sets)
  expect_identical(as_gene_sets(long, as = "sets"), sets[-3])
})

test_that("a file read a batch ahead gives the long shape of its sets", {
  # More lines than one batch read ahead, genes repeating across and within
  # sets, sets without genes and with empty descriptions among them.
  set.seed(3)
  pool <- sprintf("G%03d", 1:400)
  n <- 6000
  genes <- lapply(sample(0:30, n, replace = TRUE), function(k) sample(pool, k, replace = TRUE))
  lines <- paste0("S", seq_len(n), "\t", ifelse(seq_len(n) %% 7 == 0, "", "d"), "\t",
                  vapply(genes, paste, "", collapse = "\t"))
  f <- write_bytes(paste0(lines, "\n", collapse = ""))
  w_long <- tryCatch(read_gmt(f, as = "long", description = TRUE), warning = conditionMessage)
  w_list <- tryCatch(read_gmt(f, as = "list"), warning = conditionMessage)
  expect_identical(w_long, w_list)
  long <- suppressWarnings(read_gmt(f, as = "long", description = TRUE))
  expect_identical(long, suppressWarnings(as_gene_sets(read_gmt(f), as = "long", description = TRUE)))
  expect_identical(long$gene, unlist(genes))
})

test_that("an empty file is no sets in every shape", {
  f <- write_bytes("")
  expect_identical(read_gmt(f, as = "list"), setNames(list(), character()))
  expect_identical(read_gmt(f, as = "long"),
                   data.frame(set = character(), gene = character()))
  expect_identical(as_gene_sets(NULL, as = "sets"), setNames(list(), character()))
  skip_if_not_installed("GSEABase")
  expect_length(read_gmt(f, as = "collection"), 0)
})

test_that("every shape written and read back in that shape is identical", {
  f <- write_bytes(shape_fixture)
  out <- withr_tempfile(".gmt")
  shapes <- list(list(as = "sets"), list(as = "list"), list(as = "long"),
                 list(as = "long", description = TRUE))
  if (requireNamespace("GSEABase", quietly = TRUE)) shapes <- c(shapes, list(list(as = "collection")))
  for (s in shapes) {
    x <- do.call(read_gmt, c(list(f), s))
    write_gmt(x, out)
    expect_identical(do.call(read_gmt, c(list(out), s)), x, label = paste(unlist(s), collapse = " "))
  }
  # A shape without descriptions writes empty ones.
  write_gmt(list(A = c("x", "y"), B = character()), out)
  expect_identical(readLines(out), c("A\t\tx\ty", "B\t\t"))
})

test_that("several files read as one collection, each set knowing its file", {
  f1 <- write_bytes("A\ta\tx\ty\nB\tb\tz\n")
  f2 <- write_bytes("C\tc\tw\n")
  sets <- read_gmt(c(f1, f2))
  expect_identical(names(sets), c("A", "B", "C"))
  expect_identical(vapply(sets, `[[`, "", "file"), c(A = f1, B = f1, C = f2))
  expect_identical(sets$C[1:3], list(name = "C", description = "c", genes = "w"))
  long <- read_gmt(c(f2, f1), as = "long")
  expect_identical(long$set, c("C", "A", "A", "B"))
  expect_identical(long$file, c(f2, f1, f1, f1))
  expect_identical(read_gmt(c(f1, f2), as = "list"), list(A = c("x", "y"), B = "z", C = "w"))
  # The file goes along from one shape to another.
  expect_identical(as_gene_sets(long, as = "sets")$B$file, f1)
  expect_identical(as_gene_sets(sets, as = "long")$file, c(f1, f1, f1, f2))
})

test_that("repeated set names follow the policy, said in one warning", {
  f <- write_bytes("S\t1\ta\tb\nT\t2\tc\nS\t3\tb\td\nS\t4\te\n")
  cases <- list(
    list("keep", c("S", "T", "S", "S"), list(S = c("a", "b"), T = "c", S = c("b", "d"), S = "e"),
         "all kept"),
    list("first", c("S", "T"), list(S = c("a", "b"), T = "c"), "only the first of each name kept"),
    list("merge", c("S", "T"), list(S = c("a", "b", "d", "e"), T = "c"),
         "each merged into the first of its name"))
  for (case in cases) {
    w <- NULL
    x <- withCallingHandlers(read_gmt(f, as = "list", duplicates = case[[1]]), warning = function(c) {
      w <<- c(w, list(c))
      invokeRestart("muffleWarning")
    })
    expect_identical(x, case[[3]], label = case[[1]])
    expect_length(w, 1)
    expect_s3_class(w[[1]], "norvelIO_warning")
    expect_match(conditionMessage(w[[1]]),
                 sprintf("GMT file '%s': 2 sets repeat the name of a set before them (first: 'S'); %s",
                         f, case[[4]]), fixed = TRUE)
  }
  # merge keeps the first description
  expect_identical(suppressWarnings(read_gmt(f, duplicates = "merge"))$S$description, "1")
  expect_error(read_gmt(f, duplicates = "error"), "2 sets repeat the name .*must be unique")
  # The routine keeps returning what the file holds.
  expect_identical(names(.Call(norvelIO:::c_read_gmt, f)), c("S", "T", "S", "S"))
})

test_that("repeated genes within a set are counted, named and kept or removed", {
  f <- write_bytes("A\ta\tx\ty\tx\tx\nB\tb\tz\nC\tc\tw\tw\n")
  expect_warning(kept <- read_gmt(f, as = "list"),
                 "3 genes are listed again in the same set (2 sets; first: 'x' in set 'A'); kept",
                 fixed = TRUE, class = "norvelIO_warning")
  expect_identical(kept$A, c("x", "y", "x", "x"))
  expect_warning(uniq <- read_gmt(f, as = "list", unique_genes = TRUE), "the repeats removed")
  expect_identical(uniq, list(A = c("x", "y"), B = "z", C = "w"))
  # A clean file says nothing.
  expect_silent(read_gmt(write_bytes("A\ta\tx\ty\n")))
})

test_that("genes read in many batches after a wide first set are the file's, their repeats counted", {
  # The genes of each set are numbered in one index for the whole read; a
  # first set of mostly new genes must not keep later repeats from being
  # found.
  pool <- sprintf("G%05d", 1:70000)
  sets <- c(list(W = pool), lapply(1:600, function(i) pool[c(i, i * 7 + 1, i)]))
  names(sets)[-1] <- paste0("S", 1:600)
  f <- write_bytes(paste0(names(sets), "\td\t", vapply(sets, paste, "", collapse = "\t"), "\n", collapse = ""))
  said <- "600 genes are listed again in the same set (600 sets; first: 'G00001' in set 'S1'); kept"
  expect_warning(x <- read_gmt(f, as = "list"), said, fixed = TRUE)
  expect_identical(x, sets)
  expect_warning(long <- read_gmt(f, as = "long"), said, fixed = TRUE)
  expect_identical(long$gene, unlist(sets, use.names = FALSE))
  expect_identical(unname(lapply(.Call(norvelIO:::c_read_gmt, f), `[[`, "genes")), unname(sets))
})

test_that("size filters count distinct genes, in the universe when given, and say what they dropped", {
  f <- write_bytes("A\ta\tg1\tg2\tg3\nB\tb\tg1\tg1\nC\tc\tg4\tg5\tg6\tg7\nD\td\n")
  expect_message(x <- suppressWarnings(read_gmt(f, as = "list", min_size = 2)),
                 "2 of 4 sets dropped: fewer than 2 genes", class = "norvelIO_message")
  expect_identical(names(x), c("A", "C"))
  expect_identical(names(suppressMessages(suppressWarnings(
    read_gmt(f, as = "list", min_size = 1, max_size = 3)))), c("A", "B"))
  universe <- c("g1", "g2", "g4")
  expect_message(y <- suppressWarnings(read_gmt(f, as = "list", min_size = 2, universe = universe)),
                 "3 of 4 sets dropped: fewer than 2 genes in the universe")
  # The genes of a set kept stay as the file holds them.
  expect_identical(y, list(A = c("g1", "g2", "g3")))
  expect_silent(suppressWarnings(read_gmt(f, min_size = 0)))
})

test_that("the shape and policy arguments are checked", {
  f <- write_bytes("A\ta\tx\n")
  expect_error(read_gmt(f, as = "table"), "'as' must be \"sets\", \"list\", \"long\" or \"collection\"",
               fixed = TRUE)
  expect_error(read_gmt(f, duplicates = NA), "'duplicates' must be \"keep\"")
  expect_error(read_gmt(f, unique_genes = NA), "'unique_genes' must be TRUE or FALSE")
  expect_error(read_gmt(f, min_size = -1), "'min_size' must be a single number, 0 or more")
  expect_error(read_gmt(f, min_size = 5, max_size = 2), "'min_size' must not be larger than 'max_size'")
  expect_error(read_gmt(f, universe = 1:3), "'universe' must be NULL or a character vector")
  expect_error(as_gene_sets(1:3), "'x' must be gene sets")
  expect_error(as_gene_sets(list(c("a", "b"))), "must be named by its sets")
  expect_error(as_gene_sets(data.frame(term = "a", gene = "b")), "needs the columns 'set' and 'gene'")
  expect_error(as_gene_sets(list(A = 1:2)), "set 1 \\('A'\\): its genes must be a character vector")
})

test_that("writers refuse what a file cannot hold, and write nothing", {
  out <- withr_tempfile(".gmt")
  writeLines("kept", out)
  cases <- list(
    list(list(A = c("x", "y\tz")), "gene 2 of set 1 \\('A'\\) contains a TAB"),
    list(list(`A\nB` = "x"), "set 1.*name contains a (TAB|line end|newline)"),
    list(data.frame(set = c("A", NA), gene = c("x", "y")), "row 2 has no set"))
  for (case in cases) {
    expect_error(write_gmt(case[[1]], out), case[[2]])
    expect_identical(readLines(out), "kept")
  }
})

test_that("a GeneSetCollection is built as GSEABase builds it, and is taken back", {
  skip_if_not_installed("GSEABase")
  f <- write_bytes(shape_fixture)
  collection <- read_gmt(f, as = "collection")
  expect_s4_class(collection, "GeneSetCollection")
  expect_true(methods::validObject(collection))
  peer <- suppressWarnings(GSEABase::getGmt(f))
  expect_identical(names(collection), names(peer))
  expect_identical(GSEABase::geneIds(collection), GSEABase::geneIds(peer))
  expect_identical(unname(vapply(collection@.Data, GSEABase::description, "")),
                   unname(vapply(peer@.Data, GSEABase::description, "")))
  # The same file gives the same collection every time.
  expect_identical(read_gmt(f, as = "collection"), collection)
  expect_identical(as_gene_sets(peer, as = "list"), read_gmt(f, as = "list"))
  # GSEABase's rules: one name, each gene once.
  dup <- write_bytes("S\ta\tx\tx\ty\nS\tb\tz\n")
  expect_error(suppressWarnings(read_gmt(dup, as = "collection")),
               "a GeneSetCollection holds each name once: use duplicates")
  expect_warning(expect_warning(
    merged <- read_gmt(dup, as = "collection", duplicates = "merge"),
    "the repeats removed \\(a GeneSetCollection holds each gene once per set\\)"), "merged")
  expect_identical(GSEABase::geneIds(merged), list(S = c("x", "y", "z")))
  # Several files: each set's file in its urls.
  z <- write_bytes("Z\tz\tq\n")
  two <- read_gmt(c(f, z), as = "collection")
  expect_identical(two[["Z"]]@urls, z)
  expect_identical(two[["UP"]]@urls, f)
})

test_that("the list shape goes into limma's ids2indices and camera as it is", {
  skip_if_not_installed("limma")
  f <- write_bytes(paste0("UP\tu\t", paste0("G", 1:10, collapse = "\t"), "\n",
                          "MID\tm\t", paste0("G", 21:30, collapse = "\t"), "\n"))
  sets <- read_gmt(f, as = "list")
  genes <- paste0("G", 1:40)
  index <- limma::ids2indices(sets, genes)
  expect_identical(index, list(UP = 1:10, MID = 21:30))
  set.seed(1)
  y <- matrix(rnorm(40 * 6), 40, dimnames = list(genes, NULL))
  y[1:10, 4:6] <- y[1:10, 4:6] + 3
  design <- cbind(1, rep(0:1, each = 3))
  result <- limma::camera(y, index, design)
  expect_identical(rownames(result)[1], "UP")
  expect_identical(result["UP", "Direction"], "Up")
})

test_that("the list shape goes into GSVA as it is", {
  skip_if_not_installed("GSVA")
  f <- write_bytes(paste0("A\ta\t", paste0("G", 1:10, collapse = "\t"), "\n",
                          "B\tb\t", paste0("G", 11:20, collapse = "\t"), "\tNOT_MEASURED\n"))
  sets <- read_gmt(f, as = "list", universe = paste0("G", 1:40), min_size = 5)
  set.seed(2)
  expr <- matrix(rnorm(40 * 5), 40, dimnames = list(paste0("G", 1:40), paste0("s", 1:5)))
  scores <- suppressWarnings(GSVA::gsva(expr, sets, method = "zscore", verbose = FALSE))
  expect_identical(dim(scores), c(2L, 5L))
  expect_identical(rownames(scores), c("A", "B"))
  # The same scores as with the genes listed by hand.
  by_hand <- suppressWarnings(GSVA::gsva(expr, list(A = paste0("G", 1:10), B = paste0("G", 11:20)),
                                         method = "zscore", verbose = FALSE))
  expect_equal(scores, by_hand)
})

realdata <- Sys.getenv("NORVELIO_REALDATA", "/work/shared/realdata")

test_that("the real GMT files keep every set in every shape", {
  skip_if_not(dir.exists(realdata), "no real files here")
  for (path in list.files(file.path(realdata, "gmt"), full.names = TRUE)) {
    sets <- suppressWarnings(read_gmt(path))
    genes <- suppressWarnings(read_gmt(path, as = "list"))
    expect_identical(genes, lapply(sets, `[[`, "genes"), label = basename(path))
    long <- suppressWarnings(read_gmt(path, as = "long"))
    expect_identical(nrow(long), sum(lengths(genes)), label = basename(path))
  }
  yeast <- file.path(realdata, "gmt", "YeastDatabase_GO_gmt.gmt")
  skip_if_not(file.exists(yeast))
  expect_warning(read_gmt(yeast), "2307 sets repeat the name of a set before them")
  merged <- suppressWarnings(read_gmt(yeast, as = "list", duplicates = "merge"))
  expect_length(merged, 6069 - 2307)
  expect_false(anyDuplicated(names(merged)) > 0)
})
