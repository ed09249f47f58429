#!/usr/bin/env bash
# The three programs started the way SURVEYOR starts them: not through the
# tests' launcher but by command lines of one batch file that DOSBox's shell
# runs, the programs found through PATH, their standard output redirected by
# the shell, their exit codes read with IF ERRORLEVEL:
#   surveyor_case.sh CONF BIN SCRPAINT.EXE LEDGER.SC SCREEN.IMG SCREEN.OUT FIXTURES
# DOSBox's shell is not COMMAND.COM: it cannot redirect standard error, and
# `IF ERRORLEVEL 1 ECHO x > FILE` makes FILE even when the condition is false,
# so every run's verdict is the content of its FILE (empty: not seen as
# failed) and its messages are read off the screen.
#
# FIXTURES holds the batch file, SURVEYOR.BAT, and the bytes its runs must
# give. Drive C: holds the programs in C:\COMPANION (the PATH),
# SURVEYOR's directory C:\SURVEYOR, current while the jobs run, with the
# ledger script in JOBS (dated 18 June 1992 at noon), and the test's own
# files in C:\TESTS: SCRPAINT.EXE, which paints SCREEN.IMG before SCRNSNAP
# runs and reads the screen back after the failing runs, and the batch file.
# Drive D: is a small tree on a FAT floppy image, in a fixed order.
set -euo pipefail
if [ $# -ne 7 ]; then
  echo "usage: $0 CONF BIN SCRPAINT.EXE LEDGER.SC SCREEN.IMG SCREEN.OUT FIXTURES" >&2
  exit 2
fi
conf=$(realpath "$1") bin=$(realpath "$2") painter=$(realpath "$3") ledger=$(realpath "$4")
screen=$(realpath "$5") screen_out=$(realpath "$6") fixtures=$(realpath "$7")
for tool in dosbox mkfs.fat mmd mcopy; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is not installed" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/dos-surveyor.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TZ=UTC
c=$work/c
mkdir -p "$c/SURVCOMP/BIN" "$c/SURVEYOR/JOBS" "$c/TESTS" "$work/home"
cp "$bin/PAGINATE.EXE" "$bin/TREELIST.EXE" "$bin/SCRNSNAP.EXE" "$c/SURVCOMP/BIN/"
cp "$ledger" "$c/SURVEYOR/JOBS/LEDGER.SC"
touch -d '1992-06-18 12:00' "$c/SURVEYOR/JOBS/LEDGER.SC"
cp "$painter" "$c/TESTS/SCRPAINT.EXE"
cp "$screen" "$c/TESTS/SCREEN.IMG"
cp "$fixtures/SURVEYOR.BAT" "$c/TESTS/RUN.BAT"

# Each command line must fit the 126 bytes of a DOS command tail.
while IFS= read -r line; do
  line=${line%$'\r'}
  if [ ${#line} -gt 126 ]; then
    echo "$0: a line of SURVEYOR.BAT holds ${#line} bytes, DOS takes at most 126: $line" >&2
    exit 2
  fi
done <"$fixtures/SURVEYOR.BAT"

# The tree, each file made in turn so that the directory order is known.
image=$work/TREE.IMG
mkfs.fat -C "$image" 1440 >/dev/null
tree=$work/tree
mkdir -p "$tree"
printf 'journal data' >"$tree/JOURNAL.DB"
printf 'cash\r\n' >"$tree/CASH.DB"
printf 'jun' >"$tree/JUNE.TXT"
touch -d '1992-06-18 12:00' "$tree/JOURNAL.DB"
touch -d '1992-05-29 09:30' "$tree/CASH.DB"
touch -d '1992-06-30 17:00' "$tree/JUNE.TXT"
mcopy -m -i "$image" "$tree/JOURNAL.DB" ::JOURNAL.DB
mmd -i "$image" ::ACCOUNTS ::ACCOUNTS/Y1992
mcopy -m -i "$image" "$tree/CASH.DB" ::ACCOUNTS/CASH.DB
mcopy -m -i "$image" "$tree/JUNE.TXT" ::ACCOUNTS/Y1992/JUNE.TXT

status=0
HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout -k 10 "${DOSBOX_TIMEOUT:-60}" dosbox -conf "$conf" \
  -c "mount c \"$c\"" -c "imgmount d \"$image\" -t floppy" -c "c:" -c "call C:\\TESTS\\RUN.BAT" -c "exit" \
  </dev/null >"$work/dosbox.log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || [ ! -f "$c/SURVEYOR/DONE.TXT" ]; then
  echo "DOSBox ended with status $status (124: out of time) before the batch file was done"
  cat "$work/dosbox.log"
  exit 1
fi

failed=0
same() {
  local what=$1 actual=$2 expected=$3 at
  if [ ! -f "$actual" ]; then
    echo "$what: $(basename "$actual") was not made"
    failed=1
  elif ! at=$(cmp "$actual" "$expected" 2>&1); then
    echo "$what differs: $at"
    local offset
    offset=$(echo "$at" | sed -n 's/.*byte \([0-9]*\).*/\1/p')
    offset=$(((${offset:-1} > 16) ? ${offset:-1} - 16 : 0))
    echo "  got:"; od -A d -t x1z -j "$offset" -N 48 "$actual" | sed 's/^/    /'
    echo "  expected:"; od -A d -t x1z -j "$offset" -N 48 "$expected" | sed 's/^/    /'
    failed=1
  fi
}
s=$c/SURVEYOR
printf 'failed\r\n' >"$work/failed"
: >"$work/empty"
# The jobs that succeed: their output, and IF ERRORLEVEL 1 did not see them.
same "PAGINATE's pages" "$s/LEDGER.PRN" "$fixtures/ledger.prn"
same "TREELIST's listing of D:\\" "$s/TREE.LST" "$fixtures/tree.lst"
same "SCRNSNAP's regions of the painted screen" "$s/SNAP.TXT" "$screen_out"
# A shell that makes no file for a false condition leaves none.
for verdict in LEDGER TREE SNAP; do
  if [ -e "$s/$verdict.EL" ]; then
    same "IF ERRORLEVEL 1 after the $verdict job" "$s/$verdict.EL" "$work/empty"
  fi
done
# The runs that fail: seen by IF ERRORLEVEL 1, nothing on standard output,
# TREELIST's output file deleted again, and each message on the screen.
for verdict in MISSING NOPATH; do
  same "IF ERRORLEVEL 1 after the $verdict run" "$s/$verdict.EL" "$work/failed"
done
same "PAGINATE's standard output for a missing input" "$s/MISSING.PRN" "$work/empty"
if [ -e "$s/NOPATH.LST" ]; then
  echo "TREELIST left its output file NOPATH.LST after a missing search path"
  failed=1
fi
# The screen read back: a byte of mode, one of columns, then 25 rows of
# character and attribute; the messages stand in its first rows.
errors=$c/TESTS/ERRORS.BIN
if [ -f "$errors" ]; then
  columns=$(od -A n -t u1 -j 1 -N 1 "$errors" | tr -d ' ')
  for row in 0 1 2; do
    od -A n -v -t u1 -j $((2 + row * columns * 2)) -N $((columns * 2)) "$errors" |
      awk '{ for (i = 1; i <= NF; i++) if (n++ % 2 == 0) printf "%c", $i } END { print "" }' | sed 's/ *$//'
  done >"$work/screen.txt"
  same "the messages on the screen" "$work/screen.txt" "$fixtures/screen.txt"
else
  echo "the screen was not read back after the failing runs"
  failed=1
fi
exit "$failed"
