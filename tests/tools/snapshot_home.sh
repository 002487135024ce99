#!/usr/bin/env bash
# kt_snapshot runs in a home of its own, and takes with it what belongs to the user who runs it.
#
#   snapshot_home.sh <kt_snapshot> <skin folder> stopped
#     Stopped by SIGTERM or SIGINT while it writes its picture (into a pipe nobody empties, far smaller than the
#     picture), it leaves nothing in its temporary folder and ends by the signal.
#   snapshot_home.sh <kt_snapshot> <skin folder> x11-authority
#     On a display that asks for a cookie (an Xvfb of its own started with -auth), with XAUTHORITY unset: without
#     the cookie in the user's ~/.Xauthority --x11 yes fails and says why, writing nothing; with it the window opens.
set -euo pipefail
SNAPSHOT=$1
SKIN=$2
SCENARIO=$3
work=$(mktemp -d)
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $1"
  for f in "$work"/*.err "$work"/*.out; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}

case $SCENARIO in
stopped)
  # Job control: a background job then keeps SIGINT, which the shell would otherwise have it ignore.
  set -m
  export LC_ALL=C
  for signal in TERM INT; do
    mkdir -p "$work/tmp-$signal" "$work/home"
    mkfifo "$work/picture-$signal.png"
    # Both ends held here: the tool's open never waits, and its picture stays in the pipe.
    exec 4<>"$work/picture-$signal.png"
    HOME="$work/home" TMPDIR="$work/tmp-$signal" "$SNAPSHOT" --editor "$SKIN" --ticks 1 --scale 2 \
      --out "$work/picture-$signal.png" >"$work/$signal.out" 2>"$work/$signal.err" &
    pid=$!
    # The picture's first bytes: the tool made its home and drew the editor, and is writing.
    IFS= read -r -t 120 -N 8 signature <&4 || fail "SIG$signal: the tool wrote no picture"
    [ "$signature" = $'\x89PNG\r\n\x1a\n' ] || fail "SIG$signal: the picture is a PNG"
    compgen -G "$work/tmp-$signal/kt_snapshot_home.*" >/dev/null || fail "SIG$signal: the tool's home is in TMPDIR"
    kill -s "$signal" "$pid"
    status=0
    wait "$pid" || status=$?
    exec 4<&-
    [ "$status" = $((128 + $(kill -l "$signal"))) ] ||
      fail "SIG$signal: the tool ends by the signal (status $status; 0: its picture fitted into the pipe)"
    left=$(find "$work/tmp-$signal" -mindepth 1 -print)
    [ -z "$left" ] || fail "SIG$signal: the tool left in its temporary folder: $left"
  done
  echo "a stopped kt_snapshot leaves no home behind"
  ;;
x11-authority)
  cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
  : >"$work/server.auth"
  xauth -q -f "$work/server.auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
  mkfifo "$work/display"
  Xvfb -displayfd 5 -auth "$work/server.auth" -nolisten tcp -screen 0 1280x1024x24 5>"$work/display" \
    2>"$work/xvfb.err" &
  xvfb=$!
  # The server writes its display's number once it takes connections.
  read -r -t 60 number <"$work/display" || fail "Xvfb did not start"
  mkdir -p "$work/stranger" "$work/user"
  : >"$work/user/.Xauthority"
  xauth -q -f "$work/user/.Xauthority" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"

  status=0
  env -u XAUTHORITY HOME="$work/stranger" DISPLAY=":$number" "$SNAPSHOT" --editor "$SKIN" --ticks 1 --x11 yes \
    --out "$work/refused.png" >"$work/refused.out" 2>"$work/refused.err" || status=$?
  [ "$status" = 1 ] || fail "a display that refuses the window fails the tool (status $status)"
  grep -q "kt_snapshot: --x11 yes: no window could be opened on the display ':$number'" "$work/refused.err" ||
    fail "the tool says that it could open no window"
  [ ! -e "$work/refused.png" ] || fail "the tool wrote no off-screen picture in place of the window"

  status=0
  env -u XAUTHORITY HOME="$work/user" DISPLAY=":$number" "$SNAPSHOT" --editor "$SKIN" --ticks 1 --x11 yes \
    --out "$work/window.png" >"$work/window.out" 2>"$work/window.err" || status=$?
  [ "$status" = 0 ] || fail "the user's ~/.Xauthority opens the window (status $status)"
  grep -q "wrote $work/window.png" "$work/window.out" || fail "the window's picture is written"
  echo "kt_snapshot --x11 yes opens its window with the user's authority, and fails aloud without it"
  ;;
*)
  echo "unknown scenario $SCENARIO"
  exit 2
  ;;
esac
