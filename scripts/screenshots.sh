#!/usr/bin/env bash
# Makes the user guide's screenshots (docs/images/*.png) from the real program.
# It builds nothing: it runs build/bin/routelet and build/bin/routelet-sim, or
# the two programs in the directory given:
#   scripts/screenshots.sh [BIN_DIR]
# Everything runs on a virtual X display (Xvfb) with a light window manager
# (openbox) so that the windows carry their captions. The simulator serves one
# demo switcher in both link modes from a throwaway directory; the panels are
# driven through their --automation channel on standard input, and xdotool
# finds each window so that the picture is cut to it.
# ROUTELET_SHOTS_KEEP=1 keeps the working directory (/tmp/routelet-guide) with
# the programs' replies and errors for a look afterwards.
# ROUTELET_SHOTS_SCALE=2 shows every window at 200 % (QT_SCALE_FACTOR) on a
# screen twice as large, and ROUTELET_SHOTS_DIR=DIR writes the pictures to
# DIR instead of docs/images: a way to check the layouts at that scale.
# Its tools (Xvfb, openbox, xdotool, ImageMagick, x11-utils, the DejaVu fonts)
# are installed through scripts/install-deps.sh when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
bin=$(cd "${1:-build/bin}" && pwd)
images=$(mkdir -p "${ROUTELET_SHOTS_DIR:-docs/images}" && cd "${ROUTELET_SHOTS_DIR:-docs/images}" && pwd)
scale=${ROUTELET_SHOTS_SCALE:-1}
for program in routelet routelet-sim; do
  [ -x "$bin/$program" ] || { echo "$bin/$program is missing: build first" >&2; exit 1; }
done
scripts/install-deps.sh --run xvfb openbox xdotool imagemagick x11-utils fonts-dejavu-core

# A fixed place, so that the paths the windows show are the same on every run.
work="${TMPDIR:-/tmp}/routelet-guide"
exec {lock}>"$work.lock"
flock -n "$lock" || { echo "another screenshot run is using $work" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${ROUTELET_SHOTS_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
log() { echo "screenshots: $*" >&2; }
fail() { log "$*"; exit 1; }

# --------------------------------------------------------------- the display
Xvfb -displayfd 3 -screen 0 "$((1280 * scale))x$((960 * scale))x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb QT_STYLE_OVERRIDE=Fusion QT_SCALE_FACTOR="$scale" QT_AUTO_SCREEN_SCALE_FACTOR=0
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" LC_ALL=C.UTF-8
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1
xsetroot -solid '#3a4a5a' 2>/dev/null || true

# ------------------------------------------------------------- the simulator
server="$work/server"
mkdir -p "$server"
# start_sim NAME PORT OPTIONS...: the simulator listens on PORT when it is free
# (the windows then show the same numbers on every run), else on any free port;
# sets sim_port_NAME and the fd sim_in_NAME for its commands.
start_sim() {
  local name=$1 wanted=$2 try port="" fd
  shift 2
  for try in "$wanted" 0; do
    rm -f "$work/$name.in"
    mkfifo "$work/$name.in"
    "$bin/routelet-sim" --port "$try" "$@" <"$work/$name.in" >"$work/$name.out" 2>&1 &
    local pid=$!
    exec {fd}>"$work/$name.in"
    for _ in $(seq 50); do
      port=$(sed -n 's/^TCP\/IP Mode: listening on .*:\([0-9]*\).*$/\1/p' "$work/$name.out" | head -n1)
      [ -n "$port" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -n "$port" ]; then
      pids+=("$pid")
      eval "sim_in_$name=$fd sim_port_$name=$port"
      return 0
    fi
    exec {fd}>&-
    kill "$pid" 2>/dev/null || true
  done
  fail "routelet-sim $name did not start: $(cat "$work/$name.out")"
}
sim_say() { local fd="sim_in_$1"; echo "$2" >&"${!fd}"; }

start_sim main 1250 --dir "$server"
echo "studio7" >"$work/server-password.txt"
start_sim locked 1251 --password-file "$work/server-password.txt"

# ---------------------------------------------------------------- the panels
write_config() {  # dir, tcp Yes|No, port, output[, IP time-out in polls]
  mkdir -p "$1"
  printf '%s\r\n' \
    "[SETUP]" "TCP/IP Mode=$2" \
    "[SERIAL]" "Server path=$server/" "Refresh Rate=100" "Time Out=10" \
    "[TCP/IP]" "IP Address=127.0.0.1" "TCP/IP Port=$3" "IP Poll Period=1" "IP Time Out=${5:-5}" "IP Password=" \
    "[CONFIG]" "Output=$4" "Hide Inhibits=Yes" "Display List=" "Stay On Top=No" \
    "[SECURITY]" "User Name=operator" "Password=" >"$1/trqntpnl.ini"
  chmod 600 "$1/trqntpnl.ini"
}

# start_panel NAME CONFIG_DIR: the panel's commands go to fd panel_in_NAME, its
# replies come from fd panel_out_NAME, its process id is panel_pid_NAME.
start_panel() {
  local name=$1 dir=$2 in out
  mkfifo "$work/$name.cmd" "$work/$name.reply"
  "$bin/routelet" --config-dir "$dir" --automation <"$work/$name.cmd" >"$work/$name.reply" 2>>"$work/$name.err" &
  eval "panel_pid_$name=$!"
  pids+=($!)
  exec {in}>"$work/$name.cmd"
  exec {out}<"$work/$name.reply"
  eval "panel_in_$name=$in panel_out_$name=$out"
}
say() { local fd="panel_in_$1"; echo "$2" >&"${!fd}"; }

# Asks for the panel's state and prints it as key=value lines, trailing blanks
# cut (names come padded to eight characters). Replies to earlier commands and
# message boxes met meanwhile are logged and skipped.
state_of() {
  local fd="panel_out_$1" line
  say "$1" state
  while IFS= read -r -t 20 -u "${!fd}" line; do
    case "$line" in
      end) return 0 ;;
      message\|*) log "$1 answered $line" ;;
      ok|error\|*) ;;
      *=*) echo "${line%"${line##*[! ]}"}" ;;
    esac
  done
  fail "$1 stopped answering"
}

# wait_for NAME KEY VALUE: until the panel's state shows KEY=VALUE.
wait_for() {
  local i
  local now
  for i in $(seq 100); do
    # The whole answer is read before it is searched, so that none of it is
    # left behind for the next question.
    now=$(state_of "$1")
    grep -qxF "$2=$3" <<<"$now" && return 0
    sleep 0.2
  done
  state_of "$1" >&2
  fail "$1 never showed $2=$3"
}

# The window of the panel NAME with caption TITLE, waiting until it is shown.
window_of() {
  local pid="panel_pid_$1" id i
  for i in $(seq 50); do
    id=$(xdotool search --all --onlyvisible --pid "${!pid}" --name "^$2\$" 2>/dev/null | tail -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  xwininfo -root -tree | grep -i -E "routelet|password|setup" >&2 || true
  for id in $(xdotool search --name "$2" 2>/dev/null); do
    log "  $(xwininfo -id "$id" | grep -E 'Map State|Absolute') pid $(xprop -id "$id" _NET_WM_PID | sed 's/.*= //')"
  done
  fail "no window '$2' of $1 (${!pid})"
}

# x y width height of a window with its frame (title bar and borders).
# xwininfo gives the inside's place on the screen; the window manager names
# the frame's widths.
frame_of() {
  local id=$1 info x y w h extents l=0 r=0 t=0 b=0
  info=$(xwininfo -id "$id")
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  if [ -n "$extents" ]; then IFS=, read -r l r t b <<<"$extents"; fi
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# place NAME TITLE X Y: moves a panel's window so that its frame starts there.
place() {
  local id
  id=$(window_of "$1" "$2")
  xdotool windowmove --sync "$id" "$3" "$4" 2>/dev/null || xdotool windowmove "$id" "$3" "$4"
  sleep 0.3
}

# snap FILE x y w h [scale%]: the rectangle of the screen, as a small PNG.
snap() {
  local file=$1 x=$2 y=$3 w=$4 h=$5 scale=${6:-100}
  [ "$x" -lt 0 ] && { w=$((w + x)); x=0; }
  [ "$y" -lt 0 ] && { h=$((h + y)); y=0; }
  import -silent -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${w}x${h}+${x}+${y}" +repage -resize "${scale}%" -strip \
    -define png:compression-level=9 -define png:exclude-chunks=date,time "PNG8:$images/$file"
  log "$file ${w}x${h} $(stat -c %s "$images/$file") bytes"
}

# shoot NAME TITLE FILE [scale%]: one window of a panel, framed.
shoot() {
  local id
  id=$(window_of "$1" "$2")
  sleep 0.6  # let it paint
  # shellcheck disable=SC2046
  snap "$3" $(frame_of "$id") "${4:-100}"
}

wait_modal() { wait_for "$1" modal "$2"; }
login() {  # NAME PASSWORD: answers the login dialog
  wait_modal "$1" frmKVR3login
  say "$1" "type txtPassword $2"
  say "$1" "click cmdOk"
}

mkdir -p "$images"
main_caption="TRQ KVR-3 Routelet - Connected"

# --- Panel "locked": a server module that asks for a password -----------------
# A long time-out: the server answers no poll until the password is in.
write_config "$work/locked" Yes "$sim_port_locked" 3 60
start_panel locked "$work/locked"
wait_modal locked frmSwitcherPassword
say locked "type txtPassword studio7"
shoot locked "Enter Password" server-password.png
say locked "click CmdOk"
wait_for locked caption "$main_caption"
say locked quit

# --- Panel "pgm": TCP/IP Mode, destination 1 -------------------------------
write_config "$work/pgm" Yes "$sim_port_main" 1
start_panel pgm "$work/pgm"
wait_for pgm caption "$main_caption"
place pgm "$main_caption" 40 $((260 * scale))  # room above it for the taller dialogs
sim_say main "route 0 0"
wait_for pgm input "CAM 1"
sleep 2  # the first poll's set-up shows the routed source as the preset too
say pgm "step up"
say pgm "step up"
wait_for pgm preset "CAM 3"
shoot pgm "$main_caption" main-window.png

# The source finder, opened as Ctrl+F opens it, with a few letters typed.
say pgm "click actFindSource"
wait_modal pgm frmFindSource
say pgm "type txtFilter cam"
shoot pgm "Find Source" finder.png
xdotool windowactivate --sync "$(window_of pgm "Find Source")" 2>/dev/null || true
xdotool key Escape
wait_modal pgm ""

# The menus, opened from the keyboard by their mnemonics.
pgm_window=$(window_of pgm "$main_caption")
read -r mx my mw mh <<<"$(frame_of "$pgm_window")"
xdotool windowactivate --sync "$pgm_window" 2>/dev/null || xdotool windowfocus --sync "$pgm_window"
xdotool key alt+f
sleep 0.8
snap menu-file.png "$mx" "$my" "$mw" "$mh"
xdotool key Escape
sleep 0.3
xdotool key Escape
xdotool windowactivate --sync "$pgm_window" 2>/dev/null || true
xdotool key alt+h
sleep 0.8
snap menu-help.png "$mx" "$my" "$mw" "$mh"
xdotool key Escape
sleep 0.3
xdotool key Escape

# Password change: give the operator a password.
say pgm "click mnuPassword"
wait_modal pgm frmKVR3Password
say pgm "type txtNewUserName operator"
say pgm "type txtNewPassword secret"
say pgm "type txtConfirmPassword secret"
shoot pgm "Password and User Information" password.png
say pgm "click cmdOk"
wait_modal pgm ""

# Setup, after the login.
say pgm "click mnuSetup"
wait_modal pgm frmKVR3login
say pgm "type txtPassword secret"
shoot pgm "User Login" login.png
say pgm "click cmdOk"
wait_modal pgm frmKVR3file
shoot pgm "KVR-3 Routelet Setup" setup-tcp.png
# The backup server of TCP/IP Mode, with an example address.
say pgm "click cmdBackupServer"
wait_modal pgm frmBackupServer
say pgm "type txtBackupIP 192.168.1.2"
shoot pgm "Backup Server for TCP/IP Mode" backup-server.png
say pgm "click cmdCancel"
wait_modal pgm frmKVR3file
say pgm "click cmdCancel"
wait_modal pgm ""

# The display list editor, after the login.
say pgm "click mnuDisplayList"
login pgm secret
wait_modal pgm frmDisplayListView
shoot pgm "Edit Display Lists" display-list.png
say pgm "click cmdCancel"
wait_modal pgm ""

# The information box.
say pgm "click mnuAbout"
wait_modal pgm frmKVR3about
shoot pgm "TRQ KVR-3 Routelet Information" about.png
say pgm "click cmdAboutquit"
wait_modal pgm ""

# Salvo mode: the salvo list, then the key of a protected salvo.
say pgm "click mnuSalvoMode"
wait_for pgm input "Salvo Mode"
wait_for pgm preset "ALL CAM"
shoot pgm "$main_caption" salvo-mode.png
for _ in 1 2 3 4 5 6; do
  grep -qx "preset=VTR PLAY" <<<"$(state_of pgm)" && break
  say pgm "step up"
done
wait_for pgm preset "VTR PLAY"
say pgm "click cmdTake"
wait_for pgm preset "Key 002"
# The panel shows the key one above the salvo's key value: VTR PLAY (key 3) needs Key 004.
say pgm "step up"
say pgm "step up"
wait_for pgm preset "Key 004"
shoot pgm "$main_caption" salvo-key.png
say pgm "click cmdTake"
wait_for pgm input "VTR 1"  # the salvo routed VTR 1 to PGM

# The help window, which opens beside the panel: both in one picture. It is
# closed with Escape once it has the focus, and the next step waits until it
# has gone.
say pgm "click mnuContents"
help_id=$(window_of pgm "Routelet Help")
sleep 0.6
read -r ax ay aw ah <<<"$(frame_of "$(window_of pgm "$main_caption")")"
read -r hx hy hw hh <<<"$(frame_of "$help_id")"
x0=$((ax < hx ? ax : hx)); y0=$((ay < hy ? ay : hy))
x1=$((ax + aw > hx + hw ? ax + aw : hx + hw)); y1=$((ay + ah > hy + hh ? ay + ah : hy + hh))
snap help-window.png "$((x0 - 8))" "$((y0 - 8))" "$((x1 - x0 + 16))" "$((y1 - y0 + 16))" 50
xdotool windowactivate --sync "$help_id" key --clearmodifiers Escape 2>/dev/null || true
for _ in $(seq 50); do
  xdotool search --all --onlyvisible --pid "$panel_pid_pgm" --name "^Routelet Help\$" >/dev/null 2>&1 || break
  sleep 0.2
done

# A Take the server drops: the take label turns to "Take NOT confirmed". A
# Take it carries out afterwards clears the label again after five seconds,
# so the later pictures show the panel at rest.
sim_say main "ignore takes on"
say pgm "step up"
say pgm "click cmdTake"
wait_for pgm take "Take NOT confirmed"
shoot pgm "$main_caption" take-not-confirmed.png
sim_say main "ignore takes off"
say pgm "click cmdTake"
wait_for pgm take "Take confirmed"
wait_for pgm take ""

# --- Panel "pvw": File Mode, destination 2 ---------------------------------
write_config "$work/pvw" No "$sim_port_main" 2
start_panel pvw "$work/pvw"
wait_for pvw status1 "Serial Link (OK)"
read -r ax ay aw ah <<<"$(frame_of "$(window_of pgm "$main_caption")")"
place pvw "$main_caption" "$((ax + aw + 16))" $((260 * scale))
shoot pvw "$main_caption" main-file.png

# Both panels on one desktop, one above the other (a picture narrow enough for
# the help window); then back beside it, clear of the dialogs that follow.
read -r ax ay aw ah <<<"$(frame_of "$(window_of pgm "$main_caption")")"
place pvw "$main_caption" "$ax" "$((ay + ah + 16))"
read -r bx by bw bh <<<"$(frame_of "$(window_of pvw "$main_caption")")"
x0=$((ax < bx ? ax : bx)); y0=$((ay < by ? ay : by))
x1=$((ax + aw > bx + bw ? ax + aw : bx + bw)); y1=$((ay + ah > by + bh ? ay + ah : by + bh))
snap two-panels.png "$((x0 - 8))" "$((y0 - 8))" "$((x1 - x0 + 16))" "$((y1 - y0 + 16))"
place pvw "$main_caption" "$((ax + aw + 16))" $((260 * scale))

# The setup dialog in File Mode with its server directory verified. This comes
# last: Verify reads the server's names into the running panel.
say pgm "click mnuSetup"
login pgm secret
wait_modal pgm frmKVR3file
say pgm "click optFile"
say pgm "click cmdVerifyServer"
shoot pgm "KVR-3 Routelet Setup" setup-file.png
say pgm "click cmdCancel"
wait_modal pgm ""

# The server's switcher link goes down: the File-Mode panel keeps its last
# source, dimmed. This comes after the pictures of the TCP/IP panel, which
# loses its tables meanwhile.
sim_say main "link down"
wait_for pvw status1 "Serial Link (NC)"
sleep 0.5
shoot pvw "TRQ KVR-3 Routelet - Not Connected" source-dimmed.png
sim_say main "link up"
wait_for pvw status1 "Serial Link (OK)"

say pvw quit
sleep 1
say pgm quit
sleep 1
log "done: $(ls "$images" | tr '\n' ' ')"
