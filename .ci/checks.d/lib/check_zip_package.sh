#!/usr/bin/env bash
# Checks a .zip package as its user meets it:
#   check_zip_package.sh ZIP "PROGRAM..." RUNNER [RUNNER-ARGUMENT...]
# unpacked with `cmake -E tar xf`, it holds the PROGRAM files and README.TXT
# side by side and nothing else; README.TXT has CR LF line ends only; and each
# program, started once from the unpacked folder through RUNNER (Wine, DOSBox)
# with no arguments, gives its usage text byte for byte
# (tests/fixtures/usage/NAME.err) and exit code 0.
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 ZIP \"PROGRAM...\" RUNNER [RUNNER-ARGUMENT...]" >&2
  exit 2
fi
zip=$(realpath "$1")
read -r -a programs <<<"$2"
shift 2
fixtures=$(realpath "$(dirname "$0")/../../../tests/fixtures/usage")

work=$(mktemp -d "${TMPDIR:-/tmp}/zip-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
# shellcheck source=package_checks.sh
source "$(dirname "$0")/package_checks.sh"

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
expected=$(printf '%s\n' README.TXT "${programs[@]}" | sort)
found=$(cd "$work/unpacked" && find . -mindepth 1 -printf '%P\n' | sort)
if [ "$found" != "$expected" ]; then
  fail "holds other files than expected:"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$found") >&2 || true
fi

crlf_only "$work/unpacked/README.TXT" || fail "README.TXT is missing, empty or has line ends other than CR LF"

runs_from "$work/unpacked" "" "$@"

if ((failures)); then
  exit 1
fi
echo "$(basename "$zip"): ${programs[*]} and README.TXT (CR LF); each program runs from the unpacked folder"
