#!/usr/bin/env bash
# Keeps the folders of src/ in layers. Each folder has a rank; a file may
# include headers of its own folder and of folders ranked lower, never of one
# ranked the same or higher, so the folders can never include each other in a
# circle. The plain C++ folders include no Qt header at all.
# Exit code 0 when the layers hold; otherwise every offending include is listed.
set -euo pipefail
cd "$(dirname "$0")/../src"

declare -A rank=(
  [ground]=0
  [platform]=1 [display]=1
  [files]=2 [link]=2
  [operations]=3
  [dialogs]=4
  [mainwindow]=5
  [app]=6
)
plain=(ground display files link operations)

status=0
for dir in */; do
  dir=${dir%/}
  if [ -z "${rank[$dir]+set}" ]; then
    echo "src/$dir: a folder without a layer; give it a rank in scripts/check-layers.sh" >&2
    status=1
  fi
done

while IFS=: read -r file line text; do
  from=${file%%/*}
  to=$(sed -E 's/^#include "([^/"]+)\/.*/\1/' <<<"$text")
  [ "$from" = "$to" ] && continue
  [ -z "${rank[$from]+set}" ] || [ -z "${rank[$to]+set}" ] && continue
  if [ "${rank[$to]}" -ge "${rank[$from]}" ]; then
    echo "src/$file:$line: $from/ includes $to/, which is not below it: $text" >&2
    status=1
  fi
done < <(grep -rnE '^#include "[^/"]+/' --include='*.h' --include='*.cpp' .  | sed 's|^\./||')

for dir in "${plain[@]}"; do
  if grep -rnE '^#include <Q' --include='*.h' --include='*.cpp' "$dir" >&2; then
    echo "src/$dir/ is plain C++: the Qt includes above do not belong there" >&2
    status=1
  fi
done

# A plain folder may use a platform/ header only when that header is plain too.
while IFS=: read -r file line text; do
  header=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$text")
  if grep -qE '^#include <Q' "$header"; then
    echo "src/$file:$line: plain C++ includes $header, which includes Qt" >&2
    status=1
  fi
done < <(grep -rnE '^#include "platform/' --include='*.h' --include='*.cpp' "${plain[@]}")

[ "$status" -eq 0 ] && echo "layers ok: ground < platform, display < files, link < operations < dialogs < mainwindow < app"
exit "$status"
