#!/usr/bin/env bash
# The MZ header that the linker script writes, read back field by field
# against the linked program, as a DOS loader reads it:
#   mz_header.sh NM PROGRAM.elf PROGRAM.EXE
# The file's length as the header gives it, no fix-ups, a header of two
# paragraphs, CS:IP at _start in the code segment at the image's start, SS
# the paragraph after the code, SP below the end of a full data segment, and
# memory asked for that makes code and a whole 64 KiB data segment.
set -euo pipefail
nm=$1 elf=$2 exe=$3
word() { od -A n -t u2 -j "$1" -N 2 "$exe" | tr -d ' '; }
symbol() { echo $((16#$("$nm" "$elf" | awk -v name="$1" '$3 == name { print $1 }'))); }

failed=0
expect() {
  if [ "$2" != "$3" ]; then
    echo "$(basename "$exe"): $1 is $2, expected $3"
    failed=1
  fi
}
size=$(stat -c %s "$exe")
last=$(word 2) pages=$(word 4)
code_paragraphs=$((($(symbol __code_size) + 15) / 16))
image_paragraphs=$(((size - 32 + 15) / 16))

expect signature "$(od -A n -c -N 2 "$exe" | tr -d ' ')" MZ
expect "length from the page count" $(((pages - (last != 0)) * 512 + last)) "$size"
expect fix-ups "$(word 6)" 0
expect "header paragraphs" "$(word 8)" 2
expect "code and data paragraphs" $((image_paragraphs + $(word 10))) $((code_paragraphs + 0x1000))
expect SS "$(word 14)" "$code_paragraphs"
expect SP "$(word 16)" $((0xFFF0))
expect IP "$(word 20)" "$(symbol _start)"
expect CS "$(word 22)" 0
exit "$failed"
