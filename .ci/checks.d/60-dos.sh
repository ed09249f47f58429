#!/usr/bin/env bash
# The MS-DOS programs, built with warnings as errors, their tests run in
# DOSBox (tests/support/launchers/dosbox_run.sh runs it headless, with a
# configuration and a home folder of its own), and clang-tidy over the files that only the DOS
# build compiles.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash .ci/checks.d/lib/ensure_packages.sh cmake ninja-build g++-multilib dosbox mtools dosfstools clang clang-tidy python3

build=build-dos # the dos preset's
cmake --preset dos -DWARNINGS_AS_ERRORS=ON
jobs=${CI_JOBS:-$(nproc)}
cmake --build --preset dos -j "$jobs"
ctest --preset dos -j "$jobs"
# The packages a DOS user copies: built, unpacked and each program run once
# in DOSBox from the unpacked folder (the launcher is the tests').
cmake --build "$build" --target package
DOS_LAUNCHER="$PWD/$build/tests/dos/LAUNCH.EXE" bash .ci/checks.d/lib/check_zip_package.sh \
  "$build"/surveyor-companion-*-dos.zip "$(tr a-z A-Z <cmake/programs.txt | sed 's/$/.EXE/' | tr '\n' ' ')" \
  "$PWD/tests/support/launchers/dosbox_run.sh"
# The FreeDOS package beside it: its layout and entry checked, each program
# run from its BIN, and the package built again to the same bytes.
version=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
DOS_LAUNCHER="$PWD/$build/tests/dos/LAUNCH.EXE" bash .ci/checks.d/lib/check_freedos_package.sh \
  "$build/SURVCOMP.zip" "$build/surveyor-companion-$version-dos.zip" "$build/bin" "$version" "$PWD/tests/support/launchers/dosbox_run.sh"
first=$(mktemp)
cp "$build/SURVCOMP.zip" "$first"
cmake --build "$build" --target package >/dev/null
if ! cmp "$first" "$build/SURVCOMP.zip"; then
  rm -f "$first"
  echo "SURVCOMP.zip built twice from the same sources has other bytes" >&2
  exit 1
fi
rm -f "$first"

# clang takes the target (-m16) but not the stack and loop flags of g++ that
# the build uses, so its compile commands lose those for the check.
tidy_build="$build/tidy"
mkdir -p "$tidy_build"
sed -e 's/ -mpreferred-stack-boundary=[0-9]*//g' -e 's/ -mincoming-stack-boundary=[0-9]*//g' \
  -e 's/ -fno-tree-loop-distribute-patterns//g' "$build/compile_commands.json" >"$tidy_build/compile_commands.json"
host=$(bash .ci/checks.d/lib/host_tidy_build.sh)
if ! bash .ci/checks.d/lib/tidy_files.sh "$tidy_build" --except "$host"; then
  echo "clang-tidy found faults in the DOS files (see above)" >&2
  exit 1
fi
echo "DOS programs built and tested in DOSBox"
