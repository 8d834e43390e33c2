#!/usr/bin/env bash
# Draws the first page of a report as a picture for the README:
#   tools/report_picture.sh [OUT]          a commissioning report of a made-up
#                                          verified STORE (docs/report.png)
#   tools/report_picture.sh --ward [OUT]   a ward report of a made-up ward of
#                                          five rooms (docs/ward-report.png)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-release}"
kind=()
picture="report.png"
if [ "${1:-}" = "--ward" ]; then
  kind=(--ward)
  picture="ward-report.png"
  shift
fi
out="$(realpath -m "${1:-$root/docs/$picture}")"

program="$build/tools/report_picture/report_picture"
if [ ! -x "$program" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target report_picture -j2
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$program" "${kind[@]}" "$work/report.pdf"
pdftoppm -png -r 70 -f 1 -l 1 -singlefile "$work/report.pdf" "$work/page"
mkdir -p "$(dirname "$out")"
cp "$work/page.png" "$out"
echo "$out"
