# The main job on the example files shipped in inst/extdata.
library(norvelIO)

example <- function(name) system.file("extdata", name, package = "norvelIO")

sets <- list(
  list(name = "HYPOXIA_UP", description = "genes up in hypoxia",
       genes = c("VEGFA", "SLC2A1", "PGK1", "CA9")),
  list(name = "CELL_CYCLE", description = "G2/M checkpoint",
       genes = c("CCNB1", "CDK1", "PLK1")),
  list(name = "EMPTY_SET", description = "a set without genes", genes = character())
)
out <- file.path(tempdir(), "demo.gmt")
write_gmt(sets, out)
cat("== write_gmt: wrote", length(sets), "sets to", out, "\n")
cat(readLines(out), sep = "\n")

gmt <- read_gmt(example("example.gmt"))
cat("\n== read_gmt(example.gmt):", length(gmt), "sets:",
    paste(head(names(gmt), 4), collapse = ", "), "\n")
str(gmt[[1]])
gct <- read_gct(example("example.gct"), keep.desc = TRUE)
cat("\n== read_gct(example.gct):", nrow(gct), "features x", ncol(gct), "samples\n")
print(head(gct, 3))
chip <- read_chip(example("example.chip"))
cat("\n== read_chip(example.chip):", nrow(chip), "probes\n")
print(head(chip, 3))
tab <- read_varnex_exprs(example("example_varnex.txt"))
cat("\n== read_varnex_exprs(example_varnex.txt):", nrow(tab), "features,",
    ncol(tab), "columns\n")
print(head(tab, 3))
pathways <- read_gmt(example("example.gmt"), as = "list")
cat("\n== read_gmt(example.gmt, as = \"list\"): the named list fgsea and GSVA take\n")
str(head(pathways, 2))
classes <- read_cls(example("example.cls"))
cat("\n== read_cls(example.cls):", length(classes), "samples in the classes",
    paste(levels(classes), collapse = ", "), "\n")
stats <- read_rnk(example("example.rnk"))
cat("\n== read_rnk(example.rnk):", length(stats), "genes, highest first\n")
print(head(stats, 4))

# The set-up builds the package with its vignette: it must be installed.
found <- vignette(package = "norvelIO")$results
if (!"getting-started" %in% found[, "Item"]) stop("the vignette 'getting-started' is not installed")
cat("\n== vignette(\"getting-started\", package = \"norvelIO\") is installed\n")
