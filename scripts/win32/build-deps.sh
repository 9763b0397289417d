#!/usr/bin/env bash
# Cross-builds GMP and NTL for i686-w64-mingw32 from Debian's own source
# packages into a cache folder, once; later runs find the stamp and return at
# once. Usage: build-deps.sh CACHE_DIR   (installs into CACHE_DIR/i686)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${1:?usage: build-deps.sh CACHE_DIR}
jobs=${ARQ_JOBS:-4}
host=i686-w64-mingw32
prefix=$cache/i686
# Doubles in SSE registers, as the plug-in itself is built (see CMakeLists.txt).
cflags="-O2 -msse2 -mfpmath=sse"
ldflags="-static -static-libgcc -static-libstdc++"

# The stamp names what the cache was built from: the Debian source versions and
# this script, so a change to either rebuilds.
versions=$(apt-cache showsrc gmp ntl 2>/dev/null | awk '/^Package:/{p=$2} /^Version:/{print p"="$2}' | sort -u | tr '\n' ' ')
[ -n "$versions" ] || { echo "build-deps: no deb-src entries for gmp/ntl (run install-tools.sh)" >&2; exit 1; }
key="$versions $(sha256sum "$0" "$here/cross-cxx" "$here/wine-run" | cut -c1-16 | tr '\n' ' ')"
mkdir -p "$cache"
# One build at a time per cache; a run that waited finds the stamp written.
exec 9>"$cache/lock"
flock 9
if [ -f "$cache/stamp" ] && [ "$(cat "$cache/stamp")" = "$key" ]; then
  echo "build-deps: GMP and NTL for $host found in $cache"
  exit 0
fi

rm -rf "$cache/src" "$prefix" "$cache/wineprefix" "$cache/stamp"
mkdir -p "$cache/src" "$prefix"
log=$cache/build.log
: >"$log"
echo "build-deps: building GMP and NTL for $host in $cache (log: $log)"
fail() { echo "build-deps: $1 failed; last lines of $log:" >&2; tail -n 30 "$log" >&2; exit 1; }
# Runs one build command with its output in the log.
run() { "$@" >>"$log" 2>&1 || fail "'$*' (in $PWD)"; }

cd "$cache/src"
run apt-get source -qq gmp ntl
gmp_src=$(find "$cache/src" -maxdepth 1 -type d -name 'gmp-*' | head -n1)
ntl_src=$(find "$cache/src" -maxdepth 1 -type d -name 'ntl-*' | head -n1)
[ -n "$gmp_src" ] && [ -n "$ntl_src" ] || fail "unpacking the sources"

# GMP. Debian's source drops doc/, but the shipped configure still writes
# doc/Makefile and the top Makefile still descends into it: give it a stub.
echo "build-deps: GMP ($(basename "$gmp_src"))"
mkdir -p "$gmp_src/doc" "$gmp_src/build-$host"
printf 'all:\n\t@:\n.DEFAULT:\n\t@:\n' >"$gmp_src/doc/Makefile.in"
cd "$gmp_src/build-$host"
run ../configure --build="$(../config.guess)" --host=$host --prefix="$prefix" \
  --enable-static --disable-shared CC=$host-gcc-posix CFLAGS="$cflags"
run make -j"$jobs"
run make install

# NTL. Its configuration compiles probe programs and runs them; cross-cxx makes
# each one runnable in place through Wine. The probes see the 32-bit target, so
# mach_desc.h gets NTL_BITS_PER_LONG 32. TUNE=generic and NATIVE=off as in
# Debian's own build; no gf2x (the plug-in uses no GF2X).
echo "build-deps: NTL ($(basename "$ntl_src"))"
export WINEPREFIX=$cache/wineprefix
cd "$ntl_src/src"
run ./configure PREFIX="$prefix" GMP_PREFIX="$prefix" \
  CXX="$here/cross-cxx" CXXFLAGS="$cflags" LDFLAGS="$ldflags" \
  AR=$host-ar RANLIB=$host-ranlib \
  NTL_GMP_LIP=on NTL_GF2X_LIB=off SHARED=off NATIVE=off TUNE=generic
run make -j"$jobs"
run make install
# A first check of the library on the target: NTL's own quick test.
run make QuickTest
run ./QuickTest
grep -q 'define NTL_BITS_PER_LONG (32)' "$prefix/include/NTL/mach_desc.h" || fail "the 32-bit NTL configuration"
wineserver -k 2>/dev/null || true

echo "$key" >"$cache/stamp"
echo "build-deps: done"
