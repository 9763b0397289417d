#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-3.0-or-later
# Checks the Windows binaries: the plug-in's export directory names the module
# "ArqPlugin.DLL" and exports REALPluginMain alone (no function of the libraries
# linked into it); the plug-in imports KERNEL32.dll and msvcrt.dll alone, and
# no program imports a DLL of the compiler's (libstdc++, libgcc, winpthread):
# the runtime is linked in.
# Usage: check-binaries.sh ArqPlugin.dll [PROGRAM.exe...]
set -euo pipefail
objdump=i686-w64-mingw32-objdump
dll=${1:?usage: check-binaries.sh ArqPlugin.dll [PROGRAM.exe...]}
bad=0
complain() { echo "check-binaries: $*" >&2; bad=1; }

dump=$($objdump -p "$dll")
grep -q 'file format pei-i386' <<<"$dump" || complain "$dll is not a 32-bit Windows DLL"
name=$(awk '$1 == "Name" && NF == 3 {print $3; exit}' <<<"$dump")
[ "$name" = "ArqPlugin.DLL" ] || complain "$dll: module name is '$name', not ArqPlugin.DLL"
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | awk '/^\t\[/ {print $NF}')
[ "$exports" = "REALPluginMain" ] || complain "$dll exports '$(echo $exports)', not REALPluginMain alone"

for f in "$@"; do
  imports=$($objdump -p "$f" | awk '/DLL Name:/ {print $3}' | sort -u)
  for d in $imports; do
    case "${d,,}" in
      libstdc++*|libgcc*|libwinpthread*) complain "$f needs $d at run time" ;;
    esac
    if [ "$f" = "$dll" ]; then
      case "${d,,}" in
        kernel32.dll|msvcrt.dll) ;;
        *) complain "$f imports $d: only KERNEL32.dll and msvcrt.dll are allowed" ;;
      esac
    fi
  done
  echo "check-binaries: $(basename "$f") imports $(echo $imports)"
done
[ "$bad" -eq 0 ] && echo "check-binaries: module ArqPlugin.DLL, export REALPluginMain, imports KERNEL32.dll and msvcrt.dll, no compiler DLL needed"
exit "$bad"
