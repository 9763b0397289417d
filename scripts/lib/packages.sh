# SPDX-License-Identifier: LGPL-3.0-or-later
# ensure_packages PKG...: installs the Debian packages that are missing
# (apt-get, when root), or says exactly which to install and fails.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq </dev/null >/dev/null || apt-get update </dev/null
    apt-get install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends "${missing[@]}" </dev/null >/dev/null ||
      apt-get install -y -o DPkg::Lock::Timeout=300 --no-install-recommends "${missing[@]}" </dev/null
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
}

# The packages every build of the project needs.
ARQ_BUILD_PACKAGES=(cmake make g++ libntl-dev libgmp-dev libflint-arb-dev libflint-dev libmpfr-dev
  libedit-dev libgtest-dev python3 clang-format)

jobs_for_build() {
  local n
  n=$(nproc 2>/dev/null || echo 2)
  [ "$n" -gt 8 ] && n=8
  echo "$n"
}
