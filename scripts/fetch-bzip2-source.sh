#!/usr/bin/env bash
# Unpacks Debian's bzip2 source package into DEST,
# through apt with a private source list and index (nothing of the system's
# apt state changes). The Windows build compiles libbz2 from them.
# Usage: fetch-bzip2-source.sh DEST
set -euo pipefail
dest=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sources.list.d" "$work/lists/partial" "$work/download"
sed 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources \
  > "$work/sources.list.d/debian.sources"
apt_options=(-o "Dir::Etc::SourceParts=$work/sources.list.d" -o "Dir::Etc::SourceList=/dev/null"
  -o "Dir::State::Lists=$work/lists" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
apt-get "${apt_options[@]}" update -qq >/dev/null
(cd "$work/download" && apt-get "${apt_options[@]}" source --download-only -qq bzip2 >/dev/null)
# With Debian's patches applied, as Debian builds its own libbz2.
dpkg-source --no-check -x "$(ls "$work"/download/bzip2_*.dsc | head -n 1)" "$work/unpacked" >/dev/null
mkdir -p "$dest"
cp "$work"/unpacked/*.c "$work"/unpacked/*.h "$dest"/
