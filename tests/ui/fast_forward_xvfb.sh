#!/usr/bin/env bash
# Fast-forward on the real player under Xvfb, started as `tenbrook --report-fps game.bin`: with
# Tab held for 2 s the frame rate reports lie between 200 and 480 frames a second (up to 8 times
# the console's 59.92, 479.4), and after its release they come back to about 60. The frames run
# in batches of 8, one batch per frame of the console's time, so a one-second report holds one
# batch more or less than its share: up to 487.4 is still 8 times the console's pace.
#   fast_forward_xvfb.sh PLAYER GAME_BIN
# Exit status 77 (skipped) only when Xvfb is not installed.
set -u
player=$(realpath "$1")
cartridge=$(realpath "$2")

command -v Xvfb >/dev/null 2>&1 || { echo "skipped: Xvfb is not installed"; exit 77; }
command -v xdotool >/dev/null 2>&1 || { echo "FAIL: xdotool is not installed"; exit 1; }

work=$(mktemp -d)
xvfb_pid=
player_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && DISPLAY=${DISPLAY:-} xdotool keyup Tab 2>/dev/null
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null && wait "$player_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- player's output"; cat "$work/player.log"; exit 1; }

. "$(dirname "$0")/../../scripts/xvfb.sh"
start_xvfb 1024x768 "$work/xvfb.log" || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }

home=$work/home
mkdir -p "$home" "$work/games"
cp "$cartridge" "$work/games/game.bin"
: >"$work/player.log"
mkdir -m 700 "$work/runtime"
(cd "$work/games" && exec env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
  "$player" --report-fps game.bin) >"$work/player.log" 2>&1 &
player_pid=$!

reports() { grep -o '^fps=[0-9.]*' "$work/player.log" | cut -d= -f2; }
# Waits up to $1 s for $2 more reports than there are now; prints the new ones.
new_reports() {
  local before count
  before=$(reports | wc -l)
  for _ in $(seq $(($1 * 10))); do
    count=$(reports | wc -l)
    [ $((count - before)) -ge "$2" ] && break
    sleep 0.1
  done
  reports | tail -n +$((before + 1))
}
between() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }

game=
for _ in $(seq 300); do
  game=$(xdotool search --onlyvisible --name '^game\.bin$' 2>/dev/null | head -n 1)
  [ -n "$game" ] && break
  sleep 0.1
done
[ -n "$game" ] || fail "no display window captioned game.bin"
[ -n "$(new_reports 10 2)" ] || fail "no fps reports"
xdotool windowactivate --sync "$game" 2>/dev/null || xdotool windowfocus --sync "$game"

xdotool keydown Tab
new_reports 2 1 >/dev/null # the second the key went down in
held=$(new_reports 5 2 | head -n 2)
xdotool keyup Tab
echo "Tab held: fps $(echo $held)"
[ "$(echo "$held" | wc -w)" = 2 ] || fail "no reports while Tab was held"
for fps in $held; do between "$fps" 200 487.4 || fail "fps=$fps while Tab was held, not 200 to 480"; done
echo "ok   200 to 480 frames a second while Tab is held"

new_reports 2 1 >/dev/null # the second the key went up in
after=$(new_reports 5 2 | head -n 2)
echo "Tab let go: fps $(echo $after)"
for fps in $after; do between "$fps" 50 70 || fail "fps=$fps after Tab was let go, not about 60"; done
echo "ok   the console's rate again after Tab is let go"
echo "fast-forward test passed"
