#!/bin/sh
# The whole benchmark in one command, from the root of the repository:
#
#   sh bench/run.sh [--quick] [other flags of bench/run.R]
#
# installs what is missing (Debian's R packages of the peers), installs this
# tree's norvelIO into a temporary library, runs bench/run.R (peer tables,
# agreement, peak memory, linearity, targets) and then the number-conversion
# micro-benchmark.  Generated files stay in the temporary directory.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
. tools/deps.sh
ensure_build_deps
need_r_package bench r-cran-bench
need_r_package data.table r-cran-data.table
need_r_package GSEABase r-bioc-gseabase
need_r_package qusage r-bioc-qusage
need_r_package GSA r-cran-gsa
need_r_package R.utils r-cran-r.utils
need_r_package readr r-cran-readr
need_r_package vroom r-cran-vroom
# The compressors that make the compressed inputs, and the decoders timed
# beside them.
for tool in gzip:gzip bzip2:bzip2 xz:xz-utils zstd:zstd igzip:isal; do
  command -v "${tool%%:*}" >/dev/null 2>&1 || need_debian "${tool#*:}"
done
command -v cmake >/dev/null 2>&1 || need_debian cmake

work=$(mktemp -d "${TMPDIR:-/tmp}/norvelio-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/lib" "$work/src"
tar -C "$root" --exclude=./.git --exclude=./build -cf - . | tar -C "$work/src" -xf -
if R CMD INSTALL --library="$work/lib" "$work/src" >"$work/install.log" 2>&1; then
  R_LIBS="$work/lib${R_LIBS:+:$R_LIBS}"
  export R_LIBS
else
  echo "norvelIO did not install (timing the peers only):"
  tail -n 20 "$work/install.log"
fi

# The strings-alone measure beside the CHIP and RNA-seq readers.
cp bench/floor/strings.c "$work/norvelio_bench_floor.c"
if (cd "$work" && R CMD SHLIB -o norvelio_bench_floor.so norvelio_bench_floor.c >"$work/floor.log" 2>&1); then
  NORVELIO_BENCH_FLOOR="$work/norvelio_bench_floor.so"
  export NORVELIO_BENCH_FLOOR
fi

Rscript bench/run.R "$@"

echo
echo "## Number conversion"
echo
case " $* " in
  *" --quick "*) sh bench/numconv/run.sh 200000 5 ;;
  *) sh bench/numconv/run.sh ;;
esac
