#!/bin/sh
# Builds the number-conversion micro-benchmark in a temporary folder and
# runs it: ns per value for atof and atoi against parseDouble and parseInt.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(mktemp -d "${TMPDIR:-/tmp}/norvelio-numconv.XXXXXX")
trap 'rm -rf "$build"' EXIT
cmake -S "$here" -B "$build" >"$build/cmake.log" 2>&1 || { cat "$build/cmake.log"; exit 1; }
cmake --build "$build" -j 2 >"$build/build.log" 2>&1 || { tail -n 40 "$build/build.log"; exit 1; }
"$build/numconv_bench" "$@"
