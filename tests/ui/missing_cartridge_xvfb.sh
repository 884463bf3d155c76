#!/usr/bin/env bash
# A cartridge named on the command line that cannot be loaded always says so: 20 starts of the
# real player under Xvfb and twm with a missing file while every core is busy, each showing its
# "File not found!" box over the main window, which a press of Return closes.
#   missing_cartridge_xvfb.sh PLAYER
# Exit status 77 (skipped) only when Xvfb or twm is not installed.
set -u
player=$(realpath "$1")
starts=20

command -v Xvfb >/dev/null 2>&1 || { echo "skipped: Xvfb is not installed"; exit 77; }
command -v twm >/dev/null 2>&1 || { echo "skipped: twm is not installed"; exit 77; }
command -v xdotool >/dev/null 2>&1 || { echo "FAIL: xdotool is not installed"; exit 1; }

work=$(mktemp -d)
xvfb_pid=
twm_pid=
player_pid=
busy_pids=()
stop_player() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null && wait "$player_pid" 2>/dev/null
  player_pid=
}
cleanup() {
  local pid
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${busy_pids[@]}"; do wait "$pid" 2>/dev/null; done
  stop_player
  [ -n "$twm_pid" ] && kill "$twm_pid" 2>/dev/null && wait "$twm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- player's output"; cat "$work/player.log"; exit 1; }

. "$(dirname "$0")/../../scripts/xvfb.sh"
start_xvfb 1024x768 "$work/xvfb.log" || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }
# Windows go where the program puts them, and every font is "fixed", the one a bare Xvfb has.
printf '%s\n' 'UsePPosition "on"' RandomPlacement NoGrabServer 'TitleFont "fixed"' 'ResizeFont "fixed"' \
  'MenuFont "fixed"' 'IconFont "fixed"' 'IconManagerFont "fixed"' >"$work/twmrc"
LC_ALL=C twm -f "$work/twmrc" >"$work/twm.log" 2>&1 &
twm_pid=$!
sleep 0.5
kill -0 "$twm_pid" 2>/dev/null || { echo "FAIL: twm did not start: $(cat "$work/twm.log")"; exit 1; }

home=$work/home
mkdir -p "$home" "$work/games"
mkdir -m 700 "$work/runtime"

# Every core busy, each loop ending by itself after three minutes whatever happens to this script.
for _ in $(seq "$(nproc)"); do
  timeout 180 sh -c 'while :; do :; done' &
  busy_pids+=($!)
done

shown=0
for start in $(seq "$starts"); do
  : >"$work/player.log"
  (cd "$work/games" && exec env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
    "$player" missing.bin) >"$work/player.log" 2>&1 &
  player_pid=$!
  main=$(window_named 'Tenbrook:  Atari 2600 VCS Game Player' 30) || fail "start $start: no main window"
  if box=$(window_named 'Tenbrook' 10); then
    # The box is the window with the keyboard: twm gives it to the window under the pointer.
    xdotool mousemove --window "$box" 10 10 2>/dev/null
    xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key Return
    for _ in $(seq 50); do xdotool search --onlyvisible --name '^Tenbrook$' >/dev/null 2>&1 || break; sleep 0.1; done
    shown=$((shown + 1))
  else
    echo "start $start: no message box"
  fi
  stop_player
done
echo "$shown of $starts starts showed the message box"
[ "$shown" = "$starts" ] || fail "a start with a missing cartridge showed no message"
echo "missing cartridge test passed"
