#!/usr/bin/env bash
# Checks the FreeDOS package as its package tools and its user meet it:
#   check_freedos_package.sh ZIP PLAIN-ZIP BIN-FOLDER VERSION RUNNER [RUNNER-ARGUMENT...]
# Unpacked with `cmake -E tar xf`, ZIP holds exactly APPINFO\SURVCOMP.LSM,
# BIN\ with the three programs (the bytes of BIN-FOLDER's), DOC\SURVCOMP\
# with README.TXT (PLAIN-ZIP's) and LICENSE.TXT (the Expat text of
# doc/copyright), and SOURCE\SURVCOMP\SOURCES.ZIP (the sources below one top
# folder), every name 8.3 in upper case. The LSM entry is a version 3 entry
# in CR LF with the fields the package tools read; each program, started
# once from the unpacked BIN through RUNNER (DOSBox) with no arguments, gives
# its usage text byte for byte (tests/fixtures/usage/NAME.err) and exit code 0.
# No FreeDOS runs here: the layout is checked, not installed by its tools.
set -euo pipefail
if [ $# -lt 5 ]; then
  echo "usage: $0 ZIP PLAIN-ZIP BIN-FOLDER VERSION RUNNER [RUNNER-ARGUMENT...]" >&2
  exit 2
fi
zip=$(realpath "$1") plain=$(realpath "$2") bin=$(realpath "$3") version=$4
shift 4
top=$(realpath "$(dirname "$0")/../../..")
fixtures=$top/tests/fixtures/usage
programs=()
while read -r name; do
  programs+=("${name^^}.EXE")
done <"$top/cmake/programs.txt"

work=$(mktemp -d "${TMPDIR:-/tmp}/freedos-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
# shellcheck source=package_checks.sh
source "$(dirname "$0")/package_checks.sh"

mkdir "$work/unpacked" "$work/plain"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
(cd "$work/plain" && cmake -E tar xf "$plain")
u=$work/unpacked

expected=$(printf '%s\n' APPINFO/SURVCOMP.LSM "${programs[@]/#/BIN/}" \
  DOC/SURVCOMP/README.TXT DOC/SURVCOMP/LICENSE.TXT SOURCE/SURVCOMP/SOURCES.ZIP | sort)
found=$(cd "$u" && find . -type f -printf '%P\n' | sort)
if [ "$found" != "$expected" ]; then
  fail "holds other files than expected:"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$found") >&2 || true
fi
while read -r name; do
  [[ "$name" =~ ^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$ ]] || fail "a name that is not 8.3 in upper case: $name"
done < <(cd "$u" && find . -mindepth 1 -printf '%f\n')

lsm=$u/APPINFO/SURVCOMP.LSM
if [ -f "$lsm" ]; then
  crlf_only "$lsm" || fail "SURVCOMP.LSM has line ends other than CR LF"
  entry=$(tr -d '\r' <"$lsm")
  [ "$(head -n 1 <<<"$entry")" = Begin3 ] || fail "SURVCOMP.LSM does not begin with Begin3"
  [ "$(tail -n 1 <<<"$entry")" = End ] || fail "SURVCOMP.LSM does not end with End"
  field() { sed -n "s/^$1:[[:space:]]*//p" <<<"$entry"; }
  for name in Title Version Entered-date Description Keywords Author Maintained-by Platforms Copying-policy; do
    [ "$(grep -c "^$name:" <<<"$entry")" = 1 ] || fail "SURVCOMP.LSM has not one $name: line"
    [ -n "$(field "$name")" ] || fail "SURVCOMP.LSM's $name: is empty"
  done
  [ "$(field Version)" = "$version" ] || fail "SURVCOMP.LSM's version is '$(field Version)', not $version"
  [[ "$(field Entered-date)" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || fail "SURVCOMP.LSM's Entered-date: is no date"
  [ "$(field Platforms)" = DOS ] || fail "SURVCOMP.LSM's Platforms: is not DOS"
  [ "$(field Copying-policy)" = MIT ] || fail "SURVCOMP.LSM's Copying-policy: is not MIT"
  # Every line between Begin3 and End is a field; a description that ran
  # on would leave a line without one.
  if sed '1d;$d' <<<"$entry" | grep -qv '^[A-Za-z-]*:'; then
    fail "SURVCOMP.LSM has lines that are no field"
  fi
fi

for program in "${programs[@]}"; do
  [ -f "$u/BIN/$program" ] || continue
  cmp -s "$u/BIN/$program" "$bin/$program" || fail "BIN/$program is not the built $bin/$program"
done
readme=$u/DOC/SURVCOMP/README.TXT
if [ -f "$readme" ]; then
  cmp -s "$readme" "$work/plain/README.TXT" || fail "DOC/SURVCOMP/README.TXT is not the plain zip's README.TXT"
fi
licence=$u/DOC/SURVCOMP/LICENSE.TXT
if [ -f "$licence" ]; then
  crlf_only "$licence" || fail "LICENSE.TXT has line ends other than CR LF"
  sed -n '/^License: Expat$/,/^$/{/^License:/d;s/^ //;s/^\.$//;p}' "$top/doc/copyright" >"$work/expat"
  tr -d '\r' <"$licence" | sed '1,/^$/d' | cmp -s - "$work/expat" ||
    fail "LICENSE.TXT does not hold the Expat text of doc/copyright after its copyright line"
  holder=$(sed -n 's/^Copyright: //p' "$top/doc/copyright" | head -n 1)
  [ "$(head -n 1 "$licence" | tr -d '\r')" = "Copyright (c) $holder" ] || fail "LICENSE.TXT does not begin with the holders of doc/copyright"
fi
sources=$u/SOURCE/SURVCOMP/SOURCES.ZIP
if [ -f "$sources" ]; then
  if listed=$(cmake -E tar tf "$sources" 2>/dev/null); then
    tops=$(cut -d/ -f1 <<<"$listed" | sort -u)
    [ "$(wc -l <<<"$tops")" = 1 ] || fail "SOURCES.ZIP holds more than one top folder"
    for name in CMakeLists.txt paginate/main.cpp platform/src/dos/runtime/start.cpp doc/copyright; do
      grep -qx "$tops/$name" <<<"$listed" || fail "SOURCES.ZIP lacks $name"
    done
  else
    fail "SOURCES.ZIP is no zip"
  fi
fi

runs_from "$u/BIN" BIN/ "$@"

if ((failures)); then
  exit 1
fi
echo "$(basename "$zip"): FreeDOS layout, LSM entry, licence and sources; each program runs from the unpacked BIN"
