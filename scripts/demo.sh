#!/usr/bin/env bash
# Starts routelet-sim and the panel against it, with a throwaway configuration
# directory. Expects a build in build/ (scripts/run.sh makes one).
#   scripts/demo.sh           TCP/IP Mode
#   scripts/demo.sh --file    File Mode
# Type simulator commands (route, rename, inhibit, link down|up, ...; "help"
# lists them) at the prompt; "quit" ends the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
mode=tcp
port=${ROUTELET_DEMO_PORT:-12500}
case "${1:-}" in
  --file) mode=file ;;
  --tcp|"") mode=tcp ;;
  *) echo "usage: $0 [--tcp|--file]" >&2; exit 2 ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/routelet-demo.XXXXXX")
config="$work/panel"
server="$work/server"
mkdir -p "$config" "$server"

tcp_flag=No
[ "$mode" = tcp ] && tcp_flag=Yes
printf '%s\r\n' \
  "[SETUP]" "TCP/IP Mode=$tcp_flag" \
  "[SERIAL]" "Server path=$server/" "Refresh Rate=100" "Time Out=10" \
  "[TCP/IP]" "IP Address=127.0.0.1" "TCP/IP Port=$port" "IP Poll Period=1" "IP Time Out=5" "IP Password=" \
  "[CONFIG]" "Output=1" "Hide Inhibits=Yes" "Display List=" "Stay On Top=No" \
  "[SECURITY]" "User Name=operator" "Password=" > "$config/trqntpnl.ini"
chmod 600 "$config/trqntpnl.ini"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: the panel runs offscreen (set DISPLAY to see it)." >&2
  export QT_QPA_PLATFORM=offscreen
fi

sim_args=(--dir "$server")
[ "$mode" = tcp ] && sim_args=(--port "$port")

echo "Configuration: $config (user name 'operator', empty password)"
echo "Simulator: $bin/routelet-sim ${sim_args[*]}"
# The simulator starts first (in the foreground, reading commands); the panel
# follows a moment later, once the server is up. The panel's own messages (Qt's
# among them) go to a file, so that none lands on the simulator's prompt; they
# are shown when the demo ends.
panel_log="$work/panel.log"
(sleep 1; exec "$bin/routelet" --config-dir "$config" 2>"$panel_log") &
panel=$!
finish() {
  kill $panel 2>/dev/null || true
  wait $panel 2>/dev/null || true
  if [ -s "$panel_log" ]; then
    echo "Messages of the panel:"
    cat "$panel_log"
  fi
  rm -rf "$work"
}
trap finish EXIT
"$bin/routelet-sim" "${sim_args[@]}"
