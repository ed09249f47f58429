#!/usr/bin/env bash
# The link refuses a program whose code, or whose data with arena and stack,
# would not fit one 64 KiB segment; a DOSBox run would not show it, since
# DOSBox lets an access past the end of a segment through.
#   segment_limits.sh CXX LINKER_SCRIPT PLATFORM_LIBRARY
set -euo pipefail
cxx=$1 script=$2 library=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/segment-limits.XXXXXX")
trap 'rm -rf "$work"' EXIT
flags=(-m16 -march=i386 -ffreestanding -fno-exceptions -fno-pic -fno-pie)
link=(-m16 -nostdlib -static -no-pie -Wl,--gc-sections -Wl,-u,_start)

# Links a program whose main is `$2` and holds `$3` lines of assembly more;
# passes when the link fails saying `$4`, or succeeds when `$4` is empty.
check() {
  local name=$1 body=$2 extra=$3 refusal=$4 stack=$5 output status=0
  printf '%s\nint main(int, char**) { %s }\n' "$extra" "$body" >"$work/$name.cpp"
  "$cxx" "${flags[@]}" -c "$work/$name.cpp" -o "$work/$name.o"
  output=$("$cxx" "${link[@]}" "-Wl,--defsym,__stack_size=$stack" "-Wl,-T,$script" "$work/$name.o" \
    -o "$work/$name.elf" "$library" 2>&1) || status=$?
  if [ -z "$refusal" ]; then
    [ "$status" -eq 0 ] || { echo "$name: the link failed: $output"; return 1; }
  elif [ "$status" -eq 0 ] || [[ "$output" != *"$refusal"* ]]; then
    echo "$name: expected the link to fail with \"$refusal\", got status $status: $output"
    return 1
  fi
  echo "$name: as expected"
}

near_code='asm(".pushsection .text.filler,\"ax\",@progbits\n.globl filler\nfiller:\n.fill 60000,1,0x90\nretl\n.popsection"); extern "C" void filler();'
over_code=${near_code/60000/66000}
check code_that_fits 'filler(); return 0;' "$near_code" "" 8192
check code_over_64k 'filler(); return 0;' "$over_code" "code over 64 KiB" 8192
check data_that_fits 'return buffer[1];' 'char buffer[40000];' "" 8192
check data_over_64k 'return buffer[1];' 'char buffer[40000];' "data, arena and stack over 64 KiB" 24576
