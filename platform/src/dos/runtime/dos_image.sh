#!/usr/bin/env bash
# Writes the MZ executable of a linked DOS program and says how full its two
# segments are:  dos_image.sh OBJCOPY NM PROGRAM.elf PROGRAM.EXE
# The linker script has laid the header down already; objcopy only takes the
# loaded bytes out of the ELF file.
set -euo pipefail
objcopy=$1 nm=$2 elf=$3 exe=$4

"$objcopy" -O binary "$elf" "$exe"

symbol() {
  local value
  value=$("$nm" "$elf" | awk -v name="$1" '$3 == name { print $1 }')
  echo $((16#${value:?symbol $1 missing from $elf}))
}
code=$(symbol __code_size)
data=$(symbol __data_size)
arena=$(($(symbol __arena_end) - $(symbol __arena_start)))
stack=$(symbol __stack_size)
printf '%s: code %d of 65536 bytes; data %d, arena %d, stack %d of 65536 bytes\n' \
  "$(basename "$exe")" "$code" "$data" "$arena" "$stack"
