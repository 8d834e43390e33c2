#!/usr/bin/env bash
# Builds DialSet for release and prints one table of its performance figures:
# processor time while waiting on a silent device and with the window left
# alone, the delay from the device's "!" to the PC's next byte, the store
# cycle against the time the line needs at 9600 baud (the window and
# dialset-cli, and a ward plan over swapped units), the time from start to
# the first window, and peak memory; and on a history of 100 000 generated
# events, the history window's first rows, a filter by serial number, the
# fleet view and the start with that file. It prints figures; it passes or
# fails nothing.
#
# Usage: bench/run_benchmarks.sh [--quick]
#   --quick   fewer and shorter runs, to see that everything works
# The full output of every program goes to <build>/bench/benchmarks.log.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-release}

idle_seconds=10 idle_runs=5 downloads=8 store_cycles=6 silent_reads=3 idle_windows=3 starts=10 cli_stores=6 plan_units=10 plan_checks=5 sync_runs=3
sync_events=100000 history_events=100000 history_runs=5
if [[ ${1:-} == --quick ]]; then
  idle_seconds=2 idle_runs=1 downloads=2 store_cycles=1 silent_reads=1 idle_windows=1 starts=3 cli_stores=1 plan_units=2 plan_checks=1 sync_runs=1
  sync_events=10000 history_events=20000 history_runs=1
elif [[ $# -gt 0 ]]; then
  sed -n '2,/^set -e/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 2
fi

echo "Building ($build, Release)..." >&2
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" --target dialset dialset-cli dialsim link_bench window_bench cli_bench plan_bench plan_check_bench startup_bench sync_bench history_bench -j2 >/dev/null

log="$build/bench/benchmarks.log"
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
: >"$log"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# Runs one program: all it says goes to the log, its table rows to the table.
run() {
  local label=$1 out
  shift
  out=$(mktemp)
  echo "Running $label: $*" >&2
  echo "### $*" >>"$log"
  if ! "$@" >"$out" 2>&1; then
    echo "| $label | some runs could not be measured: see the log | |" >>"$rows"
  fi
  cat "$out" >>"$log"
  grep '^| ' "$out" >>"$rows" || true
  rm -f "$out"
}

run "the link" "$build/bench/link_bench" "$idle_seconds" "$downloads" "$idle_runs"
run "the window" "$build/bench/window_bench" "$store_cycles" "$silent_reads" "$idle_windows"
run "dialset-cli" "$build/bench/cli_bench" "$build/src/cli/dialset-cli" "$cli_stores"
run "a ward plan" "$build/bench/plan_bench" "$build/src/cli/dialset-cli" "$plan_units"
run "a plan's check" "$build/bench/plan_check_bench" "$build/src/cli/dialset-cli" "$plan_checks"
run "start-up" env QT_QPA_PLATFORM=offscreen \
  "$build/bench/startup_bench" "$build/src/app/dialset" "$starts"
if command -v xvfb-run >/dev/null; then
  run "start-up on X" xvfb-run -a env QT_QPA_PLATFORM=xcb \
    "$build/bench/startup_bench" "$build/src/app/dialset" "$starts"
else
  echo "| start to first shown window (xcb) | not measured: xvfb-run is not installed | |" >>"$rows"
fi
run "the team's sync" "$build/bench/sync_bench" "$sync_events" "$sync_runs"
# A history of many events, generated once into a folder of its own (about
# half a minute and 270 MB for 100 000 events), kept for the next runs.
history_folder="$build/bench/history-$history_events"
run "the history" env QT_QPA_PLATFORM=offscreen \
  "$build/bench/history_bench" "$history_events" "$history_runs" "$history_folder"
if [[ -f $history_folder/dialset-history.sqlite ]]; then
  run "start-up with the history" env QT_QPA_PLATFORM=offscreen \
    "$build/bench/startup_bench" "$build/src/app/dialset" "$starts" \
    "$history_folder/dialset-history.sqlite"
fi
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

{
  echo "| figure | measured: median (least to most, runs) | goal |"
  echo "|---|---|---|"
  cat "$rows"
} | awk -F'|' '
  { for (i = 2; i < NF; i++) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } }
  END {
    for (r = 1; r <= NR; r++) {
      line = "|"
      for (i = 2; i < NF; i++) {
        text = cell[r, i]
        if (r == 2) { text = ""; while (length(text) < width[i]) text = text "-" }
        line = line sprintf("%-" width[i] "s|", text)
      }
      print line
    }
  }'
echo
echo "$(nproc) cores; load average $load_before before, $load_after after. Details: $log"
