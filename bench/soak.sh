#!/usr/bin/env bash
# Soak: N STORE cycles (store, read-back and Verify, every question answered
# Yes, a new room number each time) and N READs through the real window and
# serial link against dialsim --baud-pace, while two busy loops keep both
# cores loaded and a background loop stops the program (kill -STOP) for a
# random 20 to 300 ms at random moments (0.2 to 1.5 s apart). It prints a
# table of the cycles run, verified and failed, and every message of each
# failure; it prints figures and passes or fails nothing.
#
# Usage: bench/soak.sh [N] [--no-load] [--no-stops]
#   N           cycles of each kind (100)
#   --no-load   without the busy loops
#   --no-stops  without stopping the program
# Every message shown and every serial-port error line, with monotonic time
# stamps, goes to <build>/bench/soak/soak.log; dialsim's log of the line's
# traffic, on the same clock, is beside it as dialsim.log.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-release}

cycles=100 load=1 stops=1
for argument in "$@"; do
  case $argument in
    --no-load) load=0 ;;
    --no-stops) stops=0 ;;
    *[!0-9]* | '')
      sed -n '2,/^set -e/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
      exit 2
      ;;
    *) cycles=$argument ;;
  esac
done

echo "Building ($build, Release)..." >&2
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" --target dialsim soak_bench -j2 >/dev/null

folder="$build/bench/soak"
mkdir -p "$folder"

busy=() program='' stopper=''
alive() { [[ -n $1 ]] && kill -0 "$1" 2>/dev/null; }

# Whatever ended the run: no busy loop, stopper, program or unit outlives it,
# and the program is never left stopped.
cleanup() {
  trap - EXIT INT TERM
  if alive "$stopper"; then
    kill "$stopper" 2>/dev/null || true
    wait "$stopper" 2>/dev/null || true
  fi
  if alive "$program"; then
    kill -CONT "$program" 2>/dev/null || true
    kill "$program" 2>/dev/null || true
    for _ in 1 2 3 4 5 6 7 8 9 10; do alive "$program" || break; sleep 0.2; done
    alive "$program" && kill -KILL "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
  fi
  # The unit is the program's child; a killed program leaves it running.
  if [[ -f $folder/dialsim.pid ]]; then
    local unit
    unit=$(cat "$folder/dialsim.pid")
    if alive "$unit" && grep -q dialsim "/proc/$unit/cmdline" 2>/dev/null; then
      kill "$unit" 2>/dev/null || true
    fi
    rm -f "$folder/dialsim.pid"
  fi
  for pid in "${busy[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A random number of milliseconds from $1 to $2, as seconds for sleep.
random_seconds() {
  local ms=$(($1 + RANDOM % ($2 - $1 + 1)))
  printf '%d.%03d' $((ms / 1000)) $((ms % 1000))
}

# Each stop's length in milliseconds goes to $stops_file, one line each.
stop_at_random() {
  local pid=$1 pause
  while alive "$pid"; do
    sleep "$(random_seconds 200 1500)"
    pause=$(random_seconds 20 300)
    kill -STOP "$pid" 2>/dev/null || break
    sleep "$pause"
    kill -CONT "$pid" 2>/dev/null || break
    echo "${pause/./}" >>"$stops_file"
  done
}

if ((load)); then
  for _ in 1 2; do
    sh -c 'while :; do :; done' &
    busy+=($!)
  done
fi
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
stops_file=$folder/stops
: >"$stops_file"

"$build/bench/soak_bench" "$cycles" "$folder" &
program=$!
if ((stops)); then
  stop_at_random "$program" &
  stopper=$!
fi
status=0
wait "$program" || status=$?
program=''
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo
echo "Busy loops: $((load ? 2 : 0)); random stops: $( ((stops)) && echo yes || echo no)." \
  "$(nproc) cores; load average $load_before before, $load_after after."
if ((stops)); then
  awk '{ n++; total += $1; if (n == 1 || $1 < least) least = $1; if ($1 > most) most = $1 }
       END { if (n) printf "The program was stopped %d times, %d to %d ms each, %.1f s in all.\n",
                           n, least, most, total / 1000 }' "$stops_file"
fi
echo "Log: $folder/soak.log; the line's traffic: $folder/dialsim.log"
exit "$status"
