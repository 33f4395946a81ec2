#!/usr/bin/env bash
# Installs what building, running and testing the panel needs on Debian.
# Runs apt-get only for packages that are missing. Further package names given
# as arguments are installed too (scripts/screenshots.sh asks for its tools so).
set -euo pipefail
packages=(cmake make g++ clang libclang-rt-14-dev qt6-base-dev libgl-dev libbenchmark-dev
          xvfb xauth dpkg-dev file "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
