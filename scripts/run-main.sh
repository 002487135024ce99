#!/usr/bin/env bash
# Installs what is needed, builds (optimised) what the main job runs, renders a test phrase (or the sound file named
# by BRINDLESKY_INPUT) through the product engine and through the built CLAP plug-in and compares the two, installs the plug-in for a private user and draws its editor, makes the Debian package, and
# ends with a summary of what it wrote. Build output, the tools' output and the engine's own log go to
# build/release/main-job.log; every file the job writes stays in build/. JOBS sets the build's parallel jobs;
# BRINDLESKY_BENCH=1 builds the benchmarks (bench/) too.
set -euo pipefail
# A relative BRINDLESKY_INPUT names a file from where the job was started, not from the repository.
if [ -n "${BRINDLESKY_INPUT:-}" ]; then
  case $BRINDLESKY_INPUT in
  /*) ;;
  *) BRINDLESKY_INPUT="$PWD/$BRINDLESKY_INPUT" ;;
  esac
fi
cd "$(dirname "$0")/.."
# The job removes what an earlier run wrote before it renders, and the input may be one of those files (the last
# render fed back): the renders read a copy taken now, kept outside the build folder until the job ends.
if [ -n "${BRINDLESKY_INPUT:-}" ] && [ -f "$BRINDLESKY_INPUT" ] && [ -r "$BRINDLESKY_INPUT" ]; then
  INPUT_COPY=$(mktemp -d)
  trap 'rm -rf "$INPUT_COPY"' EXIT
  cp -- "$BRINDLESKY_INPUT" "$INPUT_COPY/$(basename -- "$BRINDLESKY_INPUT")"
  BRINDLESKY_INPUT="$INPUT_COPY/$(basename -- "$BRINDLESKY_INPUT")"
fi
bash scripts/install-deps.sh
JOBS=${JOBS:-$(nproc)}
OUT=build/release
LOG=$OUT/main-job.log
mkdir -p "$OUT"
: >"$LOG"
# What an earlier run wrote goes first: a run that fails part-way leaves none of its outputs beside older ones.
rm -rf "$OUT/package" "$OUT"/brindlesky-render.wav "$OUT"/brindlesky-render.txt "$OUT"/brindlesky-render-clap.wav \
  "$OUT"/brindlesky-render-clap.txt "$OUT"/brindlesky-editor.png "$OUT"/brindlesky-browser.png

# Runs a step with its output in the log; on failure shows the log's end and stops.
step() {
  local what=$1
  shift
  echo "== $what" >>"$LOG"
  if ! "$@" >>"$LOG" 2>&1; then
    echo "main job: $what failed; the end of $LOG:" >&2
    tail -n 40 "$LOG" >&2
    exit 1
  fi
}

BENCH=OFF
TARGETS=(Brindlesky brindlesky_render kt_snapshot brindlesky_skin kt_locale_archive)
if [ "${BRINDLESKY_BENCH:-0}" = 1 ]; then
  BENCH=ON
  TARGETS=(all)
fi
echo "main job: building in $OUT (JOBS=$JOBS, benchmarks $BENCH); output in $LOG"
step "configure" cmake -S . -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKT_BUILD_TESTS=OFF -DKT_BUILD_BENCH="$BENCH"
step "build" cmake --build "$OUT" -j"$JOBS" --target "${TARGETS[@]}"

# The tools run as a private user whose home and data folders lie in the build folder. The engine writes its log
# into a file on that user's Desktop, one file per tool; the job appends each to its log.
PRIVATE="$PWD/$OUT/main-home"
rm -rf "$PRIVATE"
mkdir -p "$PRIVATE/Desktop" "$PRIVATE/share" "$PRIVATE/tmp"
export HOME="$PRIVATE" XDG_DATA_HOME="$PRIVATE/.local/share" XDG_CONFIG_HOME="$PRIVATE/.config" \
  XDG_CACHE_HOME="$PRIVATE/.cache" XDG_STATE_HOME="$PRIVATE/.local/state" XDG_DATA_DIRS="$PRIVATE/share" \
  XDG_DESKTOP_DIR="$PRIVATE/Desktop" TMPDIR="$PRIVATE/tmp"
ENGINE_LOG="$PRIVATE/Desktop/Brindlesky.log"
tool() {
  local what=$1
  shift
  : >"$ENGINE_LOG"
  step "$what" "$@"
  { echo "-- the engine's log of: $what"; cat "$ENGINE_LOG"; } >>"$LOG"
}

# Audio through the plug-in: the phrase rendered offline by the product engine, then through the built CLAP file
# loaded as a CLAP host loads it; the two must agree.
ENGINE_WAV=$OUT/brindlesky-render.wav
CLAP_WAV=$OUT/brindlesky-render-clap.wav
input=()
if [ -n "${BRINDLESKY_INPUT:-}" ]; then input=(--in "$BRINDLESKY_INPUT"); fi
# render <what> <wav> <arguments>: the render tool's report goes beside the WAV, as .txt, once the render succeeded.
render() {
  local what=$1 wav=$2
  shift 2
  tool "$what" sh -c 'wav=$1; txt=${1%.wav}.txt; shift
    if "$@" --out "$wav" >"$txt.part"; then mv "$txt.part" "$txt"; else rm -f "$txt.part"; exit 1; fi' \
    render "$wav" "$OUT/tools/brindlesky_render" "${input[@]}" "$@"
}
render "render through the engine" "$ENGINE_WAV"
render "render through the CLAP plug-in" "$CLAP_WAV" --clap "$OUT/Brindlesky.clap"
agree=yes
compared=$("$OUT/tools/brindlesky_render" --compare "$ENGINE_WAV" "$CLAP_WAV" 2>>"$LOG") || agree=no

# The plug-in installed for the private user, as a user installs it, and its editor on the installed skin and locale.
step "install for the private user" cmake --install "$OUT"
DATA="$XDG_DATA_HOME/y-zo/Brindlesky"
tool "editor picture" "$OUT/tools/kt_snapshot" --editor "$DATA" --ticks 3 --out "$OUT/brindlesky-editor.png"
tool "preset browser picture" "$OUT/tools/kt_snapshot" --editor "$DATA" --ticks 3 --press PresetBrowse \
  --out "$OUT/brindlesky-browser.png"

# The Debian package of the machine-wide install, and its file list.
step "package" cpack -G DEB --config "$OUT/CPackConfig.cmake" -B "$OUT/package"
DEB=$(ls "$OUT"/package/brindlesky_*_amd64.deb)
dpkg-deb --contents "$DEB" >"$OUT/package/contents.txt"
# The module once, as the CLAP file, with the VST 3 and VST 2 names linked to it.
for path in ./usr/lib/clap/Brindlesky.clap ./usr/share/y-zo/Brindlesky/Scripts/Brindlesky.txt \
  ./usr/share/y-zo/Brindlesky/Locale/en.yzo-locale ./usr/share/doc/brindlesky/copyright \
  "./usr/lib/vst3/Brindlesky.vst3/Contents/x86_64-linux/Brindlesky.so -> ../../../../clap/Brindlesky.clap" \
  "./usr/lib/lxvst/Brindlesky.so -> ../clap/Brindlesky.clap"; do
  grep -q -F " $path" "$OUT/package/contents.txt" || { echo "main job: the package lacks $path" >&2; exit 1; }
done
if grep -v -E ' \./usr/(lib/(clap|vst3|lxvst)|share/y-zo|share/doc/brindlesky)(/|$| )| \./(usr/((lib|share|share/doc)/)?)?$' \
  "$OUT/package/contents.txt" >"$OUT/package/strays.txt"; then
  echo "main job: the package holds files outside the plug-in and data folders:" >&2
  cat "$OUT/package/strays.txt" >&2
  exit 1
fi
# Debian's own checks: no error (warnings are in the report).
if ! lintian --fail-on error --no-tag-display-limit "$DEB" >"$OUT/package/lintian.txt" 2>&1; then
  echo "main job: lintian fails on $DEB:" >&2
  cat "$OUT/package/lintian.txt" >&2
  exit 1
fi

# The summary: every file the job made, one line each.
pngsize() { file -b "$1" | cut -d, -f2 | tr -d ' '; }
wavline() {
  local txt=${1%.wav}.txt
  echo "$1: $(sed -n 's/.*output peak \([^,]*\),.*/output peak \1/p' "$txt"), $(sed -n 's/^first repeat/first repeat/p' "$txt")" \
    "($(sed -n 's/.*latency \(.*\)/latency \1/p' "$txt"))"
}
echo
echo "main job summary"
wavline "$ENGINE_WAV" | sed 's/^/  engine render  /'
wavline "$CLAP_WAV" | sed 's/^/  CLAP render    /'
echo "  compared       $compared"
echo "  editor         $OUT/brindlesky-editor.png: $(pngsize "$OUT/brindlesky-editor.png") pixels, the editor on the installed skin"
echo "  browser        $OUT/brindlesky-browser.png: $(pngsize "$OUT/brindlesky-browser.png") pixels, the editor with its preset browser open"
echo "  package        $DEB: $(grep -c . "$OUT/package/contents.txt") entries, depends on $(dpkg-deb -f "$DEB" Depends | sed 's/ ([^)]*)//g'), lintian $(grep -c '^W: ' "$OUT/package/lintian.txt") warnings"
echo "  installed for  $PRIVATE (~/.clap, ~/.vst3, ~/.lxvst, ~/.vst, $DATA)"
echo "  log            $LOG"
# Two renders that differ are a fault of the plug-in: the job fails, after the rest of its outputs are made.
if [ "$agree" != yes ]; then
  echo "main job: the engine and CLAP renders differ: ${compared:-they could not be compared, see $LOG}" >&2
  exit 1
fi
