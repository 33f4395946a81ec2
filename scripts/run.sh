#!/usr/bin/env bash
# Installs what building and running need (not the test tools), builds the
# panel and the simulator, and starts the panel against the simulator with a
# throwaway configuration directory.
#   scripts/run.sh            TCP/IP Mode (the default)
#   scripts/run.sh --file     File Mode
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
exec scripts/demo.sh "$@"
