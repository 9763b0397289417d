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

# The library sources are Debian's source packages: from a folder of their
# files when one is given (ARQ_WIN32_SOURCES: the .dsc, original and Debian
# archives, as the source archive holds them; nothing is fetched then),
# otherwise from apt-get source.
sources=(gmp ntl mpfr4 flint flint-arb)
sources_dir=${ARQ_WIN32_SOURCES:-}
if [ -n "$sources_dir" ]; then
  sources_dir=$(cd "$sources_dir" && pwd) || { echo "build-deps: no folder $ARQ_WIN32_SOURCES" >&2; exit 1; }
  versions=""
  for s in "${sources[@]}"; do
    dsc=("$sources_dir/${s}_"*.dsc)
    [ "${#dsc[@]}" = 1 ] && [ -f "${dsc[0]}" ] ||
      { echo "build-deps: $sources_dir holds no single ${s}_*.dsc; nothing is fetched when the sources come from a folder" >&2; exit 1; }
    versions+="$s=$(sed -n 's/^Version: //p' "${dsc[0]}")"$'\n'
  done
  versions=$(sort <<<"$versions" | sed '/^$/d' | tr '\n' ' ')
else
  versions=$(apt-cache showsrc "${sources[@]}" 2>/dev/null | awk '/^Package:/{p=$2} /^Version:/{print p"="$2}' | sort -u | tr '\n' ' ')
fi
for s in "${sources[@]}"; do
  grep -q "^$s=" <<<"${versions// /$'\n'}" ||
    { echo "build-deps: no deb-src entry for $s (run install-tools.sh)" >&2; exit 1; }
done
# Our changes to the libraries, applied in name order to the source package
# each file's name starts with (gmp-*.patch to GMP, flint-arb-*.patch to Arb).
patches=("$here"/patches/*.patch)
# The stamp names what the cache was built from: the Debian source versions,
# the patches and the build scripts, so a change to any of them rebuilds.
key="$versions $(sha256sum "$0" "$here/cross-cxx" "$here/wine-run" "${patches[@]}" | cut -c1-16 | tr '\n' ' ')"
mkdir -p "$cache"
# One build at a time per cache; a run that waited finds the stamp written.
exec 9>"$cache/lock"
flock 9
if [ -f "$cache/stamp" ] && [ "$(cat "$cache/stamp")" = "$key" ]; then
  echo "build-deps: GMP, NTL, MPFR, FLINT and Arb for $host found in $cache"
  exit 0
fi

rm -rf "$cache/src" "$prefix" "$cache/wineprefix" "$cache/stamp" "$cache/patches.txt"
mkdir -p "$cache/src" "$prefix"
log=$cache/build.log
: >"$log"
echo "build-deps: building GMP, NTL, MPFR, FLINT and Arb for $host in $cache (log: $log)"
fail() { echo "build-deps: $1 failed; last lines of $log:" >&2; tail -n 30 "$log" >&2; exit 1; }
# Runs one build command with its output in the log.
run() { "$@" >>"$log" 2>&1 || fail "'$*' (in $PWD)"; }

cd "$cache/src"
if [ -n "$sources_dir" ]; then
  for s in "${sources[@]}"; do
    dsc=("$sources_dir/${s}_"*.dsc)
    # The .dsc and every file it lists; dpkg-source checks their checksums.
    for f in "$(basename "${dsc[0]}")" $(awk '/^Files:/{f=1; next} /^[^ ]/{f=0} f{print $3}' "${dsc[0]}"); do
      [ -f "$sources_dir/$f" ] || fail "the source file $f of $(basename "${dsc[0]}") in $sources_dir"
      cp "$sources_dir/$f" .
    done
    run dpkg-source -x "$(basename "${dsc[0]}")"
  done
else
  run apt-get source -qq "${sources[@]}"
fi
srcdir() { find "$cache/src" -maxdepth 1 -type d -name "$1" | head -n1; }
gmp_src=$(srcdir 'gmp-*')
ntl_src=$(srcdir 'ntl-*')
mpfr_src=$(srcdir 'mpfr4-*')
flint_src=$(srcdir 'flint-[0-9]*')
arb_src=$(srcdir 'flint-arb-*')
[ -n "$gmp_src" ] && [ -n "$ntl_src" ] && [ -n "$mpfr_src" ] && [ -n "$flint_src" ] && [ -n "$arb_src" ] ||
  fail "unpacking the sources"
for p in "${patches[@]}"; do
  case "$(basename "$p")" in
    gmp-*) dir=$gmp_src ;;
    ntl-*) dir=$ntl_src ;;
    mpfr4-*) dir=$mpfr_src ;;
    flint-arb-*) dir=$arb_src ;;
    flint-*) dir=$flint_src ;;
    *) fail "the patch $p (its name starts with no library's source package)" ;;
  esac
  run patch -d "$dir" -p1 --batch --forward -i "$p"
  echo "$(sha256sum "$p" | cut -d' ' -f1)  $(basename "$dir")  $(basename "$p")" >>"$cache/patches.txt"
done

# GMP. A fat library: every assembly code path of the x86 family is built
# in, and GMP picks the one for the processor at the first call (cpuid).
# Three patches: gmp-doc-stub.patch gives configure the doc/Makefile.in that
# Debian's source leaves out; gmp-fat-later-processors.patch gives a processor
# past GMP's table of 2020 its vendor's newest code (the DLL needs SSE2, so
# nothing older than a Pentium 4, Pentium M or K8 runs it);
# gmp-inline-isspace.patch adds a header with the C locale's isspace inline,
# which -include forces into every GMP file, since mpz_set_str asks isspace()
# of every digit it reads and msvcrt's isspace is a call that looks up the
# thread's locale each time (half the time of reading 1000 digits under Wine).
echo "build-deps: GMP ($(basename "$gmp_src"))"
mkdir -p "$gmp_src/build-$host"
fat=$gmp_src/mpn/x86/fat/fat.c
[ "$(grep -c -e 'a later model' -e 'a later family' "$fat")" = 2 ] || fail "GMP's processor table ($fat)"
cd "$gmp_src/build-$host"
run ../configure --build="$(../config.guess)" --host=$host --prefix="$prefix" \
  --enable-static --disable-shared --enable-fat CC=$host-gcc-win32 \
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
  CC=$host-gcc-win32 CFLAGS="$cflags"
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
