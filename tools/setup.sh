#!/bin/sh
# Sets up a fresh Debian machine, installs norvelIO and runs it on the
# example files shipped with the package.
set -eu
cd "$(dirname "$0")/.."
. tools/deps.sh
ensure_build_deps
ensure_vignette_deps

# Built with its vignette, so that vignette("getting-started", package =
# "norvelIO") finds it once installed.
mkdir -p build
R CMD build --no-manual . >build/build.log 2>&1 || { cat build/build.log; exit 1; }
tarball=$(ls -t norvelIO_*.tar.gz | head -n 1)
mv "$tarball" build/
# Installs into R's site library (or the user library when that is not writable).
R CMD INSTALL "build/$tarball" >build/install.log 2>&1 || { cat build/install.log; exit 1; }
Rscript tools/demo.R
