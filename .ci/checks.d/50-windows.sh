#!/usr/bin/env bash
# The Windows programs, cross-built with mingw-w64, and every test run under
# Wine in a prefix of its own. The prefix, Wine's socket folder (TMPDIR) and
# the Wine server started here are removed and stopped on every way out.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash .ci/checks.d/lib/ensure_packages.sh cmake ninja-build libgtest-dev clang clang-tidy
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
# The package a Windows user copies: built, unpacked and each program run
# once under Wine from the unpacked folder.
cmake --build "$build" --target package
bash .ci/checks.d/lib/check_zip_package.sh "$build"/surveyor-companion-*-win64.zip \
  "paginate.exe treelist.exe scrnsnap.exe" "$PWD/cmake/wine_run.sh"
# Starts that Wine's loader gave up on at once and cmake/wine_run.sh repeated.
if [ -s "$WINEPREFIX.retries" ]; then
  echo "Wine gave up at the start $(wc -l <"$WINEPREFIX.retries") times; each was started again:"
  cat "$WINEPREFIX.retries"
fi

# clang-tidy over the files that only the Windows build compiles, with the
# compile commands of that build and clang aimed at the same target and
# the cross compiler's C++ library.
cxx_headers=$(echo /usr/lib/gcc/x86_64-w64-mingw32/*-posix/include/c++)
export build cxx_headers
tidy_one() {
  local output
  if ! output=$(clang-tidy -p "$build" --quiet --extra-arg=--target=x86_64-w64-mingw32 \
    "--extra-arg=-isystem$cxx_headers" "--extra-arg=-isystem$cxx_headers/x86_64-w64-mingw32" "$1" 2>&1); then
    printf '%s\n' "$output" | grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$'
    return 1
  fi
}
export -f tidy_one
if ! git ls-files -z '*win32*.cpp' | xargs -0 -r -P "$jobs" -I{} bash -c 'tidy_one "$1"' _ {}; then
  echo "clang-tidy found faults in the Windows files (see above)" >&2
  exit 1
fi
echo "Windows programs built and tested under Wine; clang-tidy is clean on $(git ls-files '*win32*.cpp' | wc -l) Windows files"
