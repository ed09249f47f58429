#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy over every file that the host
# build compiles: the programs, the platform layer, the fuzz targets and the
# tests; any finding fails. The compile commands come from a build of its
# own, configured with clang. What only the Windows build or the DOS build
# compiles is checked with that build, in 50-windows.sh and 60-dos.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash .ci/checks.d/lib/ensure_packages.sh clang clang-tidy python3

build=$(bash .ci/checks.d/lib/host_tidy_build.sh)
if ! bash .ci/checks.d/lib/tidy_files.sh "$build"; then
  echo "clang-tidy found faults (see above)" >&2
  exit 1
fi
