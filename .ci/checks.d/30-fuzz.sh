#!/usr/bin/env bash
# Every fuzz target for about a minute from its seed corpus; a crash or a
# broken property fails the run and leaves the input in build-fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash .ci/checks.d/lib/ensure_packages.sh clang libclang-rt-dev
bash fuzz/run_all.sh "${FUZZ_SECONDS:-60}"
