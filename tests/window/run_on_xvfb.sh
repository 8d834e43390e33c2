#!/usr/bin/env bash
# Runs a test program on an X display of its own, as a desktop has it: a
# virtual X server (Xvfb) on a free display number, a session bus
# (dbus-launch) and the accessibility bus of at-spi2-core, with Qt's
# accessibility bridge always on. Every process it starts is ended when it
# ends. Exits 77 (the test is skipped) only when Xvfb cannot start here.
#   run_on_xvfb.sh PROGRAM [ARGUMENTS...]
set -u
program=$1
shift

skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}

work=""
xvfb=""
session_bus=""
launcher=""

end_process() {  # pid: asks it to end, then insists
  local pid=$1
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

cleanup() {
  # The accessibility bus ends with its launcher; the registry daemon ends
  # with the session bus.
  end_process "$launcher"
  end_process "$session_bus"
  end_process "$xvfb"
  [ -n "$work" ] && rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

command -v Xvfb >/dev/null || skip "Xvfb is not installed (package xvfb)"
work="$(mktemp -d "${TMPDIR:-/tmp}/dialset-xvfb-XXXXXX")"

# Xvfb picks a display number that is free and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
  2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  cat "$work/xvfb.log" >&2
  skip "Xvfb did not start"
fi
export DISPLAY=":$(head -n1 "$work/display")"
echo "display $DISPLAY" >&2

# A session bus of our own, and the accessibility bus that hangs off it.
command -v dbus-launch >/dev/null || { echo "dbus-launch is missing (package dbus-x11)" >&2; exit 1; }
# Its notes (dbus-launch keeps the address under ~/.dbus) and the sockets of
# the accessibility bus stay in the work folder, removed at the end.
export XDG_RUNTIME_DIR="$work"
eval "$(HOME="$work" dbus-launch --sh-syntax)"
session_bus="${DBUS_SESSION_BUS_PID:-}"
[ -n "$session_bus" ] || { echo "dbus-launch started no session bus" >&2; exit 1; }
bus_launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$candidate" ] && bus_launcher=$candidate && break
done
[ -n "$bus_launcher" ] || { echo "at-spi-bus-launcher is missing (package at-spi2-core)" >&2; exit 1; }
"$bus_launcher" --launch-immediately 2>"$work/at-spi.log" &
launcher=$!
# Wait until it owns its name: a program asking sooner would have the
# session bus start a second launcher of its own.
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q "boolean true" &&
    break
  kill -0 "$launcher" 2>/dev/null || { cat "$work/at-spi.log" >&2; exit 1; }
  sleep 0.1
done

export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$program" "$@"
status=$?
exit "$status"
