#!/bin/sh
# Runs every test, each suite once per build that adds to what it covers:
# the kernel tests (plain and under AddressSanitizer and
# UndefinedBehaviorSanitizer), the fuzz targets, the R tests against the
# package built with the sanitizers, R CMD check of the built package (its
# R tests, examples and vignette code included) and BiocCheck.  Each step
# ends with the seconds it took; the whole with one line "N passed, M failed".
set -u
cd "$(dirname "$0")/.."
root=$(pwd)
. tools/deps.sh
ensure_test_deps

jobs=$(nproc 2>/dev/null || echo 2)
# The package's sources compile on every core, wherever R builds them.
MAKEFLAGS=-j$jobs
export MAKEFLAGS
mkdir -p build
passed=0
failed=0
count() { passed=$((passed + $1)); failed=$((failed + $2)); }
# What each failed step printed of its failure, repeated at the end, where
# a log cut to its last lines still shows it.
recap=build/failures.txt
: >"$recap"
failed_step() {
  { echo "-- failed: $1"; cat; } >>"$recap"
}
# timed <what> <command>...: runs the command, then says how long it took.
timed() {
  timed_what=$1
  shift
  timed_began=$(date +%s)
  "$@"
  timed_status=$?
  echo "-- $timed_what: $(($(date +%s) - timed_began)) s"
  return "$timed_status"
}

# The NOTEs of an R CMD check log ("* checking ... NOTE" and the lines up to
# the next "* "), less the one every new package gets: the incoming
# feasibility NOTE that says only who the maintainer is and that this is a
# new submission.
check_notes() {
  awk '
    /^\* / { flush(); innote = ($0 ~ /\.\.\. NOTE$/); head = $0; body = ""; next }
    innote { body = body "\n" $0 }
    END { flush() }
    function flush(  rest) {
      if (!innote) return
      rest = body
      if (head ~ /CRAN incoming feasibility/) {
        gsub(/\nMaintainer: [^\n]*/, "", rest)
        gsub(/\n *New submission */, "", rest)
        gsub(/\n[ \t]*/, "", rest)
      }
      if (rest != "") print head body
      innote = 0
    }
  ' "$1"
}

# ctest runs each GoogleTest program whole, in pieces (tests/kernel/
# CMakeLists.txt); the count is per test, from the "[  PASSED  ] N tests."
# and "[  FAILED  ] M tests, listed below:" lines each piece ends with (ctest
# -V puts the piece's number before each line of its output).  A piece that
# fails with no test counted failed (a crash, a sanitizer's report at exit)
# counts one failed test more; an entry that is not a GoogleTest program (the
# .Call table's check) counts as one test.  Prints "passed failed".
kernel_counts() {
  awk '
    /^[0-9]+: \[  PASSED  \] [0-9]+ tests?\.$/ { n = $1 + 0; ok[n] += $5; gtest[n] = 1; next }
    /^[0-9]+: \[  FAILED  \] [0-9]+ tests?, listed below:$/ { n = $1 + 0; bad[n] += $5; gtest[n] = 1; next }
    / Test +#[0-9]+: / {
      n = $0
      sub(/.* Test +#/, "", n)
      n = n + 0
      verdict[n] = ($0 ~ / Passed +[0-9.]+ sec$/) ? "passed" : "failed"
    }
    END {
      p = 0
      f = 0
      entries = 0
      for (n in verdict) {
        entries++
        if (n in gtest) {
          p += ok[n]
          f += bad[n]
          if (verdict[n] == "failed" && bad[n] == 0) f++
        } else if (verdict[n] == "passed") {
          p++
        } else {
          f++
        }
      }
      if (entries == 0) f = 1
      print p, f
    }' "$1"
}

run_kernel_tests() {
  dir=build/$1
  shift
  echo "== kernel tests ($dir)"
  if cmake -S tests/kernel -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$dir.log" 2>&1 &&
     cmake --build "$dir" -j "$jobs" >>"$dir.log" 2>&1; then
    (cd "$dir" && ctest -V -j "$jobs") >>"$dir.log" 2>&1
    set -- $(kernel_counts "$dir.log")
    echo "kernel tests ($dir): $1 passed, $2 failed"
    count "$1" "$2"
    if [ "$2" != 0 ]; then
      grep -E "\*\*\*|^[0-9]+: \[  FAILED  \] [^0-9]" "$dir.log" | head -n 40
      grep -E "\*\*\*|\[  FAILED  \] [^0-9]|Failure$|Expected|Which is|actual|ERROR: |runtime error" "$dir.log" |
        head -n 40 | failed_step "kernel tests ($dir)"
    fi
  else
    tail -n 40 "$dir.log"
    tail -n 20 "$dir.log" | failed_step "building the kernel tests ($dir)"
    count 0 1
  fi
}
kernel_tests() {
  mkdir -p build/kernel build/kernel-sanitized
  run_kernel_tests kernel
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_kernel_tests kernel-sanitized -DNORVELIO_SANITIZE=ON
}

# The R-free layers built for Windows with MinGW-w64 (tools/mingw.sh):
# one step.
windows_build() {
  echo "== Windows build of the kernel and the formats layer"
  if sh tools/mingw.sh >build/mingw.log 2>&1; then
    tail -n 1 build/mingw.log
    count 1 0
  else
    tail -n 30 build/mingw.log
    tail -n 10 build/mingw.log | failed_step "Windows build (MinGW-w64)"
    count 0 1
  fi
}

# Each fuzz target counts once: it passes when replaying its seed corpus
# and FUZZ_SECONDS of fuzzing find nothing.
fuzz_targets() {
  echo "== fuzz targets (seed corpus and ${FUZZ_SECONDS:-30} s each)"
  FUZZ_BUILD=$root/build/fuzz FUZZ_SECONDS=${FUZZ_SECONDS:-30} sh tests/fuzz/run.sh >build/fuzz.log 2>&1
  grep -E "^== fuzz|^fuzz:|finding:|ERROR: |runtime error" build/fuzz.log | head -n 40
  fuzz_summary=$(tail -n 1 build/fuzz.log)
  fuzz_passed=$(echo "$fuzz_summary" | sed -n 's/^\([0-9][0-9]*\) passed, \([0-9][0-9]*\) failed$/\1/p')
  fuzz_failed=$(echo "$fuzz_summary" | sed -n 's/^\([0-9][0-9]*\) passed, \([0-9][0-9]*\) failed$/\2/p')
  if [ -n "$fuzz_passed" ]; then count "$fuzz_passed" "$fuzz_failed"; else count 0 1; fi
  if [ "${fuzz_failed:-1}" != 0 ]; then
    grep -E "^fuzz:|finding:|ERROR: |runtime error|SUMMARY: |#[0-9]+ 0x" build/fuzz.log | head -n 40 |
      failed_step "fuzz targets"
  fi
}

# The testthat suite against the package built with AddressSanitizer and
# UndefinedBehaviorSanitizer; counted as one step.
sanitized_r_tests() {
  echo "== R tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  SANITIZED_BUILD=$root/build/sanitized sh tests/sanitized/run.sh >build/sanitized.log 2>&1
  san_summary=$(tail -n 1 build/sanitized.log)
  echo "$san_summary"
  if echo "$san_summary" | grep -q "^[0-9][0-9]* passed, 0 failed$"; then
    count 1 0
  else
    tail -n 40 build/sanitized.log
    grep -E "(Failure|Error) \(|ERROR: |runtime error|SUMMARY: " build/sanitized/test.log 2>/dev/null |
      head -n 20 | failed_step "R tests under the sanitizers"
    tail -n 10 build/sanitized.log | failed_step "R tests under the sanitizers (end of log)"
    count 0 1
  fi
}

# The package as it ships: R CMD build compiles it once to build the
# vignette, the one build of the vignette.
# R CMD build (for the vignette), R CMD check and BiocCheck each install
# the package: the compiler cache lets the first install's compile serve
# the other two, whose sources and flags are the same.
use_compiler_cache() {
  command -v ccache >/dev/null 2>&1 || return 0
  R_MAKEVARS_USER=$root/build/Makevars.ccache
  printf 'CXX17 = ccache %s\nCC = ccache %s\n' "$(R CMD config CXX17)" "$(R CMD config CC)" \
    >"$R_MAKEVARS_USER"
  # Each install compiles in a folder of its own: the folder is no part of
  # what an object is made from.
  CCACHE_DIR=$root/build/ccache CCACHE_NOHASHDIR=1
  export R_MAKEVARS_USER CCACHE_DIR CCACHE_NOHASHDIR
  rm -rf "$CCACHE_DIR"
}

package_build() {
  echo "== R package: build"
  rm -f build/norvelIO_*.tar.gz
  if (R CMD build --no-manual . && mv norvelIO_*.tar.gz build/) >build/rbuild.log 2>&1; then
    return 0
  fi
  tail -n 40 build/rbuild.log
  tail -n 20 build/rbuild.log | failed_step "building the package"
  count 0 1
  return 1
}

# As CRAN checks a new package, with the checks that need the network off
# (the incoming checks against CRAN's database, the system clock compared
# with a time server).  Passes with no ERROR, no WARNING and no NOTE but the
# new-submission one.  The check's run of the tests is the testthat suite's
# run on the plain build, as a developer's or CI's run (NOT_CRAN: the tests
# that build packages or write outside the temporary directory run too),
# counted per test; the vignette's code runs, its output (built by R CMD
# build from the same sources) is not built again.
# The shared library carries the debugging information of R's own -g flags
# (5 MB of the 6 MB installed), so the installed-size NOTE is held at 8 MB
# instead of CRAN's 5.
# Examples are timed against a 15 s limit, not CRAN's 5 s: the shared test
# machines run them several times slower, and loading a suggested
# Bioconductor package alone (as_summarized_experiment's example) takes 5 s
# there; speed is the benchmark's to judge.
package_check() {
  echo "== R CMD check --as-cran, with the R tests (testthat)"
  summary=$root/build/testthat-summary.txt
  rm -f "$summary"
  (cd build && NOT_CRAN=true NORVELIO_TEST_SUMMARY="$summary" _R_CHECK_FORCE_SUGGESTS_=false \
     _R_CHECK_CRAN_INCOMING_REMOTE_=false _R_CHECK_SYSTEM_CLOCK_=false \
     _R_CHECK_EXAMPLE_TIMING_THRESHOLD_=15 _R_CHECK_PKG_SIZES_THRESHOLD_=8 \
     R CMD check --as-cran --no-manual --no-build-vignettes norvelIO_*.tar.gz >check.log 2>&1)
  check_status=$?
  if [ -f "$summary" ]; then
    set -- $(cat "$summary")
    echo "R tests (testthat): $1 passed, $2 failed"
    count "$1" "$2"
    if [ "$2" != 0 ]; then
      tail -n 60 build/norvelIO.Rcheck/tests/testthat.Rout.fail
      grep -E "(Failure|Error) \(" build/norvelIO.Rcheck/tests/testthat.Rout.fail | head -n 20 |
        failed_step "R tests (testthat)"
    fi
  else
    echo "R tests (testthat): no summary written"
    echo "no summary written" | failed_step "R tests (testthat)"
    count 0 1
  fi
  if [ "$check_status" = 0 ]; then
    grep "Status:" build/check.log
    if grep -q -E "Status: .*(ERROR|WARNING)" build/check.log; then
      grep -B 1 -A 15 -E "\.\.\. (ERROR|WARNING)$" build/check.log | head -n 60
      grep -B 1 -A 15 -E "\.\.\. (ERROR|WARNING)$" build/check.log | head -n 30 |
        failed_step "R CMD check"
      count 0 1
    elif other_notes=$(check_notes build/check.log) && [ -n "$other_notes" ]; then
      echo "$other_notes" | head -n 60
      echo "$other_notes" | head -n 30 | failed_step "R CMD check (NOTE)"
      count 0 1
    else
      count 1 0
    fi
  else
    tail -n 40 build/check.log
    tail -n 30 build/check.log | failed_step "R CMD check"
    count 0 1
  fi
}

# Bioconductor's checks of the built package, with the checks that look
# things up on the network off (whether the package is on CRAN, its
# maintainer on the support site, the list of deprecated packages, and the
# version number, which is judged against Bioconductor's current release and
# devel versions fetched from its site).
# Passes with no ERROR and no WARNING; its NOTEs are printed.
bioccheck() {
  echo "== BiocCheck"
  if (cd build && Rscript -e '
        res <- BiocCheck::BiocCheck(list.files(pattern = "^norvelIO_.*[.]tar[.]gz$")[1],
                                    `no-check-CRAN` = TRUE, `no-check-bioc-help` = TRUE,
                                    `no-check-deprecated` = TRUE, `no-check-version-num` = TRUE)
        cat(sprintf("BiocCheck: %d ERROR, %d WARNING, %d NOTE\n", length(res$error),
                    length(res$warning), length(res$note)))
        quit(status = if (length(res$error) + length(res$warning) > 0) 1 else 0)
      ') >build/bioccheck.log 2>&1; then
    grep -E "^BiocCheck:|\* NOTE" build/bioccheck.log
    count 1 0
  else
    grep -E "^BiocCheck:|ERROR|WARNING" build/bioccheck.log | head -n 20
    tail -n 20 build/bioccheck.log
    grep -E "ERROR|WARNING" build/bioccheck.log | head -n 20 | failed_step "BiocCheck"
    count 0 1
  fi
}

timed "kernel tests" kernel_tests
timed "Windows build" windows_build
timed "fuzz targets" fuzz_targets
# The R tests under the sanitizers run alongside the package's build and
# checks: past their compiles, each of the two runs in one R process at a
# time, on one core, so together they keep two busy.  That step's report,
# its time and its count come after the checks'.
rm -f build/sanitized-step.count
(
  passed=0
  failed=0
  timed "R tests under the sanitizers" sanitized_r_tests
  echo "$passed $failed" >build/sanitized-step.count
) >build/sanitized-step.out 2>&1 &
sanitized_step=$!
use_compiler_cache
if timed "R package build" package_build; then
  timed "R CMD check" package_check
  timed "BiocCheck" bioccheck
fi
wait "$sanitized_step"
cat build/sanitized-step.out
if [ -s build/sanitized-step.count ]; then
  count $(cat build/sanitized-step.count)
else
  echo "the step did not end" | failed_step "R tests under the sanitizers"
  count 0 1
fi

if [ -s "$recap" ]; then
  echo "== what failed"
  cat "$recap"
fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
