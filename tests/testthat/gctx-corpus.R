# A corpus of damaged and hostile GCTX files, read in this process (a child
# of the test), which then writes over each file it read and exits.
# Usage: Rscript gctx-corpus.R DIR.  One line per file on standard output:
# its name, "ok" or "error", and the error's message; the test then asks
# that the process ended normally and that every error named its file.

args <- commandArgs(TRUE)
dir <- args[1]
dir.create(dir, showWarnings = FALSE)
suppressPackageStartupMessages(library(norvelIO))

# A valid file to damage: metadata of every type, compressed or not.
base_matrix <- function() {
  set.seed(7)
  x <- matrix(rnorm(40 * 12), 40, 12,
              dimnames = list(sprintf("g%02d", 1:40), sprintf("s%02d", 1:12)))
  attr(x, "rdesc") <- data.frame(sym = sprintf("SYM%d", 1:40), n = 1:40,
                                 row.names = rownames(x))
  attr(x, "cdesc") <- data.frame(dose = runif(12), cell = sample(letters, 12, TRUE),
                                 row.names = colnames(x))
  x
}
path <- function(name) file.path(dir, paste0(name, ".gctx"))
valid <- function(name, level = 0L) {
  write_gctx(base_matrix(), path(name), chunk = c(10, 3), compression_level = level)
  path(name)
}

# Bytes flipped at random places: anywhere, or within the first 2 KB where
# HDF5 keeps the superblock and the root group's headers.
for (k in 1:60) {
  f <- valid(sprintf("flip%02d", k), level = if (k %% 2) 0L else 6L)
  b <- readBin(f, "raw", file.size(f))
  set.seed(k)
  span <- if (k <= 30) length(b) else min(2048L, length(b))
  at <- sample(span, 1 + k %% 8)
  b[at] <- as.raw(bitwXor(as.integer(b[at]), sample(1:255, length(at), TRUE)))
  writeBin(b, f)
}
# Cut short.
for (k in 1:5) {
  f <- valid(sprintf("cut%d", k))
  b <- readBin(f, "raw", file.size(f))
  writeBin(b[seq_len(floor(length(b) * k / 6))], f)
}

# Hand-built layouts: each a list of datasets (path = value) and links.
build <- function(name, datasets, links = list()) {
  f <- path(name)
  unlink(f)
  fid <- rhdf5::H5Fcreate(f)
  groups <- unique(unlist(lapply(c(names(datasets), vapply(links, `[[`, "", "group")),
                                 function(p) {
    parts <- strsplit(sub("^/", "", if (p %in% names(datasets)) dirname(p) else p), "/")[[1]]
    vapply(seq_along(parts), function(i) paste(parts[1:i], collapse = "/"), "")
  })))
  for (g in groups[order(nchar(groups))]) {
    if (!rhdf5::H5Lexists(fid, g)) rhdf5::H5Gclose(rhdf5::H5Gcreate(fid, g))
  }
  rhdf5::H5Fclose(fid)
  for (p in names(datasets)) {
    v <- datasets[[p]]
    if (is.list(v) && !is.data.frame(v)) {
      rhdf5::h5createDataset(f, p, v$dims, storage.mode = v$mode, size = v$size,
                             chunk = v$chunk, level = 6)
    } else {
      rhdf5::h5write(v, f, p)
    }
  }
  fid <- rhdf5::H5Fopen(f)
  for (l in links) {
    gid <- rhdf5::H5Gopen(fid, l$group)
    rhdf5::H5Lcreate_external(l$target_file, l$target, gid, l$name)
    rhdf5::H5Gclose(gid)
  }
  rhdf5::H5Fclose(fid)
  invisible(f)
}
m <- matrix(1:6 / 2, 3, 2)
ids <- list("/0/META/ROW/id" = c("a", "b", "c"), "/0/META/COL/id" = c("x", "y"))
mat <- list("/0/DATA/0/matrix" = m)
build("matrix_text", c(list("/0/DATA/0/matrix" = matrix(letters[1:6], 3, 2)), ids))
build("matrix_1d", c(list("/0/DATA/0/matrix" = 1:6 / 2), ids))
build("matrix_3d", c(list("/0/DATA/0/matrix" = array(1:12 / 2, c(3, 2, 2))), ids))
build("ids_2d", c(mat, list("/0/META/ROW/id" = matrix(letters[1:6], 3, 2),
                            "/0/META/COL/id" = c("x", "y"))))
build("ids_short", c(mat, list("/0/META/ROW/id" = c("a", "b"), "/0/META/COL/id" = c("x", "y"))))
build("ids_compound", c(mat, list("/0/META/ROW/id" = data.frame(a = 1:3, b = c("p", "q", "r")),
                                  "/0/META/COL/id" = c("x", "y"))))
build("field_short", c(mat, ids, list("/0/META/ROW/sym" = c("A", "B"))))
build("field_compound", c(mat, ids, list("/0/META/COL/pair" = data.frame(a = 1:2, b = 3:4))))
build("no_meta", mat)
build("no_col", c(mat, ids[1]))
build("data_is_dataset", c(list("/0/DATA/0" = 1:3), ids))
# Sizes that lie: ids and a matrix declared far larger than the file.
build("ids_1e9", list("/0/DATA/0/matrix" = list(dims = c(1e9, 2), mode = "double", chunk = c(1000, 1)),
                      "/0/META/ROW/id" = list(dims = 1e9, mode = "character", size = 8, chunk = 1000),
                      "/0/META/COL/id" = c("x", "y")))
build("matrix_1e9", c(list("/0/DATA/0/matrix" = list(dims = c(3, 1e9), mode = "double",
                                                      chunk = c(3, 1000))),
                      list("/0/META/ROW/id" = c("a", "b", "c"))))
# External links: for the matrix, an id and a field, to a missing file and
# to a file that exists.
# (The target is named .h5, so that the loop below leaves it alone.)
other <- sub("[.]gctx$", ".h5", valid("linked_target"))
invisible(file.rename(path("linked_target"), other))
build("link_matrix_missing", c(ids), links = list(list(group = "/0/DATA/0", name = "matrix",
                                                       target_file = "/nonexistent.h5",
                                                       target = "/x")))
suppressWarnings(build("link_matrix_other", c(ids),
                       links = list(list(group = "/0/DATA/0", name = "matrix",
                                         target_file = other, target = "/0/DATA/0/matrix"))))
build("link_id_missing", c(mat, ids[2]), links = list(list(group = "/0/META/ROW", name = "id",
                                                           target_file = "/nonexistent.h5",
                                                           target = "/x")))
build("link_field_missing", c(mat, ids), links = list(list(group = "/0/META/COL", name = "dose",
                                                           target_file = "/nonexistent.h5",
                                                           target = "/x")))
build("link_field_other", c(mat, ids), links = list(list(group = "/0/META/COL", name = "dose",
                                                         target_file = other,
                                                         target = "/0/META/COL/dose")))
# A file written by write_gctx whose recorded field became a link.
f <- valid("recorded_field_link")
rhdf5::h5delete(f, "/0/META/COL/dose")
fid <- rhdf5::H5Fopen(f)
gid <- rhdf5::H5Gopen(fid, "/0/META/COL")
rhdf5::H5Lcreate_external("/nonexistent.h5", "/x", gid, "dose")
rhdf5::H5Gclose(gid)
rhdf5::H5Fclose(fid)

read_all <- function(f) {
  m <- read_gctx(f)
  read_gctx(f, cols = 1, meta = FALSE)
  lz <- read_gctx(f, lazy = TRUE)
  read_gctx_meta(f, "row")
  read_gctx_meta(f, "col")
  invisible(m)
}
for (f in sort(list.files(dir, pattern = "[.]gctx$", full.names = TRUE))) {
  started <- Sys.time()
  res <- tryCatch({
    suppressWarnings(read_all(f))
    "ok\t"
  }, error = function(e) paste0("error\t", gsub("[\t\n]", " ", conditionMessage(e))))
  # Nothing of the read stays open: the path can be written at once.
  written <- tryCatch({
    write_gctx(base_matrix(), f)
    "written"
  }, error = function(e) paste("not written:", conditionMessage(e)))
  cat(basename(f), res, written, sprintf("%.1f", as.numeric(Sys.time() - started, units = "secs")),
      sep = "\t")
  cat("\n")
}
cat("done\n")
