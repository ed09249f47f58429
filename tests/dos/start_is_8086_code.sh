#!/usr/bin/env bash
# The start-up code up to its processor check must run on an 8086, or an
# older processor would crash before it could be told that it is too old:
#   start_is_8086_code.sh OBJDUMP NM PROGRAM.elf
# Every instruction from _start to dos_at_least_386 is read back; none may
# begin with a byte that an 8086 does not know: the operand-size, address-size
# and FS/GS prefixes and the two-byte opcodes of the 80386, and the opcodes
# that the 80186 and 80286 added (PUSHA/POPA, BOUND, PUSH and IMUL with an
# immediate, INS/OUTS, shifts by an immediate count, ENTER/LEAVE).
set -euo pipefail
objdump=$1 nm=$2 elf=$3
address() { "$nm" "$elf" | awk -v name="$1" '$3 == name { print "0x" $1 }'; }
start=$(address _start) end=$(address dos_at_least_386)
[ -n "$start" ] && [ -n "$end" ] || { echo "$elf: _start or dos_at_least_386 missing"; exit 1; }

listing=$("$objdump" -d -M i8086 --start-address="$start" --stop-address="$end" "$elf" |
  awk -F'\t' '/^ *[0-9a-f]+:\t/ { print $2 "\t" $3 }')
count=$(printf '%s\n' "$listing" | grep -c .)
if [ "$count" -lt 20 ]; then
  echo "only $count instructions before the 80386 code: not the check that was meant"
  exit 1
fi
bad=$(printf '%s\n' "$listing" | awk -F'\t' '{ split($1, b, " "); if (b[1] ~ /^(0f|6[0-9a-f]|c[0189])$/) print }')
if [ -n "$bad" ]; then
  echo "instructions an 8086 does not have, before the processor check:"
  printf '%s\n' "$bad"
  exit 1
fi
echo "$count instructions of 8086 code before the processor check"
