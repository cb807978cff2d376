#!/bin/sh
# Builds the fuzz targets (tests/fuzz/fuzz_<name>.cpp) with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer against the kernel sources,
# replays each seed corpus (tests/fuzz/corpus/<name>/) and then fuzzes each
# target for FUZZ_SECONDS seconds (default 60; 0 replays only), FUZZ_JOBS
# targets at a time.  A target passes when neither the replay nor the
# fuzzing run finds anything; a finding leaves its input in
# $FUZZ_BUILD/artifacts/.  fuzz_readers.cpp links the reader routines and
# R's library and runs them in an embedded R.
#
#   FUZZ_BUILD    build and work folder (default build/fuzz)
#   FUZZ_TARGETS  names of the targets to run (default: all)
#   FUZZ_SECONDS  fuzzing time per target
#   FUZZ_JOBS     compilers and targets running at once (default 2)
#
# Ends with the total of executions and one line "N passed, M failed".
set -u
cd "$(dirname "$0")/../.."
root=$(pwd)
out=${FUZZ_BUILD:-$root/build/fuzz}
seconds=${FUZZ_SECONDS:-60}
cxx=${FUZZ_CXX:-clang++-14}
jobs=${FUZZ_JOBS:-2}
mkdir -p "$out/obj" "$out/artifacts" "$out/corpus"

targets=${FUZZ_TARGETS:-$(ls tests/fuzz/fuzz_*.cpp | sed 's|.*/fuzz_\(.*\)\.cpp|\1|')}
rinclude=$(Rscript -e "cat(R.home('include'))")
# The decoders' libraries, as the package links them: ISA-L and libzstd
# where the machine has them.
decode_defines=
decode_libs="-lz -lbz2 -llzma -pthread"
if [ -f /usr/include/isa-l/igzip_lib.h ]; then
  decode_defines="$decode_defines -DNORVELIO_HAVE_ISAL"
  decode_libs="$decode_libs -lisal"
fi
if [ -f /usr/include/zstd.h ]; then
  decode_defines="$decode_defines -DNORVELIO_HAVE_ZSTD"
  decode_libs="$decode_libs -lzstd"
fi
# NORVELIO_TESTING: the test seams (failing allocations, failing calls of
# the writers' sink) exist, as in the kernel tests; unused, they change
# nothing.
flags="-std=c++17 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined
  -fno-sanitize-recover=undefined -I$root/inst/include -I$root/src/kernel -I$root/src
  -I$root/tests/kernel/support -I$rinclude $decode_defines -DNORVELIO_TESTING"

# The package's sources under the folders named, from its one list
# (src/sources.txt).
listed() {
  for folder in "$@"; do sed -n "s|^\\($folder/.*\\.cpp\\)\$|src/\\1|p" src/sources.txt; done
}
# Kernel, formats layer and support objects, rebuilt when their source (or
# any header) is newer.
rfree=$(listed kernel formats)
sources="$rfree tests/kernel/support/console.cpp tests/kernel/support/abandon.cpp"
newest_header=$(ls -t inst/include/norvelIO/*.h src/kernel/*/*.h src/formats/*.h tests/fuzz/*.h | head -n 1)
object() { echo "$out/obj/$(echo "$1" | tr / _ | sed 's/\.cpp$/.o/')"; }
objects=
for src in $sources; do objects="$objects $(object "$src")"; done
for src in $sources; do
  obj=$(object "$src")
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ "$newest_header" -nt "$obj" ]; then
    echo "$src $obj"
  fi
done | xargs -r -P "$jobs" -n 2 sh -c \
  "$cxx $(echo $flags) -fsanitize=fuzzer-no-link -c \"\$0\" -o \"\$1\" || { rm -f \"\$1\"; exit 1; }" ||
  { echo "fuzz: building the kernel failed"; echo "0 passed, 1 failed"; exit 1; }

# The reader routines and the R boundary, for fuzz_readers.cpp, which runs
# them in an embedded R.
rhome=$(R RHOME)
cpp11=$(Rscript -e "cat(system.file('include', package = 'cpp11'))")
rsources=$(listed r_interface)
robjects=
for src in $rsources; do robjects="$robjects $(object "$src")"; done
for src in $rsources; do
  obj=$(object "$src")
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ "$newest_header" -nt "$obj" ] ||
     [ -n "$(find src/r_interface -name '*.h' -newer "$obj" | head -n 1)" ]; then
    echo "$src $obj"
  fi
done | xargs -r -P "$jobs" -n 2 sh -c \
  "$cxx $(echo $flags) -I$cpp11 -Isrc/r_interface -fsanitize=fuzzer-no-link -c \"\$0\" -o \"\$1\" || { rm -f \"\$1\"; exit 1; }" ||
  { echo "fuzz: building the R interface failed"; echo "0 passed, 1 failed"; exit 1; }
kernel_objects=
for src in $rfree; do kernel_objects="$kernel_objects $(object "$src")"; done
link_for() {
  if [ "$1" = readers ]; then
    echo "$kernel_objects $robjects -I$cpp11 -Isrc/r_interface -L$rhome/lib -lR -Wl,-rpath,$rhome/lib $decode_libs"
  else
    echo "$objects $decode_libs"
  fi
}

# The targets' binaries, $jobs at a time.
for t in $targets; do
  bin=$out/fuzz_$t
  if [ ! -f "$bin" ] || [ "tests/fuzz/fuzz_$t.cpp" -nt "$bin" ] ||
     [ -n "$(find $objects $robjects tests/fuzz/fuzz_support.h -newer "$bin" 2>/dev/null | head -n 1)" ]; then
    rm -f "$bin"
    echo "$t"
  fi
done | while read -r t; do
  echo "$cxx $(echo $flags) -fsanitize=fuzzer tests/fuzz/fuzz_$t.cpp $(link_for "$t") -o $out/fuzz_$t >$out/build_$t.log 2>&1 || rm -f $out/fuzz_$t"
done | xargs -r -P "$jobs" -d '\n' -I{} sh -c '{}'

# Replays a target's seeds, then fuzzes it; leaves "ok" or "finding" in
# $out/result_<target>.
run_target() {
  t=$1
  bin=$out/fuzz_$t
  result=$out/result_$t
  rm -f "$result"
  [ -f "$bin" ] || return 0
  mkdir -p "$out/corpus/$t"
  seeds=tests/fuzz/corpus/$t
  log=$out/fuzz_$t.log
  common="-timeout=10 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 -artifact_prefix=$out/artifacts/$t-"
  # R's own blocks live until its collector runs, and R keeps some for good.
  [ "$t" = readers ] && common="$common -detect_leaks=0"
  ok=1
  "$bin" $common -runs=0 "$seeds" >"$log" 2>&1 || ok=0
  if [ "$ok" = 1 ] && [ "$seconds" -gt 0 ]; then
    "$bin" $common -max_total_time="$seconds" "$out/corpus/$t" "$seeds" >>"$log" 2>&1 || ok=0
  fi
  if [ "$ok" = 1 ]; then echo ok >"$result"; else echo finding >"$result"; fi
}

# The targets share nothing but the objects they were linked from: they run
# $jobs at a time, each lane taking every $jobs-th target in turn.
export R_HOME="$rhome"
lane=0
while [ "$lane" -lt "$jobs" ]; do
  (
    i=0
    for t in $targets; do
      [ $((i % jobs)) = "$lane" ] && run_target "$t"
      i=$((i + 1))
    done
  ) &
  lane=$((lane + 1))
done
wait

passed=0
failed=0
executions=0
for t in $targets; do
  bin=$out/fuzz_$t
  if [ ! -f "$bin" ]; then
    echo "== fuzz $t: build failed"
    tail -n 30 "$out/build_$t.log"
    failed=$((failed + 1))
    continue
  fi
  log=$out/fuzz_$t.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" 2>/dev/null | awk '{s += $1} END {print s + 0}')
  executions=$((executions + runs))
  if [ "$(cat "$out/result_$t" 2>/dev/null)" = ok ]; then
    echo "== fuzz $t: ok, $runs executions"
    passed=$((passed + 1))
  else
    echo "== fuzz $t: FINDING ($runs executions), log $log"
    grep -E "finding:|ERROR: |runtime error|SUMMARY|Test unit written" "$log" | head -n 20
    failed=$((failed + 1))
  fi
done
echo "fuzz: $executions executions in total"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
