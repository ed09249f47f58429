#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest and for the listing of tests
# at build time:  wine_run.sh PROGRAM.exe [ARGUMENT...]
#
# The first program of a Wine server's life starts Wine's background
# services, which keep the standard streams they inherited; ctest then waits
# on that test's pipe for ever. So whoever finds no server running starts a
# persistent one and boots the prefix with every stream on /dev/null, under
# a lock, before any program runs. A caller that set WINEPREFIX and its
# server up itself keeps both; without one the prefix lies in the user's
# cache folder, and the server started here ends a minute after its last
# program.
set -euo pipefail

export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/surveyor-tools/wine}"
# No hints on standard error, no installers for .NET or HTML, no crash
# dialogs or dumps and no menu entries written under $HOME.
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe,winemenubuilder.exe=d}"

mkdir -p "$WINEPREFIX"
exec 9>"$WINEPREFIX.lock"
flock 9
# Exit status 0: this call started the server; 2: one runs already.
if wineserver -p60 </dev/null >/dev/null 2>&1; then
  wineboot -i </dev/null >/dev/null 2>&1
fi
flock -u 9
exec 9>&-
exec wine "$@"
