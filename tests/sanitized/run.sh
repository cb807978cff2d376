#!/bin/sh
# Runs the R test suite (tests/testthat) against the package built with
# AddressSanitizer and UndefinedBehaviorSanitizer.  R itself is not
# instrumented, so the sanitizer runtime is preloaded into it.  R keeps its
# own heap reachable until it exits, so leak detection stays on for the whole
# process (lsan.supp exempts only the tools R's front end runs first); any
# ASan or UBSan report ends the run.  Ends with one line "N passed, M failed"
# (from testthat).
#
#   SANITIZED_BUILD  build and library folder (default build/sanitized)
set -u
cd "$(dirname "$0")/../.."
root=$(pwd)
out=${SANITIZED_BUILD:-$root/build/sanitized}
rm -rf "$out" && mkdir -p "$out/lib" "$out/src"

cat >"$out/Makevars" <<MAKEVARS
CXXFLAGS = -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined
CFLAGS = -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined
LDFLAGS = -fsanitize=address,undefined
MAKEVARS

# A clean copy of the package sources (no objects of other builds).
tar --exclude=.git --exclude=./build -cf - . | (cd "$out/src" && tar -xf -)
if ! R_MAKEVARS_USER="$out/Makevars" R CMD INSTALL --no-test-load --library="$out/lib" \
     "$out/src" >"$out/install.log" 2>&1; then
  tail -n 30 "$out/install.log"
  echo "0 passed, 1 failed"
  exit 1
fi

asan=$(${CC:-gcc} -print-file-name=libasan.so)
ubsan=$(${CC:-gcc} -print-file-name=libubsan.so)
LD_PRELOAD="$asan $ubsan" \
ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_odr_violation=0" \
LSAN_OPTIONS="suppressions=$root/tests/sanitized/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
NORVELIO_SANITIZED=1 R_LIBS="$out/lib" Rscript tests/sanitized/testthat.R "$out/summary.txt" >"$out/test.log" 2>&1
status=$?
grep -E "ERROR: (Address|Leak)Sanitizer|runtime error|SUMMARY: " "$out/test.log" | head -n 20
if [ -f "$out/summary.txt" ] && [ "$status" = 0 ]; then
  set -- $(cat "$out/summary.txt")
  echo "$1 passed, $2 failed"
else
  tail -n 40 "$out/test.log"
  echo "0 passed, 1 failed"
  exit 1
fi
