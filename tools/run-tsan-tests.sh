#!/usr/bin/env bash
# Builds the threaded tests with ThreadSanitizer (build/tsan, -DKT_TSAN=ON) and
# runs them: the run loop across threads, the private message thread and the
# timer work, the VST 2 and VST 3 fake hosts with the built module, the
# engine's timer beside an offline render (engine and CLAP host), and the
# editor's image loader beside its tick (pictures it publishes drawn by the
# main thread meanwhile), and the wire cable cache's worker
# beside jacks made and destroyed, and the status display reading a job's
# progress while its worker writes it, and a meta depth's and a pad amount's bounds moved
# while the audio thread clamps with them, and parameter changes handed from other threads to the audio
# thread's next block, and the host sessions whose main thread loads (a damaged
# state, refused, among them), sets, saves, runs the timer and opens the editor
# while their audio thread processes, and the CLAP editor's edits settled on the main thread while the audio
# thread sends their events (a settle stopped while the audio thread's flush meets its value, and a state loaded
# beside the blocks that follow), the preset scan's worker waiting for another writer beside the main thread's
# statements, the browser's writes while a scan is held at its stages, the file events and the ticks of an owed
# rescan beside the scan's end, and a MIDI program change taken on the
# audio thread and marked from the main thread (CLAP, VST 2, VST 3), and state texts taken while the product's
# audio thread changes MIDI programs back to back (the engine's, and the CLAP saves and VST 2 bank chunks with their
# program line), and
# a load ending beside a program change applied on the audio thread, and the VST 2 editor's drags posted from a
# host's editor thread while its processing thread sends them and a third thread calls effEditIdle, and a MIDI
# program change a save held back beside the later loads, restores and program changes of other threads. Any data race
# fails the run. The CLAP session opens its editor on
# an X display: run the script under xvfb-run where there is none.
# Usage: [xvfb-run -a] tools/run-tsan-tests.sh [extra ctest -R pattern]
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKT_TSAN=ON -DKT_BUILD_BENCH=OFF
cmake --build build/tsan -j"$JOBS" --target \
  test_plat_corefoundation test_kt_hostloop test_kt_engine test_kt_vst3 test_kt_vst2 \
  test_vst3_host test_vst2_host test_clap_host test_clap_host_threads test_kt_clap test_kt_presets test_kt_view test_kt_editors test_kt_controls test_brindlesky_engine Brindlesky
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tools/tsan.supp ${TSAN_OPTIONS:-}"
PATTERN='PlatformRunLoop|KT_MessageThread|KT_TimerWork|VST3HostTimer|VST2Host\.|VST3ComponentTimer|LoadedModule|OfflineRenderTick|ClapSession\.AnOfflineRender|ClapSession\.AProgramChangeTaken|ImageLoader\.|WirePaint\.|WireTest\.JacksComeAndGo|InfoDisplays\.AJobWrittenOnAWorker|MetaTargetBounds\.|MatrixSlotBounds\.|HandOver\.|ClapThreadedHost\.|VST2HostThreads\.|VST2EditorThreads\.|ClapNeverProcessingHost\.|ClapViewInterface\.ASettleThatLeaves|ClapViewInterface\.AStateTheHostLoads|PresetDatabase\.|HeldScan\.|PresetEvents\.|ProductMidiPrograms\.StateTexts|ClapState\.SavesBesideProgramChanges|Presets\.AProgramChangeASaveHeldBack'
if [ $# -gt 0 ]; then PATTERN="$PATTERN|$1"; fi
ctest --test-dir build/tsan -j"$JOBS" --output-on-failure --timeout 600 -R "$PATTERN"
