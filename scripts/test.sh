#!/usr/bin/env bash
# Installs what is missing, builds the panel, the simulator, the tests and the
# fuzz targets with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test headless; then builds the plain core for Windows and runs its
# checks under Wine (scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
# Compiler cache: a second run, or a second clone on the same machine, builds
# in a fraction of the time. Paths below the clone count as relative.
export CCACHE_BASEDIR="$PWD"
# -O1 as the sanitizers advise: about half the run time of -O0 (the seeded
# simulation above all), with stack traces that still name every frame.
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DROUTELET_TESTS=ON -DROUTELET_SANITIZE=ON -DROUTELET_FUZZ=ON -DROUTELET_BENCH=ON
cmake --build build-tests -j"$(nproc)"
ctest --test-dir build-tests --output-on-failure -j"$(nproc)"
scripts/check-package.sh
scripts/test-windows.sh
