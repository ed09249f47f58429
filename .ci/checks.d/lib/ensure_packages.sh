#!/usr/bin/env bash
# Installs the named Debian packages that are missing; nothing else.
# With --no-install-recommends first, apt leaves out what the packages only
# recommend (for Wine that halves what lands on the disk).
set -euo pipefail
apt_options=()
if [ "${1:-}" = --no-install-recommends ]; then
  apt_options+=(--no-install-recommends)
  shift
fi
missing=()
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${apt_options[@]}" "${missing[@]}"
fi
