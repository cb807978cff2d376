#!/bin/sh
# Builds the R-free layers (the kernel and the formats layer: the lines of
# src/sources.txt under kernel/ and formats/) for 64-bit Windows with
# MinGW-w64, -Wall -Wextra -Werror, as configure.win configures the package
# with Rtools (LZMA_API_STATIC, libzstd, no ISA-L), and links them with the
# tests' console and tools/mingw_driver.cpp into a program, so that a call
# Windows lacks or a missing definition shows here.
#
# zlib is linked from Debian's MinGW-w64 build of it; libbz2, liblzma and
# libzstd have none, so their sources compile against this machine's
# headers and the link leaves exactly their functions unresolved.  The
# libraries configure.win names are then checked against what the objects
# use: each one needed, none missing.
#
#   MINGW_CXX    the cross compiler (default x86_64-w64-mingw32-g++-posix)
#   MINGW_BUILD  build folder (default build/mingw)
#
# Prints one line, "mingw: ok, ..." or "mingw: FAILED, ..." (after what
# failed), and exits with 0 when the build passes.
set -u
cd "$(dirname "$0")/.."
cxx=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
out=${MINGW_BUILD:-build/mingw}
jobs=${MINGW_JOBS:-2}
rm -rf "$out"
mkdir -p "$out/obj" "$out/include"

result() {
  if [ "$2" = ok ]; then echo "mingw: ok, $1"; exit 0; fi
  echo "mingw: FAILED, $1"
  exit 1
}

command -v "$cxx" >/dev/null 2>&1 || result "no $cxx (Debian: g++-mingw-w64-x86-64-posix)" failed

# The headers of the libraries without a MinGW-w64 build, after the
# cross compiler's own (zlib's among them), so that nothing else of this
# machine's is seen.
for h in bzlib.h lzma.h lzma zstd.h zstd_errors.h; do
  [ -e "/usr/include/$h" ] || result "no /usr/include/$h" failed
  ln -s "/usr/include/$h" "$out/include/$h"
done
rinclude=$(Rscript -e "cat(R.home('include'))")

flags="-std=c++17 -O1 -Wall -Wextra -Werror -DLZMA_API_STATIC -DNORVELIO_HAVE_ZSTD
  -Iinst/include -Isrc/kernel -Isrc -I$rinclude -idirafter $out/include"
sources="$(sed -n 's|^\(kernel/.*\.cpp\)$|src/\1|p; s|^\(formats/.*\.cpp\)$|src/\1|p' src/sources.txt)
  tests/kernel/support/console.cpp tests/kernel/support/abandon.cpp tools/mingw_driver.cpp"
objects=
for src in $sources; do objects="$objects $out/obj/$(echo "$src" | tr / _ | sed 's/\.cpp$/.o/')"; done

# Every source, two at a time; the log keeps each compiler's messages.
for src in $sources; do
  echo "$src $out/obj/$(echo "$src" | tr / _ | sed 's/\.cpp$/.o/')"
done | xargs -P "$jobs" -n 2 sh -c "$cxx $(echo $flags) -c \"\$0\" -o \"\$1\" >\"\$1.log\" 2>&1" || true
compiled=0
failed=
for obj in $objects; do
  if [ -f "$obj" ]; then compiled=$((compiled + 1)); else failed="$failed $obj"; fi
done
if [ -n "$failed" ]; then
  for obj in $failed; do head -n 20 "$obj.log"; done
  result "$compiled sources compiled, $(echo $failed | wc -w) failed" failed
fi

# The libraries configure.win links, but ISA-L, which Rtools lacks (the
# configuration above is Rtools').
libs=$(sed -n 's/^ *NORVELIO_LIBS="\$NORVELIO_LIBS \(.*\)"$/\1/p' configure.win | tr ' ' '\n' |
       grep -v -x -e -lisal -e '' | tr '\n' ' ')
available=
for lib in $libs; do
  name=${lib#-l}
  [ "$($cxx -print-file-name="lib$name.a")" != "lib$name.a" ] && available="$available $lib"
done

# The functions left unresolved by linking with the libraries in $1 (the
# program is made only when none is); fails when the link fails otherwise.
unresolved() {
  $cxx -static -o "$out/driver.exe" $objects $1 -pthread >"$out/link.log" 2>&1 && return 0
  grep -v -e "undefined reference to" -e "ld returned 1 exit status" "$out/link.log" |
    grep -q -i "error" && return 1
  sed -n "s/.*undefined reference to \`\([^']*\)'.*/\1/p" "$out/link.log" | sort -u
}
# The prefix of the functions of each library without a MinGW-w64 build.
prefix_of() {
  case $1 in
    -lbz2) echo BZ2_ ;;
    -llzma) echo lzma_ ;;
    -lzstd) echo ZSTD_ ;;
    *) echo ;;
  esac
}

left=$(unresolved "$available") || { tail -n 20 "$out/link.log"; result "the link failed" failed; }
expected=
unavailable=
for lib in $libs; do
  case " $available " in *" $lib "*) continue ;; esac
  prefix=$(prefix_of "$lib")
  [ -n "$prefix" ] || result "configure.win names $lib, which has no MinGW-w64 build here and no known functions" failed
  echo "$left" | grep -q "^$prefix" || result "configure.win names $lib, which nothing uses" failed
  expected="$expected$prefix|"
  unavailable="$unavailable $lib"
done
gaps=$left
[ -z "$expected" ] || gaps=$(echo "$left" | grep -v -E "^(${expected%|})")
[ -z "$gaps" ] || result "unresolved on Windows: $(echo $gaps)" failed
# Each library linked for real is needed: without it the link leaves more.
for lib in $available; do
  without=$(echo " $available " | sed "s| $lib | |")
  fewer=$(unresolved "$without") || result "the link without $lib failed" failed
  [ "$fewer" != "$left" ] || result "configure.win names $lib, which nothing uses" failed
done

result "$compiled sources compiled and linked with$available, nothing unresolved but the functions of$unavailable (no MinGW-w64 build here); configure.win's libraries are the ones used" ok
