#!/usr/bin/env bash
# Every kt_snapshot command the README gives, run as a new user runs it: each block of the README's commands that
# calls kt_snapshot, line by line, from a folder laid out as the README's clone (build/release/tools and
# build/release/skin are this build's, tests is the source's), the README's optional parts ("[--scale 2]") left out.
# Each call writes its picture and prints no ERROR line.
#
#   snapshot_readme_commands.sh <source folder> <kt_snapshot> <built skin folder> groups|editor
#     groups: the commands without --editor (the built-in panel and every --group); editor: those with --editor.
set -euo pipefail
SOURCE=$1
SNAPSHOT=$2
SKIN=$3
WHICH=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# What the commands make for a while (the README's copy of a skin, the tool's own home) stays in here.
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"

clone="$work/clone"
mkdir -p "$clone/build/release"
ln -s "$(dirname "$SNAPSHOT")" "$clone/build/release/tools"
ln -s "$SKIN" "$clone/build/release/skin"
ln -s "$SOURCE/tests" "$clone/tests"

# The README's indented command blocks that call kt_snapshot, one block a paragraph of lines.
blocks=$(awk '
  /^    / { block = block substr($0, 5) "\n"; next }
  { if (block ~ /kt_snapshot/) printf "%s\n", block; block = "" }
  END { if (block ~ /kt_snapshot/) printf "%s\n", block }
' "$SOURCE/README.md")

ran=0
failures=()
cd "$clone"
while IFS= read -r line; do
  [ -n "$line" ] || continue
  # The README's notation for what may be added: [--option value].
  command=$(sed -E 's/ \[[^]]*\]//g' <<<"$line")
  case $command in
  *kt_snapshot*) ;;
  *) eval "$command"; continue ;; # the block's set-up: out=..., copy=...
  esac
  case $WHICH:$command in
  groups:*--editor*) continue ;;
  editor:*--editor*) ;;
  editor:*) continue ;;
  esac
  log="$work/run-$ran.log"
  ran=$((ran + 1))
  status=0
  eval "$command" >"$log" 2>&1 || status=$?
  picture=$(sed -n 's/^kt_snapshot: wrote //p' "$log" | tail -n1)
  if [ "$status" != 0 ] || [ -z "$picture" ] || [ ! -s "$picture" ]; then
    failures+=("$line: status $status, no picture written: $(cat "$log")")
  elif grep -q ERROR "$log"; then
    failures+=("$line: $(grep ERROR "$log")")
  fi
done <<<"$blocks"

[ "$ran" -gt 0 ] || { echo "FAILED: the README gives no kt_snapshot command of this kind ($WHICH)"; exit 1; }
if [ ${#failures[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failures[@]}"
  exit 1
fi
echo "the README's $ran kt_snapshot commands ($WHICH) write their pictures and print no ERROR"
