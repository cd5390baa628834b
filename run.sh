#!/usr/bin/env bash
# Installs what is missing, builds a release build, stages the run tree and starts Sonnwacht.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONNWACHT_TESTS=OFF
cmake --build build -j "$(nproc)"

bin=build/Sonnwacht/bin
if [ -x "$bin/sonnwacht" ]; then
  cd "$bin"
  exec ./sonnwacht "$@"
fi
echo "Built into $bin:"
ls "$bin"
echo "The program sonnwacht is not part of this build yet."
