#!/usr/bin/env bash
# Installs what the panel needs on Debian 12 (bookworm) or later. Runs apt-get
# only for packages that are missing, as root or through sudo.
#   scripts/install-deps.sh [--run | --only] [PACKAGE...]
# --run:  only what building and running the panel and the simulator need (a
#         C++ compiler, CMake and Qt's development files); scripts/run.sh asks
#         for this.
# --only: just the packages named (scripts/test-windows.sh needs none of the
#         others).
# Neither: what building, running and testing need: the above and the test
#         tools (clang with its sanitizer and fuzzer runtime, Google Benchmark,
#         a virtual X display, the package tools); scripts/test.sh asks for this.
# Further package names given as arguments are installed too (scripts/
# screenshots.sh asks for its tools so).
set -euo pipefail
run_packages=(cmake make g++ qt6-base-dev libgl-dev)
test_packages=(clang libclang-rt-dev libbenchmark-dev xvfb xauth dpkg-dev file ccache)
case "${1:-}" in
  --only) shift; packages=() ;;
  --run) shift; packages=("${run_packages[@]}") ;;
  *) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
esac
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "These packages are missing: ${missing[*]}" >&2
    echo "Run this script as root, or install sudo and run it as a user who may use it." >&2
    exit 1
  fi
  # sudo drops the environment, so the variable goes on its command line.
  as_root=(sudo)
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
