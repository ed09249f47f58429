#!/usr/bin/env bash
# Every manual page is plain text and lines that groff reads without one
# warning: a stray control byte (a form feed where "\f" was meant) is shown
# to readers as garbage, and groff's warnings name what it could not set.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash .ci/checks.d/lib/ensure_packages.sh groff-base
mapfile -t pages < <(git ls-files 'doc/*.[1-9]')
failed=0
for page in "${pages[@]}"; do
  if LC_ALL=C grep -n -P '[\x00-\x09\x0B-\x1F\x7F]' "$page" | cat -A; then
    echo "$page: a control byte other than LF (lines above)"
    failed=1
  fi
  warnings=$(groff -ww -z -man "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$warnings"
    echo "$page: groff warns"
    failed=1
  fi
done
if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "manual pages hold in ${#pages[@]} files"
