#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer), writes their seed corpora with kt_fuzz_seeds and
# runs each target for the given number of seconds.
#
#   tools/run_fuzzers.sh [seconds per target (default 60)] [target ...]
#
# Every target named in build/fuzz/fuzzers.txt runs when none is named. The
# corpus each run grows stays in build/fuzz/corpus/<target>/, findings (crash-*,
# leak-*, timeout-*, oom-*) go to build/fuzz/findings/<target>/ and the run's
# output to build/fuzz/logs/<target>.log. A finding reproduces with
#   build/fuzz/fuzz/<target> build/fuzz/findings/<target>/<file>
# Environment: KT_FUZZ_BUILD (build folder), KT_FUZZ_JOBS (build jobs, default 4).
# Exit status 1 when any target found something.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SECONDS_PER_TARGET=${1:-60}
shift || true
BUILD=${KT_FUZZ_BUILD:-$ROOT/build/fuzz}
JOBS=${KT_FUZZ_JOBS:-4}

# The configure log sits beside the build folder, whose parent a fresh checkout does not have yet.
mkdir -p "$(dirname "$BUILD")"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DKT_FUZZ=ON -DKT_BUILD_TESTS=OFF -DKT_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 >"$BUILD.configure.log" 2>&1 \
  || { tail -20 "$BUILD.configure.log"; exit 2; }
cmake --build "$BUILD" -j"$JOBS" --target kt_fuzzers

rm -rf "$BUILD/seeds"
mkdir -p "$BUILD/seeds" "$BUILD/corpus" "$BUILD/findings" "$BUILD/logs"
"$BUILD/fuzz/kt_fuzz_seeds" "$BUILD/seeds" >/dev/null 2>"$BUILD/logs/kt_fuzz_seeds.log"

if [ $# -gt 0 ]; then
  TARGETS=("$@")
else
  mapfile -t TARGETS <"$BUILD/fuzzers.txt"
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
found=0
for t in "${TARGETS[@]}"; do
  rm -rf "$BUILD/findings/$t"
  mkdir -p "$BUILD/corpus/$t" "$BUILD/findings/$t" "$BUILD/seeds/$t"
  log="$BUILD/logs/$t.log"
  status=0
  # The targets' own log lines go to standard error: closed (-close_fd_mask), the fuzzer's report is kept.
  "$BUILD/fuzz/$t" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=4096 -close_fd_mask=3 \
    -print_final_stats=1 -artifact_prefix="$BUILD/findings/$t/" "$BUILD/corpus/$t" "$BUILD/seeds/$t" \
    >"$log" 2>&1 || status=$?
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  findings=$(find "$BUILD/findings/$t" -type f | wc -l)
  corpus=$(find "$BUILD/corpus/$t" -type f | wc -l)
  printf '%-24s %10s executions  %5s corpus files  %s findings%s\n' "$t" "${execs:-?}" "$corpus" "$findings" \
    "$([ "$status" -ne 0 ] && echo " (exit $status, see $log)")"
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then found=1; fi
done
exit $found
