#!/usr/bin/env bash
# One run of a DOS program in DOSBox against its expected bytes:
#   run_case.sh RUNNER PROGRAM.EXE [--file FIXTURE]... [--date WHEN]
#               [--out EXPECTED] [--err EXPECTED] [--code N] [--absent NAME]...
#               [--tail TAIL | -- [ARGUMENT...]]
# TAIL is the command tail as the program is to find it, for arguments
# that need quotes, which the runner does not write.
# The run happens in a fresh folder holding the fixtures (dated WHEN, in
# UTC, which is also the time zone DOSBox reads dates in); standard output
# and standard error must equal the expected files (empty when none is
# named) and the exit code N (0 unless given), and no file NAME may be left
# in the folder (names as DOS shows them, in upper case). A difference shows the
# bytes around its first byte in hex.
set -euo pipefail
runner=$1 program=$2
shift 2
fixtures=() absent=() date="" expected_out=/dev/null expected_err=/dev/null expected_code=0 tail=""
while [ $# -gt 0 ]; do
  case $1 in
  --file) fixtures+=("$2"); shift 2 ;;
  --date) date=$2; shift 2 ;;
  --out) expected_out=$2; shift 2 ;;
  --err) expected_err=$2; shift 2 ;;
  --code) expected_code=$2; shift 2 ;;
  --absent) absent+=("$2"); shift 2 ;;
  --tail) tail=$2; shift 2 ;;
  --) shift; break ;;
  *) echo "$0: unknown option $1" >&2; exit 2 ;;
  esac
done

folder=$(mktemp -d "${TMPDIR:-/tmp}/dos-case.XXXXXX")
trap 'rm -rf "$folder"' EXIT
for fixture in "${fixtures[@]}"; do
  cp "$fixture" "$folder/"
  if [ -n "$date" ]; then
    touch -d "$date UTC" "$folder/$(basename "$fixture")"
  fi
done

code=0
trap 'rm -rf "$folder" "$folder.out" "$folder.err" "$folder.tail"' EXIT
if [ -n "$tail" ]; then
  printf '%s' "$tail" >"$folder.tail"
  export DOS_TAIL_FILE="$folder.tail"
fi
(cd "$folder" && TZ=UTC "$runner" "$program" "$@" >"$folder.out" 2>"$folder.err") || code=$?

failed=0
same() {
  local what=$1 actual=$2 expected=$3 at
  if ! at=$(cmp "$actual" "$expected" 2>&1); then
    echo "$what differs: $at"
    local offset
    offset=$(echo "$at" | sed -n 's/.*byte \([0-9]*\).*/\1/p')
    offset=$(( ${offset:-1} > 16 ? ${offset:-1} - 16 : 0 ))
    echo "  got:";      od -A d -t x1z -j "$offset" -N 48 "$actual" | sed 's/^/    /'
    echo "  expected:"; od -A d -t x1z -j "$offset" -N 48 "$expected" | sed 's/^/    /'
    failed=1
  fi
}
same "standard output" "$folder.out" "$expected_out"
same "standard error" "$folder.err" "$expected_err"
for name in "${absent[@]}"; do
  if [ -e "$folder/$name" ]; then
    echo "$name was left behind"
    failed=1
  fi
done
if [ "$code" != "$expected_code" ]; then
  echo "exit code $code, expected $expected_code"
  failed=1
fi
exit "$failed"
