#!/usr/bin/env bash
# Writes docs/window.png: the main window as it opens, drawn on a virtual
# display (Xvfb) at 1280 x 1024, started in an empty working folder so that
# the picture shows the start-up state.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-release}"
out="${1:-$root/docs/window.png}"

if [ ! -x "$build/src/app/dialset" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target dialset -j2
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$(dirname "$out")"
cd "$work"
DIALSET_SCREENSHOT="$out" QT_QPA_PLATFORM=xcb \
  xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -dpi 96" \
  "$build/src/app/dialset"
echo "picture: $out"
