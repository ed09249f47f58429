#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy over the tracked files that match
# the pathspecs, in parallel, with the compile commands of BUILD; any finding
# fails, and only the findings are shown.
#   tidy_files.sh BUILD [CLANG_TIDY_OPTION...] -- PATHSPEC...
# CI_JOBS caps the parallel runs (default: every processor).
set -euo pipefail
if (($# < 2)); then
  echo "usage: $0 BUILD [CLANG_TIDY_OPTION...] -- PATHSPEC..." >&2
  exit 2
fi
build=$1
shift
options=()
while (($#)) && [ "$1" != -- ]; do
  options+=("$1")
  shift
done
if (($# < 2)); then
  echo "usage: $0 BUILD [CLANG_TIDY_OPTION...] -- PATHSPEC..." >&2
  exit 2
fi
shift

# tidy_one OPTION... FILE
tidy_one() {
  local output
  if ! output=$(clang-tidy -p "$build" --quiet "$@" 2>&1); then
    printf '%s\n' "$output" | grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$'
    return 1
  fi
}
export -f tidy_one
export build

count=$(git ls-files "$@" | wc -l)
if ! git ls-files -z "$@" | xargs -0 -r -P "${CI_JOBS:-$(nproc)}" -I{} bash -c 'tidy_one "$@"' _ "${options[@]}" {}; then
  exit 1
fi
echo "clang-tidy is clean on $count files"
