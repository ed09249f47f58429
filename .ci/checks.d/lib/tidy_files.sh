#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy over the tracked files that BUILD
# compiles, with its compile commands, in parallel; any finding fails, and
# only the findings are shown. With --except OTHER, the files that OTHER's
# compile commands hold as well are left to OTHER's pass, so that each file
# is checked once, by the build that compiles it.
#   tidy_files.sh BUILD [--except OTHER] [CLANG_TIDY_OPTION...]
# CI_JOBS caps the parallel runs (default: every processor).
set -euo pipefail
if (($# < 1)); then
  echo "usage: $0 BUILD [--except OTHER] [CLANG_TIDY_OPTION...]" >&2
  exit 2
fi
build=$1
shift
except=""
if (($#)) && [ "$1" = --except ]; then
  except=$2
  shift 2
fi

# compiled BUILD: the tracked files of its compile commands, one a line.
compiled() {
  python3 - "$1/compile_commands.json" "$PWD" <<'PYTHON' | sort -u
import json, os, sys
for command in json.load(open(sys.argv[1])):
    path = os.path.normpath(os.path.join(command["directory"], command["file"]))
    print(os.path.relpath(path, sys.argv[2]))
PYTHON
}
files=$(comm -12 <(compiled "$build") <(git ls-files | sort))
if [ -n "$except" ]; then
  files=$(comm -23 <(printf '%s\n' "$files") <(compiled "$except"))
fi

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

count=$(printf '%s\n' "$files" | grep -c . || true)
if ! printf '%s\n' "$files" | grep . | xargs -r -P "${CI_JOBS:-$(nproc)}" -I{} bash -c 'tidy_one "$@"' _ "$@" {}; then
  exit 1
fi
echo "clang-tidy is clean on $count files"
