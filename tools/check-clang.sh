#!/usr/bin/env bash
# Builds every layer, test, benchmark and tool with clang (Release, no sanitizers, build/clang) and then
# the whole fuzzing tree (-DKT_FUZZ=ON, build/fuzz, as tools/run_fuzzers.sh configures it), and fails when
# either build fails or the compiler warns about our code. GCC stays the compiler of the usual builds; this
# keeps the tree building with clang, which the fuzzing build needs.
#
#   tools/check-clang.sh [--tests]
#
# --tests also runs the clang tree's tests (the X11 ones one at a time on a virtual display, xvfb-run).
# Environment: JOBS (parallel jobs, default 3), KT_CLANG_BUILD and KT_FUZZ_BUILD (build folders).
# The build output is kept in <folder>.log beside each folder.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-3}
CLANG_BUILD=${KT_CLANG_BUILD:-$ROOT/build/clang}
FUZZ_BUILD=${KT_FUZZ_BUILD:-$ROOT/build/fuzz}
RUN_TESTS=0
[ "${1:-}" = "--tests" ] && RUN_TESTS=1

status=0
# Configures and builds one tree in full; prints the warnings and errors it met.
build_tree() {
  local folder=$1
  shift
  mkdir -p "$(dirname "$folder")"
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$folder" -G Ninja "$@" >"$folder.log" 2>&1 \
    || { tail -20 "$folder.log"; return 2; }
  local built=0
  ninja -C "$folder" -j"$JOBS" -k 0 >>"$folder.log" 2>&1 || built=1
  local warnings
  warnings=$(grep -cE '(warning|error):' "$folder.log" || true)
  if [ "$built" -ne 0 ] || [ "$warnings" -ne 0 ]; then
    echo "$folder: build $([ "$built" -eq 0 ] && echo ok || echo FAILED), $warnings warning or error lines:"
    grep -E '(warning|error):' "$folder.log" | sort | uniq | head -50
    return 1
  fi
  echo "$folder: built, no warnings"
}

build_tree "$CLANG_BUILD" -DCMAKE_BUILD_TYPE=Release -DKT_SANITIZE=OFF -DKT_BUILD_BENCH=ON || status=1
build_tree "$FUZZ_BUILD" -DKT_FUZZ=ON -DKT_BUILD_TESTS=OFF -DKT_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 || status=1

if [ "$RUN_TESTS" -eq 1 ] && [ "$status" -eq 0 ]; then
  ctest --test-dir "$CLANG_BUILD" -j"$JOBS" --output-on-failure --timeout 300 -LE x11 || status=1
  # The X11 window tests one at a time: keyboard focus and the clipboard are the display's.
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir "$CLANG_BUILD" -j1 --output-on-failure --timeout 300 -L x11 || status=1
fi
exit $status
