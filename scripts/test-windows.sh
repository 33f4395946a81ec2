#!/usr/bin/env bash
# Builds the plain core for 64-bit Windows with mingw-w64 and runs its Windows
# programs under Wine: the check of the Windows file access and, where the
# tree has it, the seeded simulation over a fixed set of seeds in both link
# modes. Installs the cross compiler and Wine when they are missing (Debian
# packages only; Wine downloads nothing: no Gecko, no Mono). Wine runs in a
# prefix of its own in a temporary directory, removed at the end.
# The last line counts what ran under Wine: "N passed, M failed"; the exit
# status is 0 only when nothing failed.
set -euo pipefail
cd "$(dirname "$0")/.."

# The seeds the simulation runs under Wine: always the same ones.
SIM_FIRST_SEED=1
SIM_SEEDS=6

started=$SECONDS
step() { printf '== %s (%ds)\n' "$1" "$((SECONDS - started))"; }

step "installing the cross compiler and Wine where missing"
scripts/install-deps.sh --only cmake make g++-mingw-w64-x86-64-posix wine64

wine_loader=$(command -v wine64 || true)
[ -z "$wine_loader" ] && [ -x /usr/lib/wine/wine64 ] && wine_loader=/usr/lib/wine/wine64
[ -z "$wine_loader" ] && wine_loader=$(command -v wine || true)
if [ -z "$wine_loader" ]; then
  echo "test-windows: no Wine loader found (wine64 or wine)" >&2
  echo "0 passed, 1 failed"
  exit 1
fi

step "cross-building the plain core for Windows (build-windows)"
mkdir -p build-windows
log=build-windows/build.log
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DROUTELET_CORE_ONLY=ON -DROUTELET_TESTS=ON "${launcher[@]}" >"$log" 2>&1 ||
  { cat "$log" >&2; echo "0 passed, 1 failed"; exit 1; }
targets=(plain_file_access_check)
if [ -d tests/simulation ]; then
  targets+=(routelet-simulation)
fi
cmake --build build-windows -j"$(nproc)" --target "${targets[@]}" >>"$log" 2>&1 ||
  { tail -n 60 "$log" >&2; echo "0 passed, 1 failed"; exit 1; }

step "starting Wine in a prefix of its own"
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/routelet-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(dirname "$wine_loader")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || true)
cleanup() {
  [ -n "$wineserver" ] && "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
"$wine_loader" wineboot --init >"$WINEPREFIX.boot.log" 2>&1 || { cat "$WINEPREFIX.boot.log" >&2; }
rm -f "$WINEPREFIX.boot.log"

passed=0
failed=0
# Runs one Windows program under Wine and adds the counts of its last line
# ("N passed, M failed"); a program that ends without that line counts as one
# failure.
run_under_wine() {
  local title=$1
  shift
  step "under Wine: $title"
  local output status=0
  output=$("$wine_loader" "$@" 2>&1) || status=$?
  printf '%s\n' "$output"
  local last
  last=$(printf '%s\n' "$output" | tr -d '\r' | tail -n 1)
  if [[ $last =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
    passed=$((passed + BASH_REMATCH[1]))
    failed=$((failed + BASH_REMATCH[2]))
    if [ "$status" -ne 0 ] && [ "${BASH_REMATCH[2]}" -eq 0 ]; then
      echo "test-windows: $title ended with status $status"
      failed=$((failed + 1))
    fi
  else
    echo "test-windows: $title ended (status $status) without its count"
    failed=$((failed + 1))
  fi
}

run_under_wine "the Windows file access (plain_file_access_check.exe)" build-windows/bin/plain_file_access_check.exe
if [ -d tests/simulation ]; then
  run_under_wine "the simulation, seeds $SIM_FIRST_SEED-$((SIM_FIRST_SEED + SIM_SEEDS - 1)), TCP/IP and File Mode, with and without a backup (routelet-simulation.exe)" \
    build-windows/bin/routelet-simulation.exe --seeds "$SIM_SEEDS" --first "$SIM_FIRST_SEED" --mode both --backup both
else
  step "no seeded simulation in this tree: only the file access ran under Wine"
fi

step "done"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
