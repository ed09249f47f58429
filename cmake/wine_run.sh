#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest and for the listing of tests
# at build time:  wine_run.sh PROGRAM.exe [ARGUMENT...]
#
# Wine's first start in a prefix launches background services that keep the
# standard streams they inherited, and ctest then waits on the test's pipe
# for ever. So the Wine server is started here as a persistent one, and the
# prefix is made, with every stream on /dev/null, before the program runs.
# A caller that set WINEPREFIX (and its server) up itself keeps both; without
# one the prefix lies in the user's cache folder and the server ends a
# minute after its last program.
set -euo pipefail

export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/surveyor-tools/wine}"
# No hints on standard error, no installers for .NET or HTML, no crash
# dialogs or dumps and no menu entries written under $HOME.
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe,winemenubuilder.exe=d}"

mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # Programs listed in parallel would each make the prefix: one does.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineserver -p60 </dev/null >/dev/null 2>&1 || true
    wineboot -i </dev/null >/dev/null 2>&1
  fi
  flock -u 9
  exec 9>&-
fi
# Exit status 2: a server runs already for this prefix, which is as good.
wineserver -p60 </dev/null >/dev/null 2>&1 || true
exec wine "$@"
