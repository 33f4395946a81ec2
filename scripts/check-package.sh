#!/usr/bin/env bash
# Builds the Debian package from a release build and proves its contents: the
# panel, the simulator, the desktop entry, the icon and the copyright file are in it, its
# dependencies are declared, and the unpacked programs start.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-pkg -j"$(nproc)"
(cd build-pkg && cpack -G DEB >/dev/null)
deb=$(ls build-pkg/routelet_*.deb | head -n 1)
echo "package: $deb"
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/routelet ./usr/bin/routelet-sim ./usr/share/applications/routelet.desktop \
         ./usr/share/icons/hicolor/scalable/apps/routelet.svg ./usr/share/doc/routelet/copyright; do
  grep -q " $f\$" <<<"$contents" || { echo "missing from package: $f" >&2; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libqt6widgets6 <<<"$depends" || { echo "package does not depend on Qt Widgets: $depends" >&2; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
"$root/usr/bin/routelet" --version
"$root/usr/bin/routelet-sim" --help >/dev/null
echo "package ok"
