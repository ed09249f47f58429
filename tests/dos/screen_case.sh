#!/usr/bin/env bash
# scrnsnap against the real screen in DOSBox: SCRPAINT paints known cells
# into video memory, scrnsnap runs with its output redirected, and SCRPAINT
# reads the screen back in the same session:
#   screen_case.sh RUNNER SCRNSNAP.EXE SCRPAINT.EXE --out EXPECTED
#                  (--text MODE IMAGE | --graphics MODE) [--machine TYPE] -- ARGUMENT...
# Standard output must equal EXPECTED, standard error be empty and the exit
# code 0. A text screen must be read back as it was painted (mode, columns
# and every byte of page 0); a graphics screen must have become mode 3 with
# 80 columns of blank cells, which is what scrnsnap reads there.
set -euo pipefail
runner=$1 scrnsnap=$2 painter=$3
shift 3
expected="" mode="" image="" graphics=0 machine=""
while [ $# -gt 0 ]; do
  case $1 in
  --out) expected=$2; shift 2 ;;
  --text) mode=$2 image=$3; shift 3 ;;
  --graphics) mode=$2 graphics=1; shift 2 ;;
  --machine) machine=$2; shift 2 ;;
  --) shift; break ;;
  *) echo "$0: unknown option $1" >&2; exit 2 ;;
  esac
done

folder=$(mktemp -d "${TMPDIR:-/tmp}/dos-screen.XXXXXX")
trap 'rm -rf "$folder"' EXIT
if [ "$graphics" = 1 ]; then
  before="$painter graphics $mode"
else
  cp "$image" "$folder/SCREEN.IMG"
  before="$painter text $mode SCREEN.IMG PAINTED.BIN"
fi
code=0
(cd "$folder" && DOSBOX_MACHINE=$machine DOS_BEFORE=$before DOS_AFTER="$painter read AFTER.BIN" \
  "$runner" "$scrnsnap" "$@" >OUT 2>ERR) || code=$?

failed=0
if ! cmp -s "$folder/OUT" "$expected"; then
  echo "standard output differs from $expected: $(cmp "$folder/OUT" "$expected" 2>&1 || true)"
  od -A d -t x1z "$folder/OUT" | head -20 || true
  failed=1
fi
if [ -s "$folder/ERR" ] || [ "$code" != 0 ]; then
  echo "exit code $code, standard error:"
  cat "$folder/ERR"
  failed=1
fi
if [ ! -f "$folder/AFTER.BIN" ]; then
  echo "the screen was not read back"
  exit 1
fi
if [ "$graphics" = 1 ]; then
  expected_screen="$folder/BLANK.BIN"
  { printf '\x03\x50'; for _ in $(seq 2000); do printf '\x20\x07'; done; } >"$expected_screen"
else
  expected_screen="$folder/PAINTED.BIN"
fi
if ! cmp "$folder/AFTER.BIN" "$expected_screen"; then
  echo "the screen after the run is not the one expected (first byte: mode, second: columns)"
  failed=1
fi
exit "$failed"
