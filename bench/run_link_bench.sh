#!/usr/bin/env bash
# Builds and runs the link benchmark alone: processor time while waiting for
# a silent device, and the delay from the device's "!" to the PC's next byte.
# bench/run_benchmarks.sh runs it with the others and prints the whole table.
# Usage: bench/run_link_bench.sh [idle seconds (10)] [downloads (8)] [idle runs (3)]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" --target link_bench dialsim -j2 >/dev/null
"$build/bench/link_bench" "$@"
