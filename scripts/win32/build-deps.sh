#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-3.0-or-later
# Cross-builds GMP, NTL, MPFR, FLINT and Arb for i686-w64-mingw32 from
# Debian's own source packages into a cache folder, as static libraries, once;
# later runs find the stamp and return at once.
# Usage: build-deps.sh CACHE_DIR   (installs into CACHE_DIR/i686)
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
sources=(gmp ntl mpfr4 flint flint-arb)
versions=$(apt-cache showsrc "${sources[@]}" 2>/dev/null | awk '/^Package:/{p=$2} /^Version:/{print p"="$2}' | sort -u | tr '\n' ' ')
for s in "${sources[@]}"; do
  grep -q "^$s=" <<<"${versions// /$'\n'}" ||
    { echo "build-deps: no deb-src entry for $s (run install-tools.sh)" >&2; exit 1; }
done
key="$versions $(sha256sum "$0" "$here/cross-cxx" "$here/wine-run" | cut -c1-16 | tr '\n' ' ')"
mkdir -p "$cache"
# One build at a time per cache; a run that waited finds the stamp written.
exec 9>"$cache/lock"
flock 9
if [ -f "$cache/stamp" ] && [ "$(cat "$cache/stamp")" = "$key" ]; then
  echo "build-deps: GMP, NTL, MPFR, FLINT and Arb for $host found in $cache"
  exit 0
fi

rm -rf "$cache/src" "$prefix" "$cache/wineprefix" "$cache/stamp"
mkdir -p "$cache/src" "$prefix"
log=$cache/build.log
: >"$log"
echo "build-deps: building GMP, NTL, MPFR, FLINT and Arb for $host in $cache (log: $log)"
fail() { echo "build-deps: $1 failed; last lines of $log:" >&2; tail -n 30 "$log" >&2; exit 1; }
# Runs one build command with its output in the log.
run() { "$@" >>"$log" 2>&1 || fail "'$*' (in $PWD)"; }

cd "$cache/src"
run apt-get source -qq "${sources[@]}"
srcdir() { find "$cache/src" -maxdepth 1 -type d -name "$1" | head -n1; }
gmp_src=$(srcdir 'gmp-*')
ntl_src=$(srcdir 'ntl-*')
mpfr_src=$(srcdir 'mpfr4-*')
flint_src=$(srcdir 'flint-[0-9]*')
arb_src=$(srcdir 'flint-arb-*')
[ -n "$gmp_src" ] && [ -n "$ntl_src" ] && [ -n "$mpfr_src" ] && [ -n "$flint_src" ] && [ -n "$arb_src" ] ||
  fail "unpacking the sources"

# GMP. Debian's source drops doc/, but the shipped configure still writes
# doc/Makefile and the top Makefile still descends into it: give it a stub.
# A fat library: every assembly code path of the x86 family is built in, and
# GMP picks the one for the processor at the first call (cpuid). Its table
# stops at the processors known in 2020: a later AMD family (Zen 5 is 0x1a)
# would get the plain 386 code and a later Intel model only the Pentium Pro
# code. The DLL needs SSE2, so the processor is at least a Pentium 4, Pentium
# M or K8: a family or model past the table takes the newest code of its
# vendor (Zen's, Sandy Bridge's).
echo "build-deps: GMP ($(basename "$gmp_src"))"
mkdir -p "$gmp_src/doc" "$gmp_src/build-$host"
printf 'all:\n\t@:\n.DEFAULT:\n\t@:\n' >"$gmp_src/doc/Makefile.in"
fat=$gmp_src/mpn/x86/fat/fat.c
perl -0pi -e 's|\n(\t\tcase 0x2a:\t\t/\* SBR \*/)|\n\t\tdefault:\t\t/* a later model */\n$1|; s|\n(\t    case 0x17:\t\t/\* zen \*/)|\n\t    default:\t\t/* a later family */\n$1|' "$fat"
[ "$(grep -c -e 'a later model' -e 'a later family' "$fat")" = 2 ] || fail "GMP's processor table ($fat)"
# mpz_set_str asks isspace() of every digit it reads, and msvcrt's isspace is
# a call that looks up the thread's locale each time (half the time of reading
# 1000 digits under Wine): GMP's files get the C locale's isspace inline.
cat >"$gmp_src/arq-isspace.h" <<'EOF'
#include <ctype.h>
static __inline__ int arq_isspace (int c) { return c == ' ' || (unsigned) (c - '\t') < 5; }
#undef isspace
#define isspace(c) arq_isspace (c)
EOF
cd "$gmp_src/build-$host"
run ../configure --build="$(../config.guess)" --host=$host --prefix="$prefix" \
  --enable-static --disable-shared --enable-fat CC=$host-gcc-posix \
  CFLAGS="$cflags -include $gmp_src/arq-isspace.h"
grep -q '^path= x86/fat ' config.log || fail "GMP's fat configuration"
run make -j"$jobs"
run make install
[ "$($host-nm "$prefix/lib/libgmp.a" | grep -c '__imp__isspace')" = 0 ] || fail "GMP without msvcrt's isspace"

# NTL. Its configuration compiles probe programs and runs them; cross-cxx makes
# each one runnable in place through Wine. The probes see the 32-bit target, so
# mach_desc.h gets NTL_BITS_PER_LONG 32. TUNE=generic and NATIVE=off as in
# Debian's own build; no gf2x (the plug-in uses no GF2X). No threads: NTL is
# only ever called from the thread that calls the plug-in, and with threads
# its per-thread state (the precision of RR among it) goes through MinGW's
# emulated thread-local storage, a lock and a table look-up per access.
echo "build-deps: NTL ($(basename "$ntl_src"))"
export WINEPREFIX=$cache/wineprefix
cd "$ntl_src/src"
run ./configure PREFIX="$prefix" GMP_PREFIX="$prefix" \
  CXX="$here/cross-cxx" CXXFLAGS="$cflags" LDFLAGS="$ldflags" \
  AR=$host-ar RANLIB=$host-ranlib \
  NTL_GMP_LIP=on NTL_GF2X_LIB=off SHARED=off NATIVE=off TUNE=generic NTL_THREADS=off
run make -j"$jobs"
run make install
# A first check of the library on the target: NTL's own quick test.
run make QuickTest
run ./QuickTest
grep -q 'define NTL_BITS_PER_LONG (32)' "$prefix/include/NTL/mach_desc.h" || fail "the 32-bit NTL configuration"
[ "$(grep -B1 '^#define NTL_THREADS$' "$prefix/include/NTL/config.h")" = $'#if 0\n#define NTL_THREADS' ] ||
  fail "NTL without threads"

# MPFR. Not thread-safe (no thread-local storage): it runs only on the thread
# that calls the plug-in (the prime test's worker threads use GMP's reentrant
# mpz functions alone), and so nothing pulls in the threads runtime.
echo "build-deps: MPFR ($(basename "$mpfr_src"))"
mkdir -p "$mpfr_src/build-$host"
cd "$mpfr_src/build-$host"
run ../configure --build="$(../config.guess)" --host=$host --prefix="$prefix" \
  --enable-static --disable-shared --disable-thread-safe --with-gmp="$prefix" \
  CC=$host-gcc-posix CFLAGS="$cflags"
run make -j"$jobs"
run make install

# FLINT. Its own configure script: --build names the target (it would read
# uname otherwise); no thread-local storage and no threads, so FLINT never
# starts a thread. Its probes link with cross-cc, which leaves each program
# where the script looks for it. configure writes FLINT_DLL as
# __declspec(dllexport) for any MinGW build, which would export every FLINT and
# Arb function from the plug-in's DLL: a static library defines it empty.
echo "build-deps: FLINT ($(basename "$flint_src"))"
cd "$flint_src"
run ./configure --build=i686-MINGW32 --prefix="$prefix" --disable-shared --enable-static \
  --disable-tls --disable-pthread --without-ntl --without-blas \
  --with-gmp="$prefix" --with-mpfr="$prefix" \
  CC="$here/cross-cc" CXX="$here/cross-cxx" AR=$host-ar CFLAGS="$cflags -funroll-loops"
flint_dll_off() {
  sed -i -e '/^#ifdef FLINT_USE_DLL/,/^#endif/d' -e '/^#define FLINT_DLL/d' "$1"
  echo '#define FLINT_DLL' >>"$1"
  grep -q 'FLINT_USES_PTHREAD 0' "$1" && grep -q 'FLINT_USES_TLS 0' "$1" || fail "FLINT's configuration ($1)"
}
flint_dll_off flint-config.h
run make -j"$jobs" library
run make install
grep -qx '#define FLINT_DLL' "$prefix/include/flint/flint-config.h" || fail "FLINT_DLL in the installed flint-config.h"

# Arb, on that FLINT, configured the same way.
echo "build-deps: Arb ($(basename "$arb_src"))"
cd "$arb_src"
run ./configure --build=i686-MINGW32 --prefix="$prefix" --disable-shared --enable-static \
  --disable-tls --disable-pthread --without-blas \
  --with-gmp="$prefix" --with-mpfr="$prefix" --with-flint="$prefix" \
  CC="$here/cross-cc" CXX="$here/cross-cxx" AR=$host-ar CFLAGS="$cflags -funroll-loops"
run make -j"$jobs" library
run make install
for f in libgmp.a libntl.a libmpfr.a libflint.a libarb.a; do
  [ -f "$prefix/lib/$f" ] || fail "installing $f"
done
wineserver -k 2>/dev/null || true

echo "$key" >"$cache/stamp"
echo "build-deps: done"
