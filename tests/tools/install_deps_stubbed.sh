#!/usr/bin/env bash
# scripts/install-deps.sh run by an account that is not root, with stand-ins for the package tools, so nothing is
# installed. On a machine without sudo, when something must be installed (packages, or only the locale), it says to
# run it as root and fails, calling no tool that needs root; with nothing missing it succeeds without sudo; with
# sudo it installs through sudo.
#
#   install_deps_stubbed.sh <source folder>
set -euo pipefail
SOURCE=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $1"
  for f in "$work"/out "$work"/err; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
  echo "--- calls needing root"
  grep -v -E '^(id|dpkg-query|locale) ' "$work/calls" || true
  exit 1
}

# The only commands the script finds: bash and grep, and stand-ins that write down each call.
bin="$work/bin"
mkdir -p "$bin"
ln -s "$(command -v bash)" "$bin/bash"
ln -s "$(command -v grep)" "$bin/grep"
stub() {
  printf '#!%s\necho "%s $*" >>"%s"\n%s\n' "$bin/bash" "$1" "$work/calls" "$2" >"$bin/$1"
  chmod +x "$bin/$1"
}
stub id 'echo 1000'
stub dpkg-query '[ "$STUB_PACKAGES" = installed ] && echo "install ok installed"; exit 0'
stub locale '[ "$STUB_LOCALE" = present ] && echo de_DE.utf8; exit 0'
stub apt-get 'exit 0'
stub localedef 'exit 0'

# packages, locale, a sudo on the machine: the status, and the first call the stand-ins must see ("-": none).
cases=(
  "missing present no 1 -"
  "installed missing no 1 -"
  "installed present no 0 -"
  "missing missing yes 0 sudo apt-get update -qq"
)
for line in "${cases[@]}"; do
  read -r packages locale sudo expected first <<<"$line"
  rm -f "$bin/sudo"
  : >"$work/calls"
  [ "$sudo" = yes ] && stub sudo '"$@"'
  status=0
  env -i PATH="$bin" STUB_PACKAGES="$packages" STUB_LOCALE="$locale" "$bin/bash" "$SOURCE/scripts/install-deps.sh" \
    >"$work/out" 2>"$work/err" || status=$?
  label="packages $packages, locale $locale, sudo $sudo"
  [ "$status" = "$expected" ] || fail "$label: status $status, not $expected"
  if [ "$expected" = 1 ]; then
    grep -q -F "this machine has no sudo to install with: run scripts/install-deps.sh as root" "$work/err" ||
      fail "$label: says to run the script as root"
    ! grep -q "command not found" "$work/err" || fail "$label: no command is missing"
  fi
  # What runs as root: nothing without sudo, everything through it with sudo.
  calls=$(grep -v -E '^(id|dpkg-query|locale) ' "$work/calls" || true)
  if [ "$first" = - ]; then
    [ -z "$calls" ] || fail "$label: nothing needing root runs"
  else
    [ "$(head -n1 <<<"$calls")" = "$first" ] || fail "$label: the first call needing root is '$first'"
    grep -q "^sudo localedef " <<<"$calls" || fail "$label: the locale is made through sudo"
  fi
done
echo "install-deps without sudo says to run it as root"
