#!/usr/bin/env bash
# Prints the build and test figures of a test build folder: the sum of compile and
# link time, the ten slowest compile steps, the ten slowest links and the ten test
# executables whose tests took longest in total. With --run it first runs the
# README's test command in a fresh clone of this repository (cold compiler cache
# unless --warm) and prints the wall times of build and tests; CORES=0,1 limits it
# to two cores through taskset.
#
#   tools/ci-timing.sh [build-folder]              figures of an existing build
#   tools/ci-timing.sh --run [--warm] [clone-dir]  fresh clone, timed run, figures
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

report() {
  set +o pipefail  # head closes the pipes early
  local build=$1
  local log=$build/.ninja_log
  [ -f "$log" ] || { echo "no $log" >&2; return 1; }
  # .ninja_log v5: start end mtime output hash (ms); keep the last entry of each output.
  awk -F'\t' 'NR>1 { k=$1 " " $2 " " $5; if (!(k in seen)) { seen[k]=1; t[$4]=$2-$1 } } END { for (o in t) print t[o] "\t" o }' "$log" > "$build/.ci-steps.tsv"
  awk -F'\t' '{ if ($2 ~ /\.o$/) c+=$1; else l+=$1 } END {
      printf "compile steps: %.0f s of CPU, link and other steps: %.0f s\n", c/1000, l/1000 }' "$build/.ci-steps.tsv"
  echo "slowest compile steps (s):"
  grep -P '\.o$' "$build/.ci-steps.tsv" | sort -rn | head -10 | awk -F'\t' '{ printf "  %6.1f  %s\n", $1/1000, $2 }'
  echo "slowest links and other steps (s):"
  grep -vP '\.o$' "$build/.ci-steps.tsv" | sort -rn | head -10 | awk -F'\t' '{ printf "  %6.1f  %s\n", $1/1000, $2 }'
  local cost=$build/Testing/Temporary/CTestCostData.txt
  if [ -f "$cost" ]; then
    echo "tests run one process per test under CTest, by executable, the sum of their last times (s):"
    ctest --test-dir "$build" --show-only=json-v1 2>/dev/null | python3 -c '
import json, os, sys
tests = json.load(sys.stdin)["tests"]
exe = {t["name"]: os.path.basename(t["command"][0]) for t in tests if t.get("command")}
total = {}
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) == 3 and parts[0] in exe:
        total[exe[parts[0]]] = total.get(exe[parts[0]], 0.0) + float(parts[2])
for name, t in sorted(total.items(), key=lambda kv: -kv[1])[:10]:
    print(f"  {t:6.1f}  {name}")
print(f"  all tests: {sum(total.values()):.0f} s of test time")
' "$cost"
  fi
}

if [ "${1:-}" = "--run" ]; then
  shift
  warm=0
  if [ "${1:-}" = "--warm" ]; then warm=1; shift; fi
  dir=${1:-$(mktemp -d /tmp/kt-ci-timing.XXXXXX)/clone}
  rm -rf "$dir"
  git clone -q "$here" "$dir"
  if [ $warm = 0 ]; then
    export CCACHE_DIR=$(mktemp -d /tmp/kt-ci-ccache.XXXXXX)
  fi
  launcher=()
  if [ -n "${CORES:-}" ]; then launcher=(taskset -c "$CORES"); fi
  start=$(date +%s)
  ( cd "$dir" && KT_CI_TIMES="$dir/ci-times.txt" "${launcher[@]}" bash .ci/run ) > "$dir.log" 2>&1 || {
    echo "the run failed: see $dir.log" >&2; }
  end=$(date +%s)
  echo "whole run: $((end - start)) s (log: $dir.log)"
  [ -f "$dir/ci-times.txt" ] && cat "$dir/ci-times.txt"
  grep -E '^run-tests:' "$dir.log" || true
  echo "slowest whole test executables (s):"
  sed -n -E 's/^whole: ([^ ]+) (passed|FAILED) (in|after) ([0-9]+) s$/\4\t\1/p' "$dir.log" | sort -rn | head -10 |
    awk -F'\t' '{ printf "  %6d  %s\n", $1, $2 }'
  report "$dir/build/test"
else
  report "${1:-$here/build/test}"
fi
