#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy over the code of the programs, the
# platform layer, the fuzz targets and the tests; any finding fails. The compile commands
# come from a build of its own, configured here with clang. The Windows
# backend's files (*win32*) are checked with the Windows build, in 50-windows.sh,
# and the DOS backend's and the DOS tests' with the DOS build, in 60-dos.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash .ci/checks.d/lib/ensure_packages.sh clang clang-tidy

build=build-tidy
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

if ! bash .ci/checks.d/lib/tidy_files.sh "$build" -- 'platform/*.cpp' 'paginate/*.cpp' 'treelist/*.cpp' \
  'scrnsnap/*.cpp' 'fuzz/*.cpp' 'tests/*.cpp' ':(exclude)*win32*' \
  ':(exclude)platform/src/dos/*' ':(exclude)tests/dos/*'; then
  echo "clang-tidy found faults (see above)" >&2
  exit 1
fi
