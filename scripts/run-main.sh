#!/usr/bin/env bash
# Installs what is needed, builds everything optimised and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
JOBS=$(nproc)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKT_BUILD_TESTS=OFF
cmake --build build/release -j"$JOBS"
# Audio through the plug-in: a test phrase (or the file named by BRINDLESKY_INPUT)
# rendered offline by the product engine, written next to the build.
args=(--out build/release/brindlesky-render.wav)
if [ -n "${BRINDLESKY_INPUT:-}" ]; then args+=(--in "$BRINDLESKY_INPUT"); fi
build/release/tools/brindlesky_render "${args[@]}"
# The same audio through the built CLAP plug-in file, loaded as a CLAP host loads it.
build/release/tools/brindlesky_render --clap build/release/Brindlesky.clap \
  "${args[@]/brindlesky-render.wav/brindlesky-render-clap.wav}"
# The product's skin installed into a private data folder, as cmake --install places it, and a picture of
# the editor opened on that installed skin, written next to the rendered WAV.
SKIN_HOME="$PWD/build/release/main-home"
rm -rf "$SKIN_HOME"
XDG_DATA_DIRS="$SKIN_HOME/share" cmake --install build/release --component skin
HOME="$SKIN_HOME" XDG_DATA_HOME="$SKIN_HOME/.local/share" XDG_CONFIG_HOME="$SKIN_HOME/.config" \
  XDG_DATA_DIRS="$SKIN_HOME/share" \
  build/release/tools/kt_snapshot --editor "$SKIN_HOME/share/y-zo/Brindlesky" --ticks 3 \
  --out build/release/brindlesky-editor.png
# The same editor with its preset browser open over the product's preset database.
HOME="$SKIN_HOME" XDG_DATA_HOME="$SKIN_HOME/.local/share" XDG_CONFIG_HOME="$SKIN_HOME/.config" \
  XDG_DATA_DIRS="$SKIN_HOME/share" \
  build/release/tools/kt_snapshot --editor "$SKIN_HOME/share/y-zo/Brindlesky" --ticks 3 --press PresetBrowse \
  --out build/release/brindlesky-browser.png
