#!/usr/bin/env bash
# scripts/run-main.sh fed its own last render (BRINDLESKY_INPUT=build/release/brindlesky-render.wav): the job
# removes an earlier run's outputs before it renders, and must still read the input the user named. Stand-ins
# for the install script, cmake and the render tool keep the job to its own steps; the stand-in cmake refuses
# the install, so the job ends there, after both renders.
#
#   run_main_input_kept.sh <source folder>
set -euo pipefail
SOURCE=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/checkout/scripts" "$work/bin" "$work/checkout/build/release"
cp "$SOURCE/scripts/run-main.sh" "$work/checkout/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$work/checkout/scripts/install-deps.sh"
cat >"$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
# configure: the folder; build: the render tool; install: refused.
case "$1" in
-S) exit 0 ;;
--build)
  mkdir -p "$2/tools"
  cat >"$2/tools/brindlesky_render" <<'RENDER'
#!/usr/bin/env bash
# Copies its input to its output, as a render that reads the whole input first would.
input="" output=""
while [ $# -gt 0 ]; do
  case "$1" in
  --in) input=$2; shift ;;
  --out) output=$2; shift ;;
  --compare) echo "the same"; exit 0 ;;
  esac
  shift
done
[ -r "$input" ] || { echo "cannot read $input" >&2; exit 1; }
cat "$input" >"$output"
echo "output peak 1, first repeat 0 (latency 0)"
RENDER
  chmod +x "$2/tools/brindlesky_render"
  exit 0 ;;
--install) echo "stand-in cmake refuses to install"; exit 1 ;;
esac
exit 1
STUB
chmod +x "$work/bin/cmake"

printf 'the last render\n' >"$work/checkout/build/release/brindlesky-render.wav"
status=0
output=$(cd "$work/checkout" && PATH="$work/bin:$PATH" BRINDLESKY_INPUT=build/release/brindlesky-render.wav \
  bash scripts/run-main.sh 2>&1) || status=$?

fail() {
  echo "FAILED: $1"
  echo "--- output of run-main.sh (status $status) ---"
  echo "$output"
  [ -f "$work/checkout/build/release/main-job.log" ] && { echo "--- its log ---"; cat "$work/checkout/build/release/main-job.log"; }
  exit 1
}
grep -q "install for the private user failed" <<<"$output" || fail "both renders read the input and the job reached the install"
[ "$(cat "$work/checkout/build/release/brindlesky-render.wav")" = "the last render" ] ||
  fail "the engine render read what the file held before the job"
[ "$(cat "$work/checkout/build/release/brindlesky-render-clap.wav")" = "the last render" ] ||
  fail "the CLAP render read the same input"
echo "run-main.sh reads the input it was named before it removes an earlier run's outputs"
