#!/usr/bin/env bash
# Speed of treelist on DOS: TREELIST.EXE 1 against TSTICK.EXE (dos/tree_stick.cpp:
# the same walk, two searches a directory on a find record of each level's
# own, and the same records put straight into one buffer of the DOS stream
# block's size) on two generated trees, in one DOSBox session at a fixed
# cycles setting, each run timed from inside DOS by the BIOS tick count
# (TICKS.EXE). DOSBox's shell, loader and file services run as host code, so
# the ticks count the emulated processor's work alone; the normal core gives
# every instruction the same share of the cycles (see paginate_dos.sh).
#
#   bench/treelist_dos.sh [ROUNDS]        (default 5 rounds)
#
# The trees: an ordinary one (253 directories three levels deep, 4,394 files
# of 0 to 3,000 bytes with dates from 1985 to 2026) and a wide one (one
# directory of WIDE empty subdirectories). Both listings must be byte for
# byte the stick's.
#
# Environment: CYCLES and WIDE_CYCLES (DOSBox's fixed cycles per millisecond
# for the ordinary and the wide tree; defaults 1000 and 2500, which give the
# stick over 20 ticks on each), CORE (default normal),
# WIDE (subdirectories of the wide tree; default 8000; 0 leaves it out),
# WIDE_ROUNDS (rounds on it; default ROUNDS), BUILD_DOS (the DOS build
# folder; default build-dos, configured with the dos preset and built when
# missing), TREELIST_EXE (a TREELIST.EXE to time in place of the build's,
# against the build's stick), BENCH_DIR (work folder; default
# /tmp/treelist-dos-bench).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=dos/session.sh
source "$root/bench/dos/session.sh"
rounds=${1:-5}
cycles=${CYCLES:-1000}
wide_cycles=${WIDE_CYCLES:-2500}
wide=${WIDE:-8000}
wide_rounds=${WIDE_ROUNDS:-$rounds}
((wide > 0)) || wide_rounds=0
build=${BUILD_DOS:-$root/build-dos}
work=${BENCH_DIR:-/tmp/treelist-dos-bench}
mkdir -p "$work"

if [ ! -f "$build/build.ninja" ]; then
  cmake --preset dos -B "$build" >/dev/null
fi
cmake --build "$build" --target treelist_image tree_stick_image bios_ticks_image >/dev/null

drive="$work/drive"
rm -rf "$drive"
mkdir -p "$drive" "$work/home"
cp "${TREELIST_EXE:-$build/bin/TREELIST.EXE}" "$drive/TREELIST.EXE"
cp "$build/bench/dos/TSTICK.EXE" "$build/bench/dos/TICKS.EXE" "$drive/"

# The same trees on every run: names, sizes and dates from a fixed seed.
python3 - "$drive/TREE" "$drive/WIDE" "$wide" <<'PYTHON'
import os, random, sys
tree, wide_root, wide = sys.argv[1], sys.argv[2], int(sys.argv[3])
rng = random.Random(22)
letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"
directories = [tree]
for a in range(12):
    top = os.path.join(tree, f"D{a:02d}")
    directories.append(top)
    directories += [os.path.join(top, f"S{b:02d}") for b in range(20)]
for d in directories:
    os.makedirs(d, exist_ok=True)
spread = [0] * len(directories)
for _ in range(4394):
    spread[rng.randrange(len(directories))] += 1
low, high = 473385600, 1767225600  # 1985 to the end of 2025, local dates
for d, count in zip(directories, spread):
    names = set()
    while len(names) < count:
        name = "".join(rng.choice(letters) for _ in range(rng.randint(1, 8)))
        extension = "".join(rng.choice(letters) for _ in range(rng.randint(0, 3)))
        names.add(name + ("." + extension if extension else ""))
    for name in sorted(names):
        path = os.path.join(d, name)
        with open(path, "wb") as out:
            out.write(b"x" * rng.randint(0, 3000))
        stamp = rng.randint(low, high)
        os.utime(path, (stamp, stamp))
for i in range(wide):
    os.makedirs(os.path.join(wide_root, f"D{i:04d}"), exist_ok=True)
print(f"{len(directories)} directories, {sum(spread)} files; {wide} subdirectories", file=sys.stderr)
PYTHON

# TREELIST and the stick in pairs, the one that goes first alternating; one
# DOSBox session a tree, each at its own cycles setting.
session() { # label, tree, rounds, cycles
  local label=$1 tree=$2 count=$3 round program order started
  {
    printf '@echo off\r\n'
    for ((round = 0; round < count; ++round)); do
      if ((round % 2 == 0)); then order="treelist stick"; else order="stick treelist"; fi
      for program in $order; do
        printf 'TICKS %s-%s >> TIMES.TXT\r\n' "$label" "$program"
        if [ "$program" = treelist ]; then
          printf 'TREELIST 1 C:\\%s.OUT C:\\%s\r\n' "${label}L" "$tree"
        else
          printf 'TSTICK C:\\%s\\ > C:\\%s.OUT\r\n' "$tree" "${label}S"
        fi
        printf 'TICKS end >> TIMES.TXT\r\n'
      done
    done
  } >"$drive/BENCH.BAT"
  echo "$label:"
  bench_session "$root" "$drive" "$work" "$4" "$work/dosbox-$label.log" 7200
}
rm -f "$drive/TIMES.TXT"
session tree TREE "$rounds" "$cycles"
((wide_rounds == 0)) || session wide WIDE "$wide_rounds" "$wide_cycles"

# Each listing is the stick's, byte for byte, and lists every file.
files=$(find "$drive/TREE" -type f | wc -l)
for label in tree wide; do
  [ "$label" = wide ] && ((wide_rounds == 0)) && continue
  cmp "$drive/${label^^}L.OUT" "$drive/${label^^}S.OUT" ||
    { echo "TREELIST's listing of the $label tree differs from the stick's" >&2; exit 1; }
done
[ "$(wc -l <"$drive/TREEL.OUT")" -eq "$files" ] ||
  { echo "the listing of the ordinary tree does not hold its $files files" >&2; exit 1; }
echo "both listings are byte for byte the stick's; the ordinary tree's has $files records"

tr -d '\r' <"$drive/TIMES.TXT" | awk \
  -v texe="$(wc -c <"$drive/TREELIST.EXE")" -v sexe="$(wc -c <"$drive/TSTICK.EXE")" '
  function median(a, n,   i, j, t, b) {
    for (i = 1; i <= n; ++i) b[i] = a[i]
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && b[j - 1] > b[j]; --j) { t = b[j]; b[j] = b[j - 1]; b[j - 1] = t }
    return (n % 2) ? b[(n + 1) / 2] : (b[n / 2] + b[n / 2 + 1]) / 2
  }
  $1 != "end" { label = $1; start = $2; next }
  {
    # The count restarts at midnight (0x1800B0 ticks a day).
    t = $2 - start; if (t < 0) t += 1573040
    split(label, part, "-")
    n = ++count[label]; ticks[label, n] = t
    other = part[1] "-" (part[2] == "treelist" ? "stick" : "treelist")
    if (count[other] == n) {
      tl = part[1] "-treelist"; st = part[1] "-stick"
      ratio[part[1], n] = ticks[tl, n] / ticks[st, n]
    }
  }
  END {
    printf "TREELIST.EXE %d bytes, TSTICK.EXE %d bytes\n", texe, sexe
    split("tree wide", trees, " ")
    goal["tree"] = 1.3; goal["wide"] = 1.5
    for (k = 1; k <= 2; ++k) {
      tree = trees[k]; n = count[tree "-treelist"]
      if (n == 0) continue
      if (count[tree "-stick"] != n) { print "unpaired runs on the " tree " tree" > "/dev/stderr"; exit 1 }
      for (program = 1; program <= 2; ++program) {
        name = tree "-" (program == 1 ? "treelist" : "stick")
        line = sprintf("%-14s", name " ticks:"); for (i = 1; i <= n; ++i) { line = line " " ticks[name, i]; a[i] = ticks[name, i] }
        m[program] = median(a, n); print line
      }
      for (i = 1; i <= n; ++i) a[i] = ratio[tree, i]
      mr = median(a, n)
      printf "%s: medians of %d runs: treelist %.1f ticks, stick %.1f ticks; treelist / stick = %.2f (median of the pairs %.2f; goal: at most %.1f)    %s\n",
        tree, n, m[1], m[2], m[1] / m[2], mr, goal[tree], (mr <= goal[tree]) ? "met" : "MISSED"
    }
  }'
