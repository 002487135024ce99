#!/usr/bin/env bash
# Installs what is needed, builds everything optimised and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
JOBS=$(nproc)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKT_BUILD_TESTS=OFF
cmake --build build/release -j"$JOBS"
# Until the offline render tool exists, the main job prints the machine facts
# the engine records and formats a sample through the framework's printf engine.
if [ -x build/release/tools/kt_runtime_info ]; then
  build/release/tools/kt_runtime_info
else
  echo "built; no main tool yet"
fi
