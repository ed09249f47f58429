#!/usr/bin/env bash
# Builds every fuzz target (fuzz/targets/<name>_fuzz.cpp) with libFuzzer and
# the sanitizers, and runs each for SECONDS seconds from a copy of its seed
# corpus fuzz/corpus/<name>/, so the repository is never changed. An input
# that crashes a target, breaks one of its properties, hangs or runs out of
# memory is kept in BUILD/crashes/<name>/ and the script exits with 1.
#
#   fuzz/run_all.sh SECONDS [NAME...]    (default: every target)
#
# FUZZ_BUILD_DIR picks the build directory (default build-fuzz, the fuzz
# preset's).
set -euo pipefail

if (($# < 1)) || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [NAME...]" >&2
  exit 2
fi
seconds=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
case $build in /*) ;; *) build=$root/$build ;; esac

names=("$@")
if ((${#names[@]} == 0)); then
  for source in "$root"/fuzz/targets/*_fuzz.cpp; do
    [ -e "$source" ] || continue
    name=$(basename "$source" .cpp)
    names+=("${name%_fuzz}")
  done
fi
if ((${#names[@]} == 0)); then
  echo "no fuzz targets in fuzz/targets" >&2
  exit 1
fi

# The configuration is the fuzz preset's (CMakePresets.json), in $build.
(cd "$root" && cmake --preset fuzz -B "$build" >/dev/null)
cmake --build "$build" --target "${names[@]/%/_fuzz}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=()
for name in "${names[@]}"; do
  corpus=$work/$name
  crashes=$build/crashes/$name
  mkdir -p "$corpus" "$crashes"
  if [ -d "$root/fuzz/corpus/$name" ]; then
    cp -R "$root/fuzz/corpus/$name/." "$corpus/"
  fi
  echo "-- $name: ${seconds}s from $(find "$corpus" -type f | wc -l) seeds"
  log=$work/$name.log
  touch "$work/$name.start"
  status=0
  (cd "$work" && "$build/bin/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus") >"$log" 2>&1 || status=$?
  if ((status != 0)); then
    failed+=("$name")
    tail -n 40 "$log"
    echo "-- $name FAILED (exit $status); reproducing input(s):"
    find "$crashes" -type f -newer "$work/$name.start" | sed 's/^/     /'
    echo "   rerun one with: $build/bin/${name}_fuzz FILE; add it to fuzz/corpus/$name/ to keep it as a test"
  else
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" | tr '\n' ' '
    echo
  fi
done

if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing found nothing in ${#names[@]} target(s)"
