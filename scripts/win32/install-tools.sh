#!/usr/bin/env bash
# Installs, when missing, what the 32-bit Windows build and its test run need:
# the i686 mingw-w64 cross compiler (posix threads), m4 (GMP's configure),
# dpkg-dev (apt-get source) and 32-bit Wine. When `apt-get source gmp` would
# find nothing, adds deb-src twins of the machine's Debian deb entries. Runs as
# root, or through sudo.
set -euo pipefail

SUDO=()
[ "$(id -u)" -eq 0 ] || SUDO=(sudo)
apt_get() { DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get "$@"; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
have_gmp_source() { [ -n "$(apt-cache showsrc gmp 2>/dev/null)" ]; }

updated=0
update_once() {
  [ "$updated" -eq 1 ] && return 0
  apt_get update -qq
  updated=1
}

# wine32 is an i386 package.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${SUDO[@]}" dpkg --add-architecture i386
fi

wanted=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix m4 dpkg-dev make cmake wine wine32:i386)
missing=()
for p in "${wanted[@]}"; do have_pkg "$p" || missing+=("$p"); done
if [ "${#missing[@]}" -gt 0 ]; then
  update_once
  echo "install-tools: installing ${missing[*]}"
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if ! have_gmp_source; then
  update_once
fi
if ! have_gmp_source; then
  main_list=/etc/apt/sources.list.d/debian.sources
  src_list=/etc/apt/sources.list.d/arq-deb-src.sources
  [ -f "$main_list" ] || { echo "install-tools: no $main_list to take the Debian mirrors from" >&2; exit 1; }
  echo "install-tools: adding deb-src entries ($src_list)"
  sed -e 's/^Types:.*/Types: deb-src/' "$main_list" | "${SUDO[@]}" tee "$src_list" >/dev/null
  apt_get update -qq
  have_gmp_source || { echo "install-tools: apt-get source gmp still finds nothing" >&2; exit 1; }
fi

for tool in i686-w64-mingw32-g++-posix i686-w64-mingw32-gcc-posix m4 wine wineserver; do
  command -v "$tool" >/dev/null || { echo "install-tools: $tool not found after install" >&2; exit 1; }
done
