#!/usr/bin/env bash
# Draws the documentation's pictures on a virtual display (Xvfb) at
# 1280 x 1024, in an empty working folder:
#   tools/screenshot.sh [OUT]                 the main window as it opens (docs/window.png)
#   tools/screenshot.sh --finder [OUT]        the port finder with a made-up set of ports
#                                             (docs/port-finder.png)
#   tools/screenshot.sh --finder-real [OUT]   the port finder with this machine's own ports
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-release}"

mode=window
case "${1:-}" in
  --finder) mode=finder; shift ;;
  --finder-real) mode=finder-real; shift ;;
esac
if [ "$mode" = window ]; then
  out="${1:-$root/docs/window.png}"
  target=dialset
  program="$build/src/app/dialset"
else
  out="${1:-$root/docs/port-finder.png}"
  target=finder_picture
  program="$build/tools/finder_picture/finder_picture"
fi
out="$(realpath -m "$out")"

if [ ! -x "$program" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target "$target" -j2
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$(dirname "$out")"
cd "$work"
display() {
  QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -dpi 96" "$@"
}
case "$mode" in
  window) DIALSET_SCREENSHOT="$out" display "$program" ;;
  finder) display "$program" "$out" ;;
  finder-real) display "$program" "$out" --real ;;
esac
echo "picture: $out"
