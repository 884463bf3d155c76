#!/usr/bin/env bash
# One toggle per press on a busy machine: the real player under Xvfb (and twm with --twm) runs
# `tenbrook --record` on game.bin while every core is busy; F3, F4 and F5 are each held 8 times
# for 1 s (xdotool keydown, keyup), long enough for the X server's auto-repeat to repeat each
# about 15 times. The recording must show each switch's bit of SWCHB changing exactly 8 times,
# never twice within a hold.
#   toggle_keys_xvfb.sh [--twm] PLAYER GAME_BIN
# Exit status 77 (skipped) only when Xvfb, or twm for --twm, is not installed.
set -u
use_twm=0
[ "${1:-}" = --twm ] && { use_twm=1; shift; }
player=$(realpath "$1")
cartridge=$(realpath "$2")
holds=8

command -v Xvfb >/dev/null 2>&1 || { echo "skipped: Xvfb is not installed"; exit 77; }
[ "$use_twm" = 0 ] || command -v twm >/dev/null 2>&1 || { echo "skipped: twm is not installed"; exit 77; }
command -v xdotool >/dev/null 2>&1 || { echo "FAIL: xdotool is not installed"; exit 1; }

work=$(mktemp -d)
xvfb_pid=
twm_pid=
player_pid=
busy_pids=()
cleanup() {
  local pid
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${busy_pids[@]}"; do wait "$pid" 2>/dev/null; done
  [ -n "$xvfb_pid" ] && for key in F3 F4 F5; do xdotool keyup "$key" 2>/dev/null; done
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null && wait "$player_pid" 2>/dev/null
  [ -n "$twm_pid" ] && kill "$twm_pid" 2>/dev/null && wait "$twm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- player's output"; cat "$work/player.log"; exit 1; }

. "$(dirname "$0")/../../scripts/xvfb.sh"
start_xvfb 1024x768 "$work/xvfb.log" || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }
if [ "$use_twm" = 1 ]; then
  # Windows go where the program puts them, and every font is "fixed", the one a bare Xvfb has.
  printf '%s\n' 'UsePPosition "on"' RandomPlacement NoGrabServer 'TitleFont "fixed"' 'ResizeFont "fixed"' \
    'MenuFont "fixed"' 'IconFont "fixed"' 'IconManagerFont "fixed"' >"$work/twmrc"
  LC_ALL=C twm -f "$work/twmrc" >"$work/twm.log" 2>&1 &
  twm_pid=$!
  sleep 0.5
  kill -0 "$twm_pid" 2>/dev/null || { echo "FAIL: twm did not start: $(cat "$work/twm.log")"; exit 1; }
fi

home=$work/home
mkdir -p "$home" "$work/games"
cp "$cartridge" "$work/games/game.bin"
: >"$work/player.log"
mkdir -m 700 "$work/runtime"
(cd "$work/games" && exec env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
  "$player" --record "$work/inputs.txt" game.bin) >"$work/player.log" 2>&1 &
player_pid=$!

game=$(window_named 'game\.bin' 60) || fail "no display window captioned game.bin"
# Keys go to the focused window; twm moves the focus with the pointer.
xdotool mousemove --window "$game" 200 300 2>/dev/null
xdotool windowactivate --sync "$game" 2>/dev/null || xdotool windowfocus --sync "$game"

# Every core busy, each loop ending by itself after two minutes whatever happens to this script.
for _ in $(seq "$(nproc)"); do
  timeout 120 sh -c 'while :; do :; done' &
  busy_pids+=($!)
done

for key in F3 F4 F5; do
  for _ in $(seq "$holds"); do
    xdotool keydown "$key"
    sleep 1
    xdotool keyup "$key"
    sleep 0.3
  done
done
for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null; done
for pid in "${busy_pids[@]}"; do wait "$pid" 2>/dev/null; done
busy_pids=()

# Escape ends the run, which writes the recording.
xdotool key Escape
for _ in $(seq 100); do [ -s "$work/inputs.txt" ] && break; sleep 0.1; done
[ -s "$work/inputs.txt" ] || fail "no recording was written"
grep -q '^end ' "$work/inputs.txt" || fail "the recording has no end line"

# Per switch bit: how often it changed, and the fewest frames between two of its changes (a
# repeat taken as a press changes it again 2 or 3 frames later; holds are about 78 frames apart).
names=(F3 F4 F5)
bits=(8 64 128)
count=(0 0 0)
at=(0 0 0)
gap=(-1 -1 -1)
last=
while read -r frame _ swchb _; do
  [[ $frame =~ ^[0-9]+$ ]] || continue
  value=$((16#$swchb))
  if [ -n "$last" ]; then
    for i in 0 1 2; do
      if (( (value ^ last) & bits[i] )); then
        distance=$((frame - at[i]))
        if (( count[i] > 0 && (gap[i] < 0 || distance < gap[i]) )); then gap[i]=$distance; fi
        count[i]=$((count[i] + 1))
        at[i]=$frame
      fi
    done
  fi
  last=$value
done <"$work/inputs.txt"
failed=0
for i in 0 1 2; do
  echo "${names[i]}: ${count[i]} toggles in $holds holds, fewest frames between two: ${gap[i]}"
  if (( count[i] != holds || (gap[i] >= 0 && gap[i] < 30) )); then failed=1; fi
done
[ "$failed" = 0 ] || fail "not exactly one toggle per hold"
echo "toggle keys test passed"
