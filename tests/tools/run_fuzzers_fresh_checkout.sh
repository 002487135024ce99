#!/usr/bin/env bash
# tools/run_fuzzers.sh in a checkout that was never built (no build/ folder): it must get as far as configuring,
# and a configure that fails must show the tail of its log and end with status 2. A stand-in cmake on the PATH
# fails at once, so nothing is built.
#
#   run_fuzzers_fresh_checkout.sh <source folder>
set -euo pipefail
SOURCE=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/checkout/tools" "$work/bin"
cp "$SOURCE/tools/run_fuzzers.sh" "$work/checkout/tools/"
cat >"$work/bin/cmake" <<'STUB'
#!/bin/sh
echo "stand-in cmake refuses to configure"
exit 1
STUB
chmod +x "$work/bin/cmake"

status=0
output=$(cd "$work" && PATH="$work/bin:$PATH" bash checkout/tools/run_fuzzers.sh 1 2>&1) || status=$?

fail() {
  echo "FAILED: $1"
  echo "--- output of run_fuzzers.sh (status $status) ---"
  echo "$output"
  exit 1
}
[ "$status" -eq 2 ] || fail "a failed configure ends with status 2"
grep -q "stand-in cmake refuses to configure" <<<"$output" || fail "the configure log's tail is shown"
[ -f "$work/checkout/build/fuzz.configure.log" ] || fail "the configure log is kept in build/"
echo "run_fuzzers.sh configures from a fresh checkout"
