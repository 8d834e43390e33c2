#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (a build of its own, beside the
# ordinary one) and runs each for a fixed time, then prints one line per
# target: runs, time, findings.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]   each target SECONDS long (default 60);
#                                          targets: palette_record unpack_records protocol
#                                          config_json plan_file kept_records
#   tools/fuzz.sh --write-seeds            rewrites the seed corpora in tests/fuzz/corpus
#
# FUZZ_BUILD_DIR  the clang build (default build-fuzz)
# FUZZ_WORK_DIR   the growing corpora, logs and findings (default /tmp/dialset-fuzz);
#                 the seeds in the repository are only read
# FUZZ_JOBS       how many targets run at once (default 1)
#
# A finding (crash, hang, leak, broken invariant) is kept as
# FUZZ_WORK_DIR/<target>/findings/<kind>-<hash>; replay it with
# FUZZ_BUILD_DIR/tests/fuzz/fuzz_<target> <file>. Exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${FUZZ_BUILD_DIR:-build-fuzz}
work=${FUZZ_WORK_DIR:-/tmp/dialset-fuzz}
jobs=${FUZZ_JOBS:-1}
all_targets=(palette_record unpack_records protocol config_json plan_file kept_records)

declare -A max_len=([palette_record]=2048 [unpack_records]=2048 [protocol]=4096 [config_json]=8192
  [plan_file]=16384 [kept_records]=16384)

# clang and its fuzzing runtime, from the distribution; quick when present.
install_clang() {
  runtime() { compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; }
  command -v clang++ >/dev/null && runtime && return
  local sudo=""
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  apt_install() {
    $sudo apt-get install -y --no-install-recommends "$@" >/dev/null ||
      { $sudo apt-get update >/dev/null && $sudo apt-get install -y --no-install-recommends "$@" >/dev/null; }
  }
  command -v clang++ >/dev/null || apt_install clang
  local major
  major=$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n1)
  runtime || apt_install "libclang-rt-${major}-dev"
}

configure_and_build() {
  local flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
  flags+=" -fno-omit-frame-pointer"
  CC=clang CXX=clang++ cmake -S . -B "$build" -DDIALSET_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  cmake --build "$build" -j2 --target "$@"
}

install_clang

if [[ ${1:-} == --write-seeds ]]; then
  configure_and_build fuzz_write_seeds
  "$build/tests/fuzz/fuzz_write_seeds" tests/fuzz/corpus
  exit 0
fi

seconds=60
if [[ ${1:-} =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  [[ -n ${max_len[$t]:-} ]] || { echo "unknown target: $t (${all_targets[*]})" >&2; exit 2; }
done

configure_and_build "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# New inputs go to the first corpus folder, the scratch one; the seeds in
# the repository are the second and are only read.
run_target() {
  local t=$1 dir="$work/$1"
  mkdir -p "$dir/corpus" "$dir/findings"
  touch "$dir/started"  # findings of earlier runs stay, but are not counted again
  "$build/tests/fuzz/fuzz_$t" "$dir/corpus" "tests/fuzz/corpus/$t" \
    -max_total_time="$seconds" -max_len="${max_len[$t]}" -timeout=10 -rss_limit_mb=2048 \
    -detect_leaks=1 -print_final_stats=1 -artifact_prefix="$dir/findings/" \
    >"$dir/log.txt" 2>&1 || true
}

running=0
for t in "${targets[@]}"; do
  echo "fuzzing $t for $seconds s (log: $work/$t/log.txt)"
  run_target "$t" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
printf '%-16s %8s %12s %10s %8s  %s\n' target seconds runs "runs/s" corpus findings
for t in "${targets[@]}"; do
  log="$work/$t/log.txt"
  stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -n1; }
  runs=$(stat number_of_executed_units)
  rate=$(stat average_exec_per_sec)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n1)
  corpus=$(find "$work/$t/corpus" -type f | wc -l)
  findings=$(find "$work/$t/findings" -type f -newer "$work/$t/started" | wc -l)
  if grep -qE '^==[0-9]+==ERROR|^SUMMARY: |invariant broken|deadly signal' "$log" || [[ $findings -gt 0 ]]; then
    status=1
    findings="$findings (see $log)"
  fi
  printf '%-16s %8s %12s %10s %8s  %s\n' "$t" "${took:-?}" "${runs:-?}" "${rate:-?}" "$corpus" "$findings"
done
exit $status
