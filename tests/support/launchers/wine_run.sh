#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest and for the listing of tests
# at build time:  wine_run.sh PROGRAM.exe [ARGUMENT...]
# Tests that need a drive of their own map and unmap it in the same prefix:
#   wine_run.sh --map-drive X: FOLDER    wine_run.sh --unmap-drive X: FOLDER
# and the configure step readies the prefix and its server ahead of the build:
#   wine_run.sh --boot
#
# This script is the one place that sets Wine up, for a developer's ctest and
# for CI alike (.ci/checks.d/50-windows.sh gives it a prefix of its own).
#
# The first program of a Wine server's life starts Wine's background
# services, which keep the standard streams they inherited; ctest then waits
# on that test's pipe for ever. So whoever finds no server running starts a
# persistent one and boots the prefix with every stream on /dev/null, under
# a lock, before any program runs. The server ends five minutes after its
# last program. Without a WINEPREFIX set by the caller the prefix lies in the
# user's cache folder.
set -euo pipefail

export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/surveyor-tools/wine}"
# No hints on standard error, no installers for .NET or HTML, no crash
# dialogs or dumps and no menu entries written under $HOME.
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe,winemenubuilder.exe=d}"
# The tests expect the code pages 1252 and 437, which Wine takes from this
# locale.
export LC_ALL=C.UTF-8

mkdir -p "$WINEPREFIX"

# A drive is a link in the prefix's dosdevices folder, which Wine follows at
# once. A letter that leads elsewhere is the user's own and is left alone.
if [ "${1:-}" = --map-drive ] || [ "${1:-}" = --unmap-drive ]; then
  if [ $# -ne 3 ] || [[ ! "$2" =~ ^[A-Za-z]:$ ]]; then
    echo "usage: $0 --map-drive|--unmap-drive X: FOLDER" >&2
    exit 2
  fi
  mkdir -p "$3" "$WINEPREFIX/dosdevices"
  link="$WINEPREFIX/dosdevices/${2,,}"
  folder=$(realpath "$3")
  if [ -e "$link" ] || [ -L "$link" ]; then
    if [ "$(readlink "$link")" != "$folder" ]; then
      echo "$0: drive $2 already leads to $(readlink "$link")" >&2
      exit 1
    fi
  fi
  if [ "$1" = --map-drive ]; then
    ln -sfn "$folder" "$link"
  else
    rm -f "$link"
  fi
  exit 0
fi

exec 9>"$WINEPREFIX.lock"
flock 9
# Exit status 0: this call started the server; 2: one runs already.
if wineserver -p300 </dev/null >/dev/null 2>&1; then
  wineboot -i </dev/null >/dev/null 2>&1
fi
flock -u 9
exec 9>&-
if [ "${1:-}" = --boot ]; then
  exit 0
fi

# Now and then, among many programs started at once, Wine's loader gives up
# within a few milliseconds, with exit status 1 and nothing written, before
# any program has run (a program takes some 30 ms to start under Wine). Such
# a start is tried again, twice at most, and noted in $WINEPREFIX.retries;
# any other outcome, and the third, is the program's own.
for attempt in 1 2 3; do
  started=$(date +%s%N)
  status=0
  wine "$@" || status=$?
  elapsed_ms=$((($(date +%s%N) - started) / 1000000))
  if [ "$status" -ne 1 ] || [ "$elapsed_ms" -ge 15 ] || [ "$attempt" -eq 3 ]; then
    exit "$status"
  fi
  echo "$(date -u +%FT%TZ) exit $status after $elapsed_ms ms, started again: $*" >>"$WINEPREFIX.retries"
done
