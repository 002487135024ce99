#!/usr/bin/env bash
# Installs what is needed, builds the tests (Debug, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test. The ThreadSanitizer pass over
# the threaded tests is a separate build: tools/run-tsan-tests.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
JOBS=${JOBS:-$(nproc)}
started=$(date +%s)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKT_SANITIZE=ON -DKT_BUILD_BENCH=OFF
cmake --build build/test -j"$JOBS"
built=$(date +%s)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test -j"$JOBS" --output-on-failure --timeout 300 -LE x11
# The X11 window tests on a virtual display, one at a time (keyboard focus is the server's); -noreset
# keeps the server up between the test processes.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --test-dir build/test -j1 --output-on-failure --timeout 300 -L x11
# Each test executable once whole, all its tests in one process: state that one test leaves for the next
# cannot hide behind CTest's process per test.
JOBS="$JOBS" bash tools/run-whole-test-executables.sh build/test
done=$(date +%s)
echo "run-tests: build $((built - started)) s, tests $((done - built)) s on $JOBS jobs"
