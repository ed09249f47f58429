#!/usr/bin/env bash
# Speed of paginate on DOS: PAGINATE.EXE 11 against STICK.EXE (a plain LF to
# CR LF copy through the buffer sizes of the DOS streams) on the same 2 MiB
# listing, in one DOSBox session at a fixed cycles setting, each run timed
# from inside DOS by the BIOS tick count (TICKS.EXE). DOSBox's own commands
# run as host code, and so do its file services, so what the ticks count is
# the emulated processor's work alone. The normal core is used, which gives
# every instruction the same share of the cycles: the dynamic core of the
# tests' configuration gave one program 61 to 71 ticks over identical runs.
#
#   bench/paginate_dos.sh [ROUNDS]        (default 7 rounds)
#
# Environment: CYCLES (DOSBox's fixed cycles per millisecond; default 10000),
# CORE (DOSBox's processor core; default normal),
# BUILD_DOS (the DOS build folder; default build-dos, configured with the dos
# preset and built when missing), HOST_PAGINATE (a host build whose pages
# PAGINATE.EXE's must equal; default build/bin/paginate, skipped when
# missing), BENCH_DIR (work folder; default
# /tmp/paginate-dos-bench), MIB (listing size; default 2, so that at the
# default cycles one tick is under 3 % of the stick's time).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=dos/session.sh
source "$root/bench/dos/session.sh"
rounds=${1:-7}
cycles=${CYCLES:-10000}
build=${BUILD_DOS:-$root/build-dos}
work=${BENCH_DIR:-/tmp/paginate-dos-bench}
mib=${MIB:-2}
mkdir -p "$work"

if [ ! -f "$build/build.ninja" ]; then
  cmake --preset dos -B "$build" >/dev/null
fi
cmake --build "$build" --target paginate_image crlf_stick_image bios_ticks_image >/dev/null
c++ -O2 -std=c++20 -o "$work/listing_corpus" "$root/bench/listing_corpus.cpp"

# Drive C: holds the programs and the listing; nothing else is read.
drive="$work/drive"
rm -rf "$drive"
mkdir -p "$drive" "$work/home"
cp "$build/bin/PAGINATE.EXE" "$build/bench/dos/STICK.EXE" "$build/bench/dos/TICKS.EXE" "$drive/"
# The generator writes whole blocks of lines; the listing is cut to its size.
"$work/listing_corpus" $((mib * 1024 * 1024)) >"$drive/LISTING.TXT"
truncate -s $((mib * 1024 * 1024)) "$drive/LISTING.TXT"

# Paginate and the stick in pairs, the one that goes first alternating.
{
  printf '@echo off\r\n'
  for ((round = 0; round < rounds; ++round)); do
    if ((round % 2 == 0)); then order="paginate stick"; else order="stick paginate"; fi
    for program in $order; do
      printf 'TICKS %s >> TIMES.TXT\r\n' "$program"
      if [ "$program" = paginate ]; then
        printf 'PAGINATE 11 LISTING.TXT > PAGES.OUT\r\n'
      else
        printf 'STICK < LISTING.TXT > STICK.OUT\r\n'
      fi
      printf 'TICKS end >> TIMES.TXT\r\n'
    done
  done
} >"$drive/BENCH.BAT"
bench_session "$root" "$drive" "$work" "$cycles" "$work/dosbox.log" 1800

# The stick's output is the listing with a CR before every LF; paginate's
# output must be there and end with its form feed.
lfs=$(tr -cd '\n' <"$drive/LISTING.TXT" | wc -c)
[ "$(wc -c <"$drive/STICK.OUT")" -eq $(($(wc -c <"$drive/LISTING.TXT") + lfs)) ] ||
  { echo "STICK.OUT does not have the size of the converted listing" >&2; exit 1; }
[ "$(tail -c 1 "$drive/PAGES.OUT" | od -An -tx1 | tr -d ' ')" = 0c ] ||
  { echo "PAGES.OUT does not end with a form feed" >&2; exit 1; }

# And where a host build of paginate is at hand, the pages are its pages.
host_paginate=${HOST_PAGINATE:-$root/build/bin/paginate}
if [ -x "$host_paginate" ]; then
  (cd "$drive" && "$host_paginate" 11 LISTING.TXT >"$work/host-pages.out")
  cmp -s "$work/host-pages.out" "$drive/PAGES.OUT" ||
    { echo "PAGES.OUT differs from the pages of $host_paginate" >&2; exit 1; }
  echo "PAGES.OUT is byte for byte the output of $host_paginate on the same listing"
fi

tr -d '\r' <"$drive/TIMES.TXT" | awk -v rounds="$rounds" -v cycles="$cycles" \
  -v input="$(wc -c <"$drive/LISTING.TXT")" -v lines="$lfs" \
  -v pages="$(wc -c <"$drive/PAGES.OUT")" -v copied="$(wc -c <"$drive/STICK.OUT")" \
  -v pexe="$(wc -c <"$drive/PAGINATE.EXE")" -v sexe="$(wc -c <"$drive/STICK.EXE")" '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  $1 != "end" { label = $1; start = $2; next }
  {
    # The count restarts at midnight (0x1800B0 ticks a day).
    t = $2 - start; if (t < 0) t += 1573040
    if (label == "paginate") p[++np] = t; else s[++ns] = t
    if (np == ns) r[++nr] = p[np] / s[ns]
  }
  END {
    if (np != rounds || ns != rounds) { print "expected " rounds " runs of each, got " np " and " ns > "/dev/stderr"; exit 1 }
    printf "listing %d bytes, %d lines; stick output %d bytes, paginate output %d bytes\n", input, lines, copied, pages
    printf "PAGINATE.EXE %d bytes, STICK.EXE %d bytes; cycles=fixed %d\n", pexe, sexe, cycles
    line = "paginate ticks:"; for (i = 1; i <= np; ++i) line = line " " p[i]; print line
    line = "stick ticks:   "; for (i = 1; i <= ns; ++i) line = line " " s[i]; print line
    mp = median(p, np); ms = median(s, ns); mr = median(r, nr)
    printf "medians of %d runs: paginate %.1f ticks (%.2f s emulated), stick %.1f ticks (%.2f s)\n", rounds, mp, mp / 18.2065, ms, ms / 18.2065
    printf "one tick is %.1f %% of the stick'"'"'s time\n", 100 / ms
    printf "paginate / stick = %.2f (median of the pairs %.2f; goal: at most 1.3)    %s\n", mp / ms, mr, (mr <= 1.3) ? "met" : "MISSED"
  }'
