#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is missing.
# Usage: install-deps.sh [extra-package...]
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libbz2-dev bzip2 googletest libgtest-dev
  libx11-dev libxft-dev libfontconfig-dev fonts-liberation xvfb clang-format clang
  libclang-rt-14-dev libcli11-dev scdoc bash-completion dpkg-dev lintian lbzip2 pbzip2
  libdivsufsort-dev "$@")

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
