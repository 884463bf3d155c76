#!/usr/bin/env bash
# Fast-forward on the real player under Xvfb, started as `tenbrook --report-fps game.bin`: with
# Tab held for 2 s the game goes on and the frame rate reports stay at most 8 times the
# console's 59.92 (479.4); after its release they stay at most the console's rate. The frames run
# in batches of 8, one batch per frame of the console's time, so a one-second report holds one
# batch more or less than its share: up to 487.4 is still 8 times the console's pace. How fast
# the frames come below those bounds is this machine's speed and its load, so the figures are
# printed, not judged; the rates themselves are the session's rule, tested on a simulated clock.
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
for fps in $held; do between "$fps" 0.1 487.4 || fail "fps=$fps while Tab was held, not above 0 and at most 8 times 59.92"; done
echo "ok   the game goes on at most 8 times the console's rate while Tab is held"

new_reports 2 1 >/dev/null # the second the key went up in
after=$(new_reports 5 2 | head -n 2)
echo "Tab let go: fps $(echo $after)"
[ "$(echo "$after" | wc -w)" = 2 ] || fail "no reports after Tab was let go"
# The pacer never runs ahead of the console's time line and catches up at most 3 frames after a
# stall: about 60 at most, whatever the load.
for fps in $after; do between "$fps" 0.1 70 || fail "fps=$fps after Tab was let go, not above 0 and at most the console's rate"; done
echo "ok   at most the console's rate again after Tab is let go"
echo "fast-forward test passed"
