#!/usr/bin/env bash
# scripts/run-main.sh with stand-ins for the install script, cmake and everything the job runs, so nothing is
# built; each scenario checks one thing the job itself decides.
#
#   run_main_stubbed.sh <source folder> input-kept
#     The job fed its own last render (BRINDLESKY_INPUT=build/release/brindlesky-render.wav): it removes an earlier
#     run's outputs before it renders, and must still read the input the user named. The stand-in cmake refuses the
#     install, so the job ends there, after both renders.
#   run_main_stubbed.sh <source folder> renders-differ
#     The job run to its end twice, once with renders that agree and once with renders the comparison finds
#     different: the second fails, saying so, after its summary.
set -euo pipefail
SOURCE=$1
SCENARIO=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/checkout/scripts" "$work/bin" "$work/checkout/build/release"
cp "$SOURCE/scripts/run-main.sh" "$work/checkout/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$work/checkout/scripts/install-deps.sh"
# STUB_INSTALL=refuse makes the install fail; STUB_COMPARE=differ makes the comparison find the renders different.
cat >"$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
case "$1" in
-S) exit 0 ;;
--build)
  mkdir -p "$2/tools"
  cat >"$2/tools/brindlesky_render" <<'RENDER'
#!/usr/bin/env bash
# Copies its input (or a phrase) to its output, as a render that reads the whole input first would.
input="" output=""
while [ $# -gt 0 ]; do
  case "$1" in
  --in) input=$2; shift ;;
  --out) output=$2; shift ;;
  --compare)
    if [ "${STUB_COMPARE:-same}" = differ ]; then echo "largest difference -20.0 dBFS: the renders differ"; exit 1; fi
    echo "the same"; exit 0 ;;
  esac
  shift
done
if [ -z "$input" ]; then echo "a phrase" >"$output"; else
  [ -r "$input" ] || { echo "cannot read $input" >&2; exit 1; }
  cat "$input" >"$output"
fi
echo "output peak 1, first repeat 0 (latency 0)"
RENDER
  printf '#!/bin/sh\nwhile [ $# -gt 1 ]; do [ "$1" = --out ] && echo picture >"$2"; shift; done\n' >"$2/tools/kt_snapshot"
  chmod +x "$2/tools/brindlesky_render" "$2/tools/kt_snapshot"
  exit 0 ;;
--install)
  if [ "${STUB_INSTALL:-accept}" = refuse ]; then echo "stand-in cmake refuses to install"; exit 1; fi
  exit 0 ;;
esac
exit 1
STUB
# The package: a file of the right name, whose listing holds what the job looks for and nothing else.
cat >"$work/bin/cpack" <<'STUB'
#!/usr/bin/env bash
while [ $# -gt 1 ]; do [ "$1" = -B ] && { mkdir -p "$2"; echo deb >"$2/brindlesky_1.0.0_amd64.deb"; }; shift; done
STUB
cat >"$work/bin/dpkg-deb" <<'STUB'
#!/usr/bin/env bash
if [ "$1" = -f ]; then echo libc6; exit 0; fi
for path in ./usr/lib/clap/Brindlesky.clap ./usr/share/y-zo/Brindlesky/Scripts/Brindlesky.txt \
  ./usr/share/y-zo/Brindlesky/Locale/en.yzo-locale ./usr/share/doc/brindlesky/copyright \
  "./usr/lib/vst3/Brindlesky.vst3/Contents/x86_64-linux/Brindlesky.so -> ../../../../clap/Brindlesky.clap" \
  "./usr/lib/lxvst/Brindlesky.so -> ../clap/Brindlesky.clap"; do
  echo "-rw-r--r-- root/root 1 2026-01-01 00:00 $path"
done
STUB
printf '#!/bin/sh\nexit 0\n' >"$work/bin/lintian"
chmod +x "$work/bin/"*

status=0
output=""
# run_main [VARIABLE=value ...]: the job in the checkout with the stand-ins first on the path.
run_main() {
  status=0
  output=$(cd "$work/checkout" && env PATH="$work/bin:$PATH" "$@" bash scripts/run-main.sh 2>&1) || status=$?
}
fail() {
  echo "FAILED: $1"
  echo "--- output of run-main.sh (status $status) ---"
  echo "$output"
  [ -f "$work/checkout/build/release/main-job.log" ] && { echo "--- its log ---"; cat "$work/checkout/build/release/main-job.log"; }
  exit 1
}

case $SCENARIO in
input-kept)
  printf 'the last render\n' >"$work/checkout/build/release/brindlesky-render.wav"
  run_main STUB_INSTALL=refuse BRINDLESKY_INPUT=build/release/brindlesky-render.wav
  grep -q "install for the private user failed" <<<"$output" || fail "both renders read the input and the job reached the install"
  [ "$(cat "$work/checkout/build/release/brindlesky-render.wav")" = "the last render" ] ||
    fail "the engine render read what the file held before the job"
  [ "$(cat "$work/checkout/build/release/brindlesky-render-clap.wav")" = "the last render" ] ||
    fail "the CLAP render read the same input"
  echo "run-main.sh reads the input it was named before it removes an earlier run's outputs"
  ;;
renders-differ)
  run_main STUB_COMPARE=same
  [ "$status" = 0 ] || fail "the job with renders that agree succeeds"
  grep -q "main job summary" <<<"$output" || fail "the job with renders that agree ends with its summary"
  run_main STUB_COMPARE=differ
  [ "$status" != 0 ] || fail "the job with renders that differ fails"
  grep -q "main job summary" <<<"$output" || fail "the job with renders that differ still makes its other outputs"
  grep -q "main job: the engine and CLAP renders differ: largest difference -20.0 dBFS" <<<"$output" ||
    fail "the job says that the renders differ, in the comparison's words"
  echo "run-main.sh fails, saying so, when its two renders differ"
  ;;
*)
  echo "unknown scenario $SCENARIO"
  exit 2
  ;;
esac
