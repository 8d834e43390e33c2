#!/usr/bin/env bash
# Draws the first page of a ward report (a made-up ward of five rooms) as a
# picture for the README:  tools/ward_report_picture.sh [OUT]  (docs/ward-report.png)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-release}"
out="$(realpath -m "${1:-$root/docs/ward-report.png}")"

program="$build/tools/ward_report_picture/ward_report_picture"
if [ ! -x "$program" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target ward_report_picture -j2
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$program" "$work/ward.pdf"
pdftoppm -png -r 70 -f 1 -l 1 -singlefile "$work/ward.pdf" "$work/page"
mkdir -p "$(dirname "$out")"
cp "$work/page.png" "$out"
echo "$out"
