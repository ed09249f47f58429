#!/usr/bin/env bash
# Benchmark of paginate on generated program listings: paginate 11 against
# GNU pr with the closest options, against a plain LF -> CR LF copy byte by
# byte, against the fastest such copy (memchr for each LF, memcpy of the run)
# and against the bare I/O of its job (the input read, then paginate's own
# pages written with dd bs=1M), in alternating pairs, every output to a file;
# then peak memory for a 16 MiB and a 256 MiB input.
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
c++ -O2 -std=c++20 -o "$work/lf_to_crlf_memchr" "$root/bench/lf_to_crlf_memchr.cpp"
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
time_us() { # command... -> wall microseconds
  local start end
  start=$(now)
  "$@"
  end=$(now)
  echo $(((end - start) / 1000))
}
# Every command on the same two processors when taskset is there, so that
# moving between processors and their caches does not favour one of them:
# two, since paginate's standard output is written by a second thread while
# its first makes the next pages; the single-threaded commands use one.
pin=()
if command -v taskset >/dev/null && (($(nproc) >= 2)); then
  cpus="$(($(nproc) - 2)),$(($(nproc) - 1))"
  pin=(taskset -c "$cpus")
  echo "pinned to cpus $cpus"
fi
# Each writes a file, as paginate's users do; writing the larger output of
# paginate costs it more than /dev/null would show.
run_paginate() { "${pin[@]}" "$paginate" 11 "$big" >"$work/out.paginate"; }
run_pr() { "${pin[@]}" pr -l 63 -w 80 -e8 -n -F "$big" >"$work/out.pr"; }
run_copy() { "${pin[@]}" "$work/lf_to_crlf" <"$big" >"$work/out.copy"; }
run_memchr() { "${pin[@]}" "$work/lf_to_crlf_memchr" <"$big" >"$work/out.memchr"; }
run_io() {
  "${pin[@]}" dd if="$big" of=/dev/null bs=1M status=none
  "${pin[@]}" dd if="$work/pages.kept" of="$work/out.io" bs=1M status=none
}

# Warm the page cache, then time paginate against each of the other two in
# pairs, the one that goes first alternating; the ratio of each pair is taken
# at once, so that drift in the machine's speed between rounds cancels out.
run_paginate
cp "$work/out.paginate" "$work/pages.kept"
run_pr
run_copy
run_memchr
# The fastest copy is checked: the listing with a CR before every LF.
sed 's/$/\r/' "$big" | head -c "$(wc -c <"$work/out.memchr")" | cmp -s - "$work/out.memchr" ||
  { echo "the memchr copy's output is not the listing with CRs added" >&2; exit 1; }
run_io
others=(copy pr memchr io)
for other in "${others[@]}"; do : >"$work/$other.ratio"; done
for ((round = 0; round < rounds; ++round)); do
  for other in "${others[@]}"; do
    if ((round % 2 == 0)); then
      a=$(time_us run_paginate)
      b=$(time_us "run_$other")
    else
      b=$(time_us "run_$other")
      a=$(time_us run_paginate)
    fi
    echo "$a $b" | awk '{ printf "%.4f\n", $1 / $2 }' >>"$work/$other.ratio"
  done
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
c=$(median "$work/copy.ratio")
r=$(median "$work/pr.ratio")
m=$(median "$work/memchr.ratio")
i=$(median "$work/io.ratio")
echo "median of $rounds alternating pairs, wall time, output to a file:"
awk -v c="$c" -v r="$r" -v m="$m" -v i="$i" 'BEGIN {
  printf "paginate / LF->CRLF copy = %.2f  (goal: at most 1.2)    %s\n", c, (c <= 1.2) ? "met" : "MISSED"
  printf "paginate / pr            = %.2f  (goal: at most 0.33)   %s\n", r, (r <= 0.33) ? "met" : "MISSED"
  printf "paginate / memchr copy   = %.2f  (goal: at most 1.3)    %s\n", m, (m <= 1.3) ? "met" : "MISSED"
  printf "paginate / bare I/O      = %.2f  (read the input, write the pages with dd bs=1M)\n", i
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
