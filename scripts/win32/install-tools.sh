#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-3.0-or-later
# Installs, when missing, what the 32-bit Windows build, the archives and their
# test need: the i686 mingw-w64 cross compilers with the Win32 thread model, a
# native gcc and libc6-dev (GMP's and MPFR's configure build helper programs
# for the build machine), m4, dpkg-dev, xz-utils and patch (unpacking and
# patching the libraries' Debian sources), make, cmake, 32-bit Wine,
# python3-pefile (the package test reads the programs' headers) and unzip (it
# unpacks the source archive as a user does); git only in a git checkout.
# Unless the library sources come from a folder (ARQ_WIN32_SOURCES), when
# `apt-get source gmp` would find nothing, adds deb-src twins of the machine's
# Debian entries, from /etc/apt/sources.list.d/debian.sources (deb822) or from
# the one-line /etc/apt/sources.list.
#
#   install-tools.sh          install what is missing
#   install-tools.sh --list   print the packages (what REBUILD.txt names)
#
# Runs as root, or through sudo. Without either it prints the exact commands
# to run as root and fails, as the other scripts do.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

wanted=(g++-mingw-w64-i686-win32 gcc-mingw-w64-i686-win32 binutils-mingw-w64-i686
  gcc libc6-dev m4 make cmake dpkg-dev xz-utils patch wine wine32:i386 python3-pefile unzip)
if [ "${1:-}" = --list ]; then
  echo "${wanted[*]}"
  exit 0
fi
[ -e "$root/.git" ] && wanted+=(git)
# The library sources from a folder (as build.sh chooses them): no deb-src.
sources_dir=${ARQ_WIN32_SOURCES:-}
[ -z "$sources_dir" ] && [ -d "$root/debian-sources" ] && sources_dir=$root/debian-sources
deb822_list=/etc/apt/sources.list.d/debian.sources
oneline_list=/etc/apt/sources.list
src_deb822=/etc/apt/sources.list.d/arq-deb-src.sources
src_oneline=/etc/apt/sources.list.d/arq-deb-src.list

have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
have_gmp_source() { [ -n "$(apt-cache showsrc gmp 2>/dev/null)" ]; }
has_deb_lines() { [ -f "$oneline_list" ] && grep -Eq '^[[:space:]]*deb[[:space:]]' "$oneline_list"; }

need_arch=0
dpkg --print-foreign-architectures | grep -qx i386 || need_arch=1
missing=()
for p in "${wanted[@]}"; do have_pkg "$p" || missing+=("$p"); done
need_src=0
[ -n "$sources_dir" ] || have_gmp_source || need_src=1

[ "$need_arch" -eq 0 ] && [ "${#missing[@]}" -eq 0 ] && [ "$need_src" -eq 0 ] && exit 0

# The deb-src step as a shell command (the same text is run or printed).
src_step=""
if [ "$need_src" -eq 1 ] && [ ! -f "$src_deb822" ] && [ ! -f "$src_oneline" ]; then
  if [ -f "$deb822_list" ]; then
    src_step="sed -e 's/^Types:.*/Types: deb-src/' $deb822_list > $src_deb822"
  elif has_deb_lines; then
    src_step="sed -n -e 's/^[[:space:]]*deb[[:space:]]/deb-src /p' $oneline_list > $src_oneline"
  else
    echo "install-tools: neither $deb822_list nor deb lines in $oneline_list to take the Debian mirrors from" >&2
    exit 1
  fi
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then
    SUDO=(sudo)
  else
    echo "install-tools: the Windows build needs packages installed as root. Run as root:" >&2
    [ "$need_arch" -eq 1 ] && echo "  dpkg --add-architecture i386" >&2
    [ -n "$src_step" ] && echo "  $src_step" >&2
    echo "  apt-get update" >&2
    [ "${#missing[@]}" -gt 0 ] && echo "  apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi
apt_get() { "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 "$@" </dev/null; }

# wine32 is an i386 package.
[ "$need_arch" -eq 1 ] && "${SUDO[@]}" dpkg --add-architecture i386
if [ -n "$src_step" ]; then
  echo "install-tools: adding deb-src entries: $src_step"
  "${SUDO[@]}" sh -c "$src_step"
fi
apt_get update -qq >/dev/null || apt_get update
if [ "${#missing[@]}" -gt 0 ]; then
  echo "install-tools: installing ${missing[*]}"
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
    apt_get install -y --no-install-recommends "${missing[@]}"
fi
[ -n "$sources_dir" ] || have_gmp_source ||
  { echo "install-tools: apt-get source gmp still finds nothing" >&2; exit 1; }

for tool in i686-w64-mingw32-g++-win32 i686-w64-mingw32-gcc-win32 i686-w64-mingw32-objdump gcc m4 wine wineserver; do
  command -v "$tool" >/dev/null || { echo "install-tools: $tool not found after install" >&2; exit 1; }
done
