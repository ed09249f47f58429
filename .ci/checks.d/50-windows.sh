#!/usr/bin/env bash
# The Windows programs, cross-built with mingw-w64, and every test run under
# Wine in a prefix of its own. The prefix, Wine's socket folder (TMPDIR) and
# the Wine server started here are removed and stopped on every way out.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash .ci/checks.d/lib/ensure_packages.sh cmake ninja-build libgtest-dev clang clang-tidy python3
bash .ci/checks.d/lib/ensure_packages.sh --no-install-recommends wine wine64 g++-mingw-w64-x86-64-posix

work=$(mktemp -d "${TMPDIR:-/tmp}/windows-check.XXXXXX")
# The prefix and Wine's socket folder are this run's own; everything else
# about Wine (its environment, the start of its server and the prefix's
# boot, which the configure step asks for) is tests/support/launchers/wine_run.sh's.
export WINEPREFIX="$work/prefix"
export TMPDIR="$work/tmp"
mkdir -p "$WINEPREFIX" "$TMPDIR"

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

build=build-win # the windows preset's
cmake --preset windows -DWARNINGS_AS_ERRORS=ON
jobs=${CI_JOBS:-$(nproc)}
cmake --build --preset windows -j "$jobs"
# A test that hangs under Wine fails after five minutes instead of holding CI.
ctest --preset windows -j "$jobs"
# The package a Windows user copies: built, unpacked and each program run
# once under Wine from the unpacked folder.
cmake --build --preset windows --target package
bash .ci/checks.d/lib/check_zip_package.sh "$build"/surveyor-companion-*-win64.zip \
  "$(sed 's/$/.exe/' cmake/programs.txt | tr '\n' ' ')" "$PWD/tests/support/launchers/wine_run.sh"
# Starts that Wine's loader gave up on at once and tests/support/launchers/wine_run.sh repeated.
if [ -s "$WINEPREFIX.retries" ]; then
  echo "Wine gave up at the start $(wc -l <"$WINEPREFIX.retries") times; each was started again:"
  cat "$WINEPREFIX.retries"
fi

# clang-tidy over the files that only the Windows build compiles, with the
# compile commands of that build and clang aimed at the same target and
# the cross compiler's C++ library.
cxx_headers=$(echo /usr/lib/gcc/x86_64-w64-mingw32/*-posix/include/c++)
host=$(bash .ci/checks.d/lib/host_tidy_build.sh)
if ! CI_JOBS=$jobs bash .ci/checks.d/lib/tidy_files.sh "$build" --except "$host" --extra-arg=--target=x86_64-w64-mingw32 \
  "--extra-arg=-isystem$cxx_headers" "--extra-arg=-isystem$cxx_headers/x86_64-w64-mingw32"; then
  echo "clang-tidy found faults in the Windows files (see above)" >&2
  exit 1
fi
echo "Windows programs built and tested under Wine"
