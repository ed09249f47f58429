#!/usr/bin/env bash
# A device read by PAGINATE.EXE shows today's date in its header:
#   device_date.sh RUNNER PAGINATE.EXE EXPECTED -- [ARGUMENT...]
# EXPECTED holds the run's standard output with @TODAY@ where the date
# stands, as the header writes it (" 3-Jan-2027"); the run must end with
# exit code 0 and nothing on standard error. DOSBox takes its date from the
# host (in UTC here), read before and after the run so that a run across
# midnight holds with either day.
set -euo pipefail
runner=$1 program=$2 expected=$3
shift 3
[ "${1:-}" = -- ] && shift
folder=$(mktemp -d "${TMPDIR:-/tmp}/dos-date.XXXXXX")
trap 'rm -rf "$folder" "$folder.out" "$folder.err"' EXIT
export TZ=UTC
before=$(date +'%e-%b-%Y')
code=0
(cd "$folder" && "$runner" "$program" "$@" >"$folder.out" 2>"$folder.err") || code=$?
after=$(date +'%e-%b-%Y')
if [ "$code" != 0 ] || [ -s "$folder.err" ]; then
  echo "exit code $code, standard error:"
  cat "$folder.err"
  exit 1
fi
for day in "$before" "$after"; do
  if cmp -s "$folder.out" <(sed "s/@TODAY@/$day/" "$expected"); then
    exit 0
  fi
done
echo "standard output differs from $expected with today ($before) for @TODAY@:"
od -A d -t x1z "$folder.out" | head -8
exit 1
