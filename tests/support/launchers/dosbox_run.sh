#!/usr/bin/env bash
# Runs a DOS program in DOSBox for ctest, with the current directory as drive
# C: (current there too), and gives the program's standard output, standard
# error and exit code as its own:
#   dosbox_run.sh PROGRAM.EXE [ARGUMENT...]
# The drives can be set instead (X and Y are the runner's own):
#   DOS_DRIVE_L=FOLDER   the host folder mounted as drive L: (C: too)
#   DOS_IMAGE_L=IMAGE    a FAT floppy image mounted as drive L: instead
#   DOS_CURRENT_L=\PATH  drive L:'s current directory when the program starts
#   DOSBOX_MACHINE=TYPE  the machine emulated (hercules: a monochrome adapter)
#   DOS_BEFORE="PROGRAM.EXE ARGUMENT..."  a DOS program run just before, in
#   DOS_AFTER="PROGRAM.EXE ARGUMENT..."   the same session, just after
# All three run from one batch file with echo off, so that nothing else is
# drawn on the screen in between.
# The program starts on drive C:. A run that leaves any drive's current
# directory, or the current drive, other than it found them fails (125),
# since a program that changes them changes them for its caller.
# Standard input is passed on when it is a file or a pipe, else it is empty.
# The arguments become the program's command tail as the DOS shell would
# pass it, each after one space; an argument that would need quotes (empty,
# or with a space, tab or double quote in it) is refused. Such a tail is
# written by the caller instead, byte for byte as the program is to find it:
#   DOS_TAIL_FILE=FILE   the tail, in place of any argument
# Either way it holds at most 126 bytes.
#
# DOSBox's shell cannot redirect standard error nor keep an exit code, so
# LAUNCH.EXE (built with the tests: DOS_LAUNCHER names it, otherwise it is
# looked for beside PROGRAM.EXE) starts the program with its streams on files and
# writes down its exit code. DOSBox runs headless, with a configuration and
# a home folder of its own (nothing of the user's is read or written), and
# under a time limit (DOSBOX_TIMEOUT seconds, 60 unless set): an invalid
# opcode hangs it instead of ending it.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM.EXE [ARGUMENT...]" >&2
  exit 2
fi
program=$(realpath "$1")
shift
launcher=$(realpath "${DOS_LAUNCHER:-$(dirname "$program")/LAUNCH.EXE}")
conf=$(dirname "$(realpath "$0")")/dosbox.conf
for file in "$program" "$launcher" "$conf"; do
  [ -f "$file" ] || { echo "$0: $file not found" >&2; exit 2; }
done
command -v dosbox >/dev/null || { echo "$0: dosbox is not installed" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/dosbox-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/run" "$work/exe"

if [ -n "${DOS_TAIL_FILE:-}" ]; then
  if [ $# -gt 0 ]; then
    echo "$0: the tail comes from DOS_TAIL_FILE or from the arguments, not both" >&2
    exit 2
  fi
  cp "$DOS_TAIL_FILE" "$work/run/TAIL"
else
  for argument in "$@"; do
    if [[ "$argument" == *[\ $'\t'\"]* ]] || [ -z "$argument" ]; then
      echo "$0: the argument '$argument' needs quotes: give the tail in DOS_TAIL_FILE" >&2
      exit 2
    fi
    printf ' %s' "$argument"
  done >"$work/run/TAIL"
fi
size=$(wc -c <"$work/run/TAIL")
if [ "$size" -gt 126 ]; then
  echo "$0: the command tail holds $size bytes, DOS takes at most 126" >&2
  exit 2
fi
# The program and the launcher on a drive of their own, so that drive C:
# holds only what the test put there.
cp "$program" "$work/exe/PROGRAM.EXE"
cp "$launcher" "$work/exe/LAUNCH.EXE"
printf 'Y:\\PROGRAM.EXE' >"$work/run/PROGRAM"
if [ -p /dev/stdin ] || [ -f /dev/stdin ]; then
  cat >"$work/run/IN"
else
  : >"$work/run/IN"
fi

# The launcher's files on X:, the program on Y:, the test's folder on C:
# unless the drives are set otherwise; each drive made current where asked.
commands=()
if [ -z "${DOS_DRIVE_C:-}" ] && [ -z "${DOS_IMAGE_C:-}" ]; then
  commands+=(-c "mount c \"$PWD\"")
fi
for letter in A B C D E F G H I J K L M N O P Q R S T U V W; do
  drive="DOS_DRIVE_$letter" image="DOS_IMAGE_$letter"
  if [ -n "${!drive:-}" ]; then
    commands+=(-c "mount ${letter,} \"$(realpath "${!drive}")\"")
  elif [ -n "${!image:-}" ]; then
    commands+=(-c "imgmount ${letter,} \"$(realpath "${!image}")\" -t floppy")
  fi
done
for letter in A B C D E F G H I J K L M N O P Q R S T U V W; do
  current="DOS_CURRENT_$letter"
  if [ -n "${!current:-}" ]; then
    commands+=(-c "$letter:" -c "cd ${!current}")
  fi
done
# The session's batch file; a program before or after goes beside the launcher.
{
  printf '@echo off\r\n'
  for step in BEFORE LAUNCH AFTER; do
    if [ "$step" = LAUNCH ]; then
      printf 'Y:\\LAUNCH.EXE X:\\ > X:\\LAUNCH.TXT\r\n'
      continue
    fi
    line="DOS_$step"
    if [ -n "${!line:-}" ]; then
      read -r -a words <<<"${!line}"
      cp "${words[0]}" "$work/exe/$step.EXE"
      printf 'Y:\\%s.EXE %s\r\n' "$step" "${words[*]:1}"
    fi
  done
} >"$work/run/RUN.BAT"
conf_used="$conf"
if [ -n "${DOSBOX_MACHINE:-}" ]; then
  conf_used="$work/dosbox.conf"
  sed "s/^machine=.*/machine=$DOSBOX_MACHINE/" "$conf" >"$conf_used"
fi
status=0
HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout "${DOSBOX_TIMEOUT:-60}" dosbox -conf "$conf_used" \
  -c "mount x \"$work/run\"" -c "mount y \"$work/exe\"" "${commands[@]}" \
  -c "c:" -c "call X:\\RUN.BAT" -c "exit" \
  </dev/null >"$work/dosbox.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "$0: DOSBox ended with status $status (124: out of time)" >&2
  cat "$work/dosbox.log" >&2
  exit 125
fi
if [ ! -f "$work/run/CODE" ]; then
  echo "$0: the program did not run" >&2
  cat "$work/run/LAUNCH.TXT" >&2 2>/dev/null || true
  exit 125
fi
cat "$work/run/OUT"
cat "$work/run/ERR" >&2
read -r code way < <(tr -d '\r' <"$work/run/CODE")
if [ -s "$work/run/MOVED" ]; then
  echo "$0: the run changed where DOS stands:" >&2
  tr -d '\r' <"$work/run/MOVED" >&2
  exit 125
fi
if [ "$way" != 0 ]; then
  echo "$0: the program ended abnormally (DOS termination type $way)" >&2
  exit 125
fi
exit "$code"
