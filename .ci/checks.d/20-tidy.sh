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

tidy_one() {
  local output
  if ! output=$(clang-tidy -p "$build" --quiet "$1" 2>&1); then
    printf '%s\n' "$output" | grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$'
    return 1
  fi
}
export -f tidy_one
export build

files=$(git ls-files 'platform/*.cpp' 'paginate/*.cpp' 'treelist/*.cpp' 'scrnsnap/*.cpp' 'fuzz/*.cpp' 'tests/*.cpp' ':(exclude)*win32*' ':(exclude)platform/src/dos/*' ':(exclude)tests/dos/*' | wc -l)
if ! git ls-files -z 'platform/*.cpp' 'paginate/*.cpp' 'treelist/*.cpp' 'scrnsnap/*.cpp' 'fuzz/*.cpp' 'tests/*.cpp' ':(exclude)*win32*' ':(exclude)platform/src/dos/*' ':(exclude)tests/dos/*' |
  xargs -0 -r -P "$(nproc)" -I{} bash -c 'tidy_one "$1"' _ {}; then
  echo "clang-tidy found faults (see above)" >&2
  exit 1
fi
echo "clang-tidy is clean on $files files"
