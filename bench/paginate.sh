#!/usr/bin/env bash
# Benchmark of paginate on generated program listings: paginate 11 against
# GNU pr with the closest options and against a plain LF -> CR LF copy, run in
# turn in one session; then peak memory for a 16 MiB and a 256 MiB input.
#
#   bench/paginate.sh [ROUNDS]        (default 9 rounds)
#
# Environment: PAGINATE (the binary; default build/bin/paginate, built when
# missing), BENCH_DIR (work directory for the corpora; default /tmp/paginate-bench).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-9}
work=${BENCH_DIR:-/tmp/paginate-bench}
paginate=${PAGINATE:-$root/build/bin/paginate}
mkdir -p "$work"

if [ ! -x "$paginate" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
  cmake --build "$root/build" --target paginate >/dev/null
fi
command -v pr >/dev/null || { echo "GNU pr is needed (coreutils)" >&2; exit 1; }
c++ -O2 -std=c++20 -o "$work/lf_to_crlf" "$root/bench/lf_to_crlf.cpp"
c++ -O2 -std=c++20 -o "$work/listing_corpus" "$root/bench/listing_corpus.cpp"

corpus() { # MiB -> path, generated once
  local path="$work/listing-$1M.txt"
  [ -s "$path" ] || "$work/listing_corpus" $(($1 * 1024 * 1024)) >"$path"
  echo "$path"
}
big=$(corpus 256)
small=$(corpus 16)
echo "corpus: $big ($(wc -c <"$big") bytes, $(wc -l <"$big") lines)"

now() { date +%s%N; }
time_ms() { # command... -> wall milliseconds, output thrown away
  local start end
  start=$(now)
  "$@" >/dev/null
  end=$(now)
  echo $(((end - start) / 1000000))
}
# All three on one processor when taskset is there, so that moving between
# processors and their caches does not favour one of them.
pin=()
if command -v taskset >/dev/null; then
  cpu=$(($(nproc) - 1))
  pin=(taskset -c "$cpu")
  echo "pinned to cpu $cpu"
fi
run_paginate() { "${pin[@]}" "$paginate" 11 "$big"; }
run_pr() { "${pin[@]}" pr -l 63 -w 80 -e8 -n -F "$big"; }
run_copy() { "${pin[@]}" "$work/lf_to_crlf" <"$big"; }

# Warm the page cache, then alternate the three, rotating who goes first.
run_paginate >/dev/null
run_pr >/dev/null
run_copy >/dev/null
: >"$work/paginate.ms"
: >"$work/pr.ms"
: >"$work/copy.ms"
order=(paginate pr copy)
for ((round = 0; round < rounds; ++round)); do
  for ((k = 0; k < 3; ++k)); do
    name=${order[(round + k) % 3]}
    time_ms "run_$name" >>"$work/$name.ms"
  done
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
p=$(median "$work/paginate.ms")
r=$(median "$work/pr.ms")
c=$(median "$work/copy.ms")
echo "median wall over $rounds rounds: paginate ${p} ms, pr ${r} ms, LF->CRLF copy ${c} ms"
awk -v p="$p" -v r="$r" -v c="$c" 'BEGIN {
  printf "pr / paginate   = %.2f  (goal: at least 3)    %s\n", r / p, (r / p >= 3) ? "met" : "MISSED"
  printf "paginate / copy = %.2f  (goal: at most 1.5)   %s\n", p / c, (p / c <= 1.5) ? "met" : "MISSED"
}'

if [ -x /usr/bin/time ]; then
  peak() { # input -> largest peak resident KiB of three runs
    local most=0 kib
    for _ in 1 2 3; do
      kib=$(/usr/bin/time -f %M "$paginate" 11 "$1" 2>&1 >/dev/null | tail -1)
      ((kib > most)) && most=$kib
    done
    echo "$most"
  }
  m16=$(peak "$small")
  m256=$(peak "$big")
  echo "peak memory: ${m16} KiB for 16 MiB, ${m256} KiB for 256 MiB"
  awk -v a="$m16" -v b="$m256" 'BEGIN {
    d = b - a; if (d < 0) d = -d
    printf "difference %d KiB: %s\n", d, (d <= 256) ? "fixed (within noise)" : "GROWS WITH THE INPUT"
  }'
else
  echo "peak memory: skipped (GNU time is not installed at /usr/bin/time)"
fi
