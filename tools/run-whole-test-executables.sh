#!/usr/bin/env bash
# Runs every GoogleTest executable of a test build whole: all of its tests in one
# process. This is how the test command runs them: a process per test costs more
# to start and end (the sanitizers' set-up and the leak scan at exit) than most
# tests take, and a whole run also shows state that one test leaves behind for
# the next (environment, statics, the log's message cap), which a process per
# test hides. The executables run in parallel, JOBS at a time, the largest
# first; those with X11 tests run one after the other on one virtual display
# (keyboard focus is the server's). Each executable gets the environment and
# working folder its CTest entries name, and WHOLE_TIMEOUT seconds (1800). Only
# the failures' output is shown.
# Usage: tools/run-whole-test-executables.sh [build folder] [extra test arguments, e.g. --gtest_repeat=2]
# ONLY=<regular expression> runs only the executables whose names match.
# Executables named in tools/whole-test-pending.txt still have tests that lean on a
# fresh process (or have not been seen to pass whole): they are skipped here and run
# one process per test under CTest instead; PENDING=run runs them whole too and
# reports them without failing.
#   tools/run-whole-test-executables.sh --ctest-rest plain|x11 [build folder]
# prints the CTest test numbers (an -I argument) of every test this run does not
# cover: tests that are not GoogleTest cases, and the cases of pending executables.
# Tests named in tools/whole-test-alone.txt hold once-per-process behaviour by design: the whole run leaves
# them out (a negative filter) and runs each in a process of its own, without --gtest_repeat.
set -euo pipefail
cd "$(dirname "$0")/.."
self="$PWD/tools/run-whole-test-executables.sh"

run_one() {
  local line=$1 log
  IFS=$'\t' read -r -a fields <<< "$line"
  local dir=${fields[1]} exe=${fields[2]}
  log="$KT_WHOLE_WORK/$(basename "$exe").log"
  local name
  name=$(basename "$exe")
  local pending=0
  [[ "$KT_WHOLE_PENDING" == *" $name "* ]] && pending=1
  if [ $pending = 1 ] && [ "${PENDING:-}" != run ]; then
    echo "whole: $name skipped (pending)"
    return 0
  fi
  local alone filter=() ok=1 t0=$SECONDS
  alone=$(awk -v n="$name" '$1 == n { print $2 }' "$KT_WHOLE_ALONE" 2>/dev/null || true)
  [ -n "$alone" ] && filter=("--gtest_filter=-$(paste -sd: <<< "$alone")")
  # shellcheck disable=SC2086 # the extra arguments split into words
  (cd "$dir" && env "${fields[@]:3}" timeout -k 10 "${WHOLE_TIMEOUT:-1800}" "$exe" --gtest_brief=1 "${filter[@]}" \
     $KT_WHOLE_EXTRA) > "$log" 2>&1 || ok=0
  local test once
  once=$(sed -E 's/--gtest_repeat=[^ ]*//g' <<< "$KT_WHOLE_EXTRA")
  for test in $alone; do
    # shellcheck disable=SC2086
    (cd "$dir" && env "${fields[@]:3}" timeout -k 10 "${WHOLE_TIMEOUT:-1800}" "$exe" --gtest_brief=1 \
       "--gtest_filter=$test" $once) >> "$log" 2>&1 || ok=0
  done
  if [ $ok = 1 ]; then
    if [ $pending = 1 ]; then
      echo "whole: $name passed (pending: take it off tools/whole-test-pending.txt)"
    else
      echo "whole: $name passed in $((SECONDS - t0)) s"
    fi
  elif [ $pending = 1 ]; then
    echo "whole: $name still fails (pending)"
    grep -E '^\[  FAILED  \]' "$log" || true
  else
    echo "whole: $name FAILED after $((SECONDS - t0)) s"
    # The tests log freely to standard error: show the failures and sanitizer reports, then the end.
    grep -E -A12 ': Failure$|^==[0-9]+==ERROR|runtime error:' "$log" | head -n 150 || true
    grep -E '^\[  FAILED  \]' "$log" || true
    tail -n 5 "$log"
    return 1
  fi
}

# One executable (a line of the list), as the parallel runs below call this script.
if [ "${1:-}" = "--one" ]; then
  run_one "$2"
  exit $?
fi
pending_names() {
  echo " $(sed -e 's/#.*//' tools/whole-test-pending.txt 2>/dev/null | tr -s ' \n' ' ') "
}

# The CTest numbers of the tests a whole run leaves out, as "0,0,,n,n,..." (no range, then the numbers).
if [ "${1:-}" = "--ctest-rest" ]; then
  kind=$2
  ctest --test-dir "${3:-build/test}" --show-only=json-v1 | jq -r --arg kind "$kind" --arg pending "$(pending_names)" '
    [ .tests | to_entries[]
      | .key as $i | .value as $t
      | ($t.properties // []) as $p
      | select(any($p[]; .name == "LABELS" and (.value | index("x11") != null)) == ($kind == "x11"))
      | select((any($t.command[1:][]?; startswith("--gtest_filter=")) | not)
               or ($pending | contains(" " + ($t.command[0] | split("/") | last) + " ")))
      | $i + 1 ]
    | "0,0,," + (map(tostring) | join(","))'
  exit 0
fi

BUILD=${1:-build/test}
shift || true
export KT_WHOLE_EXTRA="$*"
KT_WHOLE_PENDING=$(pending_names)
export KT_WHOLE_PENDING
KT_WHOLE_ALONE="$PWD/tools/whole-test-alone.txt"
export KT_WHOLE_ALONE
JOBS=${JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One line per executable, the most tests first: label (x11 when any of its tests has it), working folder,
# executable, then its environment entries, tab-separated.
ctest --test-dir "$BUILD" --show-only=json-v1 | jq -r '
  [ .tests[]
    | select(any(.command[1:][]?; startswith("--gtest_filter=")))
    | (.properties // []) as $p
    | { exe: .command[0],
        x11: any($p[]; .name == "LABELS" and (.value | index("x11") != null)),
        dir: ($p | map(select(.name == "WORKING_DIRECTORY") | .value) | first // "."),
        env: ($p | map(select(.name == "ENVIRONMENT") | .value[])) } ]
  | group_by(.exe) | sort_by(-length)[]
  | [ (if any(.[]; .x11) then "x11" else "plain" end), .[0].dir, .[0].exe ] + .[0].env
  | @tsv' | awk -F'\t' -v only="${ONLY:-}" '{ n = split($3, p, "/") } only == "" || p[n] ~ only' > "$work/list"

export KT_WHOLE_WORK="$work"

status=0
awk -F'\t' '$1 == "plain"' "$work/list" | tr '\n' '\0' | xargs -0 -r -P "$JOBS" -I{} bash "$self" --one {} || status=1
if awk -F'\t' '$1 == "x11" { found = 1 } END { exit !found }' "$work/list"; then
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
    status=0
    while IFS= read -r line; do bash "$0" --one "$line" || status=1; done
    exit $status' "$self" < <(awk -F'\t' '$1 == "x11"' "$work/list") || status=1
fi
echo "whole: $(wc -l < "$work/list") executables run whole"
exit $status
