# shellcheck shell=bash
# What the DOS benchmarks share, sourced by them: one DOSBox session that
# runs BENCH.BAT from the folder mounted as C:, at fixed cycles on the
# normal core (CORE chooses another), with the tests' configuration
# otherwise, headless, and its host time reported.
#   bench_session ROOT DRIVE WORK CYCLES LOG LIMIT-SECONDS
bench_session() {
  local root=$1 drive=$2 work=$3 cycles=$4 log=$5 limit=$6 started
  sed -e "s/^cycles=.*/cycles=fixed $cycles/" -e "s/^core=.*/core=${CORE:-normal}/" \
    "$root/tests/support/launchers/dosbox.conf" >"$work/dosbox.conf"
  started=$(date +%s)
  HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout "$limit" dosbox -conf "$work/dosbox.conf" -c "mount c \"$drive\"" -c "c:" -c "call BENCH.BAT" -c "exit" \
    </dev/null >"$log" 2>&1
  echo "DOSBox ran $(($(date +%s) - started)) s of host time at cycles=fixed $cycles"
}
