#!/usr/bin/env bash
# Draws the documentation's pictures on a virtual display (Xvfb) at
# 1280 x 1024, in an empty working folder:
#   tools/screenshot.sh [OUT]                 the main window as it opens (docs/window.png)
#   tools/screenshot.sh --finder [OUT]        the port finder with a made-up set of ports
#                                             (docs/port-finder.png)
#   tools/screenshot.sh --finder-real [OUT]   the port finder with this machine's own ports
#   tools/screenshot.sh --marks [OUT]         the window after a READ of the simulated unit
#                                             and three changes in the Green Area (docs/marks.png)
# --size WxH before the others draws on a screen of that size instead
# (tools/screenshot.sh --size 1366x768 docs/window-1366x768.png).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-release}"

screen=1280x1024
if [ "${1:-}" = --size ]; then
  screen=$2
  shift 2
fi
mode=window
case "${1:-}" in
  --finder) mode=finder; shift ;;
  --finder-real) mode=finder-real; shift ;;
  --marks) mode=marks; shift ;;
esac
case "$mode" in
  window)
    out="${1:-$root/docs/window.png}"
    targets=(dialset)
    program="$build/src/app/dialset"
    ;;
  marks)
    out="${1:-$root/docs/marks.png}"
    targets=(marks_picture dialsim)
    program="$build/tools/marks_picture/marks_picture"
    ;;
  *)
    out="${1:-$root/docs/port-finder.png}"
    targets=(finder_picture)
    program="$build/tools/finder_picture/finder_picture"
    ;;
esac
out="$(realpath -m "$out")"

if [ ! -x "$program" ] || [ ! -x "$build/tools/dialsim/dialsim" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target "${targets[@]}" -j2
fi

work="$(mktemp -d)"
dialsim=""
cleanup() {
  [ -n "$dialsim" ] && { kill -TERM "$dialsim" 2>/dev/null || true; wait "$dialsim" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$(dirname "$out")"
cd "$work"
display() {
  QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum --server-args="-screen 0 ${screen}x24 -dpi 96" "$@"
}
case "$mode" in
  window) DIALSET_SCREENSHOT="$out" display "$program" ;;
  finder) display "$program" "$out" ;;
  finder-real) display "$program" "$out" --real ;;
  marks)
    # READ reaches the simulated unit on COM1.
    printf '1\r\n' >CommPort
    "$build/tools/dialsim/dialsim" --link COM1 &
    dialsim=$!
    for _ in $(seq 50); do
      [ -L COM1 ] && break
      sleep 0.1
    done
    display "$program" "$out"
    ;;
esac
echo "picture: $out"
