#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite with one ctest
# call; then builds the suite again with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs it once more. Exits non-zero on any
# failure. SANITIZE=0 skips the second pass.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

run_suite() {  # build folder, then extra cmake arguments
  local build=$1
  shift
  # Tests on, whatever an earlier configuration of the folder chose.
  cmake -S . -B "$build" -DBUILD_TESTING=ON "$@" >/dev/null
  cmake --build "$build" -j"$jobs"
  # Twice as many tests as processors: most of them wait on a real line or a
  # real clock, not on the processor, and each is written to pass on a
  # loaded machine.
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$((jobs * 2))"
}

# Release: the debug information of RelWithDebInfo would add a third to the
# time the first pass takes to build; the sanitizer pass keeps it.
run_suite "${BUILD_DIR:-build}" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}"

if [ "${SANITIZE:-1}" != 0 ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
  run_suite "${SANITIZE_BUILD_DIR:-build-asan}" -DCMAKE_BUILD_TYPE=Debug -DDIALSET_SANITIZE=ON \
    -DDIALSET_BUILD_EXTRAS=OFF
fi
