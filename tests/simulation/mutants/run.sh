#!/usr/bin/env bash
# Measures how well the seeded simulation catches realistic faults. Each
# *.patch in this folder puts one fault into the panel's code. For each, this
# script applies it to a scratch copy of the tree, rebuilds the simulation and
# runs two sets of seeds against it: the seeds of the test command and a set of
# fresh ones. A fault counts as caught when at least MIN_FAILING runs of one
# set fail. The table at the end lists every fault.
#
#   tests/simulation/mutants/run.sh [PATCH...]
#
# Environment: SCRATCH (the scratch directory, default a new temporary one),
# FRESH_FIRST (first fresh seed, default 900001), SEEDS (seeds per set,
# default 50), EVENTS (events per run, default 2000), MIN_FAILING (default 3).
# A build without the sanitizers: Release, the plain core only, through
# ccache when it is installed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
seeds="${SEEDS:-50}"
events="${EVENTS:-2000}"
fresh_first="${FRESH_FIRST:-900001}"
min_failing="${MIN_FAILING:-3}"
scratch="${SCRATCH:-$(mktemp -d /tmp/routelet-mutants.XXXXXX)}"

if [ "$#" -gt 0 ]; then patches=("$@"); else patches=("$here"/*.patch); fi

echo "scratch copy: $scratch"
mkdir -p "$scratch/src"
# The tree as committed, without build directories.
git -C "$root" ls-files -z | (cd "$root" && xargs -0 tar cf -) | tar xf - -C "$scratch/src"

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR="$scratch/src"
cmake -S "$scratch/src" -B "$scratch/build" -DCMAKE_BUILD_TYPE=Release -DROUTELET_CORE_ONLY=ON \
  -DROUTELET_TESTS=ON "${launcher[@]}" >/dev/null

# failing_runs FIRST: how many runs of the set starting at FIRST fail.
failing_runs() {
  local out
  out="$("$scratch/build/bin/routelet-simulation" --seeds "$seeds" --first "$1" --events "$events" \
          --mode both --backup both 2>/dev/null | tail -n 1)" || true
  echo "$out" | sed -n 's/^[0-9]* passed, \([0-9]*\) failed$/\1/p'
}

build() { cmake --build "$scratch/build" -j"$(nproc)" --target routelet-simulation >/dev/null 2>&1; }

echo "building the unchanged code"
build
base_test="$(failing_runs 1)"
base_fresh="$(failing_runs "$fresh_first")"
echo "unchanged code: $base_test failing runs (test seeds), $base_fresh (fresh seeds)"

results=()
caught=0
total=0
for patch in "${patches[@]}"; do
  name="$(basename "$patch" .patch)"
  total=$((total + 1))
  if ! patch -s -p1 -d "$scratch/src" < "$patch"; then
    results+=("$(printf '%-44s %s' "$name" 'does not apply')")
    continue
  fi
  if build; then
    t="$(failing_runs 1)"
    f="$(failing_runs "$fresh_first")"
    verdict="not caught"
    if [ "${t:-0}" -ge "$min_failing" ] || [ "${f:-0}" -ge "$min_failing" ]; then
      verdict="caught"
      caught=$((caught + 1))
    fi
    results+=("$(printf '%-44s %5s %5s  %s' "$name" "$t" "$f" "$verdict")")
  else
    results+=("$(printf '%-44s %s' "$name" 'does not build')")
  fi
  patch -s -R -p1 -d "$scratch/src" < "$patch"
  echo "${results[-1]}"
done

echo
printf '%-44s %5s %5s  %s\n' "fault" "test" "fresh" "verdict (failing runs of $((seeds * 4)) per set)"
printf '%s\n' "${results[@]}"
echo "caught $caught of $total"
