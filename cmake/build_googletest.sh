#!/usr/bin/env bash
# Builds GoogleTest from the sources that Debian's libgtest-dev installs, with
# a given toolchain file, and installs it into PREFIX, where find_package
# finds it. Nothing is downloaded.
#   cmake/build_googletest.sh TOOLCHAIN_FILE PREFIX
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 TOOLCHAIN_FILE PREFIX" >&2
  exit 2
fi
toolchain=$(realpath "$1")
prefix=$(realpath -m "$2")
sources=/usr/src/googletest
if [ ! -f "$sources/CMakeLists.txt" ]; then
  echo "$0: no GoogleTest sources in $sources (Debian: apt-get install libgtest-dev)" >&2
  exit 1
fi

# A build left half done by an interrupted run is started again from nothing.
work="$prefix.build"
rm -rf "$work"
generator=()
if command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake -S "$sources" -B "$work" "${generator[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_GMOCK=OFF
cmake --build "$work" -j "${GOOGLETEST_JOBS:-4}"
cmake --install "$work"
rm -rf "$work"
