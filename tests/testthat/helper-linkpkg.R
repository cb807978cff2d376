# Builds and installs the test package tests/linkpkg into a temporary
# library, against the norvelIO installed in this session's library: it
# reaches the kernel through norvelIO/norvelIO_api.h alone, as another
# package with 'LinkingTo: norvelIO' would.

linkpkg_env <- new.env()

# Skips when this machine cannot build a package from source.
skip_if_cannot_build_packages <- function() {
  skip_on_cran()
  r <- file.path(R.home("bin"), "R")
  cc <- suppressWarnings(system2(r, c("CMD", "config", "CC"), stdout = TRUE, stderr = TRUE))
  compiler <- strsplit(trimws(cc[length(cc)]), "\\s+")[[1]][1]
  skip_if(is.na(compiler) || Sys.which(compiler) == "",
          "no C compiler to build the test package")
  skip_if_not(dir.exists(test_path("..", "linkpkg")),
              "the test package's sources are not at hand")
}

linkpkg_library <- function() {
  if (!is.null(linkpkg_env$lib)) return(linkpkg_env$lib)
  lib <- tempfile("linklib")
  dir.create(lib)
  src <- tempfile("linksrc")
  dir.create(src)
  file.copy(test_path("..", "linkpkg"), src, recursive = TRUE)
  # Under the sanitizers the installing R loads the instrumented norvelIO.
  env <- child_r_env()
  r <- file.path(R.home("bin"), "R")
  out <- system2(r, c("CMD", "INSTALL", "--no-multiarch", paste0("--library=", shQuote(lib)),
                      shQuote(file.path(src, "linkpkg"))),
                 env = env, stdout = TRUE, stderr = TRUE)
  if (!dir.exists(file.path(lib, linkpkg_name)))
    stop("the test package did not install:\n", paste(out, collapse = "\n"))
  linkpkg_env$lib <- lib
  lib
}

# The test package's namespace, loaded from the temporary library.  (Its
# name is not written as a literal in a call: R CMD check would take it for
# an undeclared dependency of the tests.)
linkpkg_name <- "norvelIOlink"
linkpkg <- function() {
  lib <- linkpkg_library()
  loadNamespace(linkpkg_name, lib.loc = c(lib, .libPaths()))
}

linkpkg_call <- function(name, ...) get(name, envir = linkpkg())(...)
