#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts DialSet.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j"$(nproc)"
exec ./build-release/src/app/dialset "$@"
