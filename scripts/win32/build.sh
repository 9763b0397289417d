#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-3.0-or-later
# Builds ArqPlugin.dll and arq.exe for 32-bit Windows in a build folder:
# installs what is missing (install-tools.sh), cross-builds GMP, NTL, MPFR,
# FLINT and Arb once into the cache (build-deps.sh), configures and builds the
# two targets with the mingw-w64 toolchain and checks the binaries
# (check-binaries.sh). scripts/test-win32 and scripts/package-win32 run it.
#
#   build.sh BUILD_DIR [--replay]
#
# With --replay it also builds BUILD_DIR/fuzz/arq_replay.exe: the fuzz
# harness and its value oracle (MPFR and GMP from the cache), loading the DLL
# built here (scripts/test-win32 replays the corpus with it).
#
# Environment: ARQ_WIN32_CACHE (default ~/.cache/arq-win32), ARQ_JOBS (default
# 4), ARQ_WIN32_SOURCES (a folder of the libraries' Debian source packages to
# build from instead of apt-get source; default: debian-sources in the tree,
# which an unpacked source archive has). The caller holds BUILD_DIR/lock (see
# test-win32).
set -euo pipefail
win=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$win/../.." && pwd)
build=${1:?usage: build.sh BUILD_DIR [--replay]}
replay=${2:-}
case $replay in "" | --replay) ;; *) echo "usage: build.sh BUILD_DIR [--replay]" >&2; exit 2 ;; esac
cache=${ARQ_WIN32_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/arq-win32}
jobs=${ARQ_JOBS:-4}
mkdir -p "$build"
if [ -z "${ARQ_WIN32_SOURCES:-}" ] && [ -d "$root/debian-sources" ]; then
  export ARQ_WIN32_SOURCES=$root/debian-sources
fi

step() { printf '== %s\n' "$*"; }

step "tools"
"$win/install-tools.sh"

step "GMP, NTL, MPFR, FLINT and Arb for i686-w64-mingw32 (sources: ${ARQ_WIN32_SOURCES:-apt-get source})"
ARQ_JOBS=$jobs "$win/build-deps.sh" "$cache"

step "ArqPlugin.dll and arq.exe"
i686-w64-mingw32-g++-win32 -std=c++17 -fsyntax-only -I"$root" "$win/abi_check.cpp"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686-toolchain.cmake" \
  -DARQ_WIN32_PREFIX="$cache/i686" -DCMAKE_BUILD_TYPE=Release -DARQ_BUILD_TESTS=OFF >"$build/cmake.log" 2>&1 ||
  { cat "$build/cmake.log" >&2; exit 1; }
cmake --build "$build" -j"$jobs" --target ArqPlugin arq >"$build/build.log" 2>&1 ||
  { grep -E 'error|Error' "$build/build.log" | head -n 40 >&2; echo "see $build/build.log" >&2; exit 1; }
"$win/check-binaries.sh" "$build/ArqPlugin.dll" "$build/arq.exe"

if [ "$replay" = --replay ]; then
  step "arq_replay.exe: the fuzz harness and its value oracle, on ArqPlugin.dll"
  mkdir -p "$build/fuzz"
  cmake -S "$root/fuzz" -B "$build/fuzz" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686-toolchain.cmake" \
    -DARQ_WIN32_PREFIX="$cache/i686" -DCMAKE_BUILD_TYPE=Release -DARQ_FUZZ_PLUGIN="$build/ArqPlugin.dll" \
    >"$build/fuzz/cmake.log" 2>&1 || { cat "$build/fuzz/cmake.log" >&2; exit 1; }
  cmake --build "$build/fuzz" -j"$jobs" --target arq_replay >"$build/fuzz/build.log" 2>&1 ||
    { grep -E 'error|Error' "$build/fuzz/build.log" | head -n 40 >&2; echo "see $build/fuzz/build.log" >&2; exit 1; }
fi
