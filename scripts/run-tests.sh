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
# What libraries shared with a host keep for the process's life (tests/lsan.supp), for the tools the tests run
# too; the test programs read the file themselves.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The tests run with a temporary folder of their own. Every test writes its files under TMPDIR and removes
# them, and stops or waits for the threads of the code under test before it does: whatever is left in the
# folder at the end was left behind by a test (or written late into a folder a test removed), and fails the
# run. Every account may enter it, as /tmp: the tests that run as nobody stage their files there.
tests_tmp=$(mktemp -d "${TMPDIR:-/tmp}/kt-tests.XXXXXX")
chmod 1777 "$tests_tmp"
trap 'rm -rf "$tests_tmp"' EXIT
export TMPDIR="$tests_tmp"
# Each GoogleTest executable runs whole, all its tests in one process, in parallel: starting and ending a
# sanitized process costs more than most tests take, and state one test leaves for the next shows.
# A failing step does not stop the later ones, so one run shows every failure.
status=0
JOBS="$JOBS" bash tools/run-whole-test-executables.sh build/test || status=1
# CTest runs the rest one process per test: the tools' and snapshots' tests, the fuzz replays, and the
# cases of executables that still lean on a fresh process (tools/whole-test-pending.txt).
ctest --test-dir build/test -j"$JOBS" --output-on-failure --timeout 300 --no-tests=ignore \
  -I "$(bash tools/run-whole-test-executables.sh --ctest-rest plain build/test)" || status=1
# The X11 window tests on a virtual display, one at a time (keyboard focus is the server's); -noreset
# keeps the server up between the test processes.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --test-dir build/test -j1 --output-on-failure --timeout 300 --no-tests=ignore \
  -I "$(bash tools/run-whole-test-executables.sh --ctest-rest x11 build/test)" || status=1
if [ -n "$(find "$tests_tmp" -mindepth 1 -maxdepth 1 -print -quit)" ]; then
  echo "run-tests: the tests left these in their temporary folder:"
  find "$tests_tmp" -mindepth 1 -maxdepth 3 -printf '  %P\n' | sort | head -n 100
  status=1
fi
done=$(date +%s)
echo "run-tests: build $((built - started)) s, tests $((done - built)) s on $JOBS jobs"
exit $status
