#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts DialSet against the
# simulated device: the working folder is ./demo, where dialsim answers on
# COM1 and "CommPort" holds 1, so READ and STORE work at once. The simulated
# unit keeps its records in demo/device.state and logs the line in
# demo/dialsim.log. To use a real port instead, see the README.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
build=$PWD/${BUILD_DIR:-build-release}
# The programs alone: the tests and GoogleTest are not needed to run it.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target dialset dialset-cli dialsim -j"$(nproc)"

mkdir -p demo
cd demo
printf '1\r\n' >CommPort

"$build/tools/dialsim/dialsim" --link COM1 --state device.state --log dialsim.log &
dialsim=$!
stop_dialsim() {
  kill -TERM "$dialsim" 2>/dev/null || true
  wait "$dialsim" 2>/dev/null || true
}
trap stop_dialsim EXIT

# The link appears once the simulated line is up.
for _ in $(seq 50); do
  [ -L COM1 ] && break
  kill -0 "$dialsim" 2>/dev/null || { echo "dialsim did not start" >&2; exit 1; }
  sleep 0.1
done
[ -L COM1 ] || { echo "dialsim made no COM1 link in $PWD" >&2; exit 1; }

"$build/src/app/dialset" "$@"
