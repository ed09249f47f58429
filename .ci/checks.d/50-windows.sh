#!/usr/bin/env bash
# The Windows programs, cross-built with mingw-w64, and every test run under
# Wine in a prefix of its own. The prefix, Wine's socket folder (TMPDIR) and
# the Wine server started here are removed and stopped on every way out.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash .ci/checks.d/lib/ensure_packages.sh cmake ninja-build libgtest-dev
bash .ci/checks.d/lib/ensure_packages.sh --no-install-recommends wine wine64 g++-mingw-w64-x86-64-posix

work=$(mktemp -d "${TMPDIR:-/tmp}/windows-check.XXXXXX")
export WINEPREFIX="$work/prefix"
export TMPDIR="$work/tmp"
mkdir -p "$WINEPREFIX" "$TMPDIR"
# No hints on standard error, no .NET or HTML installers, no crash dialog or
# dump on standard output, nothing written under $HOME; code pages 1252 and 437.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe,winemenubuilder.exe=d"
export LC_ALL=C.UTF-8

finish() {
  local status=$?
  # The server is found only through the same prefix and socket folder,
  # and only while the prefix exists: stop it first, then remove both.
  wineserver -k </dev/null >/dev/null 2>&1 || true
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Wine's services keep the streams of whoever starts them first: a
# persistent server and the prefix are started here with every stream on
# /dev/null, so no test's pipe is held open after the test ends.
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1

build=build-win
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DWARNINGS_AS_ERRORS=ON
jobs=${CI_JOBS:-$(nproc)}
cmake --build "$build" -j "$jobs"
# A test that hangs under Wine fails after five minutes instead of holding CI.
ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$jobs"
echo "Windows programs built and tested under Wine"
