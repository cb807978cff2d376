# Installs what is missing on a Debian machine: R, and the Debian packages
# that building and testing norvelIO needs.  Sourced by setup.sh and test.sh.
# Usage: need_debian <package>...   (installs only the absent ones)

if [ "$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi
apt_updated=

need_debian() {
  missing=
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
      missing="$missing $p"
  done
  [ -n "$missing" ] || return 0
  echo "Installing:$missing"
  if [ -z "$apt_updated" ]; then
    $SUDO apt-get update -qq
    apt_updated=1
  fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
}

need_r_package() {
  # $1: R package name, $2: Debian package that provides it
  Rscript -e "quit(status = !requireNamespace('$1', quietly = TRUE))" 2>/dev/null ||
    need_debian "$2"
}

ensure_build_deps() {
  command -v Rscript >/dev/null 2>&1 || need_debian r-base-core r-base-dev
  command -v g++ >/dev/null 2>&1 || need_debian g++
  need_r_package cpp11 r-cran-cpp11
  # The decoders of compressed input, and libcurl for URL input (ISA-L,
  # zstd and libcurl are optional to the package, but installed here so
  # that every road is built and tested).
  need_debian zlib1g-dev libbz2-dev liblzma-dev libzstd-dev libisal-dev libcurl4-openssl-dev
}

# Building the vignette (R CMD build, which tools/setup.sh runs with the
# vignette so that the installed package holds it).
ensure_vignette_deps() {
  need_r_package knitr r-cran-knitr
  need_r_package rmarkdown r-cran-rmarkdown
  command -v pandoc >/dev/null 2>&1 || need_debian pandoc
}

ensure_test_deps() {
  ensure_build_deps
  ensure_vignette_deps
  need_r_package testthat r-cran-testthat
  # Suggested: as_summarized_experiment() and its tests
  need_r_package SummarizedExperiment r-bioc-summarizedexperiment
  need_r_package S4Vectors r-bioc-s4vectors
  # GCTX (HDF5) reading and writing, and its lazy matrices
  need_r_package rhdf5 r-bioc-rhdf5
  need_r_package HDF5Array r-bioc-hdf5array
  # GSVA scoring the container of a lazy GCTX matrix (tests)
  need_r_package GSVA r-bioc-gsva
  # Block processing of lazy GCTX matrices on workers (README, tests)
  need_r_package BiocParallel r-bioc-biocparallel
  # The gene-set shapes go into these as they are (tests, examples); the
  # GeneSetCollection shape needs GSEABase; data.table is the long shape's
  # reference in bench/genesets.R
  need_r_package GSEABase r-bioc-gseabase
  need_r_package GSVA r-bioc-gsva
  need_r_package limma r-bioc-limma
  need_r_package data.table r-cran-data.table
  # Bioconductor's checks of the package (tools/test.sh runs them offline)
  need_r_package BiocCheck r-bioc-bioccheck
  # R's reader of NEWS.md, which BiocCheck's check of the NEWS calls
  need_r_package xml2 r-cran-xml2
  # The tools R CMD check --as-cran needs for a complete check: qpdf (size
  # of PDFs) and checkbashisms (configure and cleanup).
  command -v qpdf >/dev/null 2>&1 || need_debian qpdf
  command -v checkbashisms >/dev/null 2>&1 || need_debian devscripts
  command -v cmake >/dev/null 2>&1 || need_debian cmake
  # One compile of the package for the three installs of tools/test.sh
  command -v ccache >/dev/null 2>&1 || need_debian ccache
  [ -f /usr/include/gtest/gtest.h ] || need_debian libgtest-dev
  # The Windows build of the R-free layers (tools/mingw.sh), with zlib's
  # MinGW-w64 build
  need_debian g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  # libFuzzer (tests/fuzz/run.sh)
  command -v clang++-14 >/dev/null 2>&1 || need_debian clang-14
  need_debian libclang-rt-14-dev
}
