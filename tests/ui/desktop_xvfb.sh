#!/usr/bin/env bash
# The desktop conveniences on the real player under Xvfb, started as `tenbrook --report-fps
# game.bin` with an empty home folder: the settings file names the game among the recent ones
# within 20 s, F12 writes a PNG under ~/Pictures/Tenbrook/, and Pause makes the frame
# rate reports fall to 0 until a second Pause brings them back above 0 (at most about 60: how
# close they come is this machine's speed and load, printed, not judged); then File > Load of a
# 1,000-byte file shows "Unsupported ROM size!" and the game goes on under its caption.
#   desktop_xvfb.sh PLAYER GAME_BIN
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
head -c 1000 /dev/zero >"$work/games/bad.bin"
: >"$work/player.log"
mkdir -m 700 "$work/runtime"
(cd "$work/games" && exec env -u XDG_PICTURES_DIR HOME="$home" XDG_CONFIG_HOME="$home/.config" \
  XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$player" --report-fps game.bin) \
  >"$work/player.log" 2>&1 &
player_pid=$!

# Reports seen so far, one number a line.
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

game=
for _ in $(seq 300); do
  game=$(xdotool search --onlyvisible --name '^game\.bin$' 2>/dev/null | head -n 1)
  [ -n "$game" ] && break
  sleep 0.1
done
[ -n "$game" ] || fail "no display window captioned game.bin"

settings=$home/.config/Tenbrook/Tenbrook.conf
for _ in $(seq 200); do grep -q 'game\.bin' "$settings" 2>/dev/null && break; sleep 0.1; done
grep -q "$work/games/game.bin" "$settings" 2>/dev/null || fail "the settings file does not name game.bin: $(cat "$settings" 2>&1)"
echo "ok   the settings file names game.bin among the recent games"

[ -n "$(new_reports 10 2)" ] || fail "no fps reports"

xdotool windowactivate --sync "$game" 2>/dev/null || xdotool windowfocus --sync "$game"
xdotool key F12
for _ in $(seq 200); do ls "$home/Pictures/Tenbrook/"game-*.png >/dev/null 2>&1 && break; sleep 0.1; done
shot=$(ls "$home/Pictures/Tenbrook/"game-*.png 2>/dev/null | head -n 1)
[ -n "$shot" ] || fail "F12 wrote no PNG under \$HOME/Pictures/Tenbrook/"
case $(identify -format '%wx%h' "$shot" 2>&1) in 320x300) ;; *) fail "the screenshot is not 320 x 300" ;; esac
echo "ok   F12 wrote $(basename "$shot")"

xdotool key Pause
new_reports 1 1 >/dev/null # the second that held the key press
paused=$(new_reports 5 2)
echo "     reports while paused: $(echo $paused)"
for r in $paused; do [ "$r" = "0.0" ] || fail "a report while paused is $r, not 0"; done
[ -n "$paused" ] || fail "no reports while paused"
echo "ok   paused: the reports fall to 0"

xdotool key Pause
new_reports 1 1 >/dev/null
resumed=$(new_reports 5 2)
echo "     reports after the second Pause: $(echo $resumed)"
[ -n "$resumed" ] || fail "no reports after the second Pause"
for r in $resumed; do
  awk -v r="$r" 'BEGIN { exit !(r > 0 && r <= 70) }' || fail "a report after the second Pause is $r, not above 0 and at most about 60"
done
echo "ok   resumed: the reports are above 0 again, at most about 60"

# File > Load of a file the loader refuses, during the game.
main=$(window_named "Tenbrook:  Atari 2600 VCS Game Player" 10) || fail "no main window"
message=
for _ in 1 2 3 4 5; do
  if ! dialog=$(window_named "Open" 1); then
    xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
    xdotool key --clearmodifiers alt+f
    sleep 0.5
    xdotool key l
    dialog=$(window_named "Open" 5) || { xdotool key Escape Escape; continue; }
  fi
  xdotool windowfocus --sync "$dialog"
  sleep 0.3
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 bad.bin
  xdotool key Return
  for _ in $(seq 50); do
    message=$(xdotool search --onlyvisible --name '^Tenbrook$' 2>/dev/null | head -n 1)
    [ -n "$message" ] && break
    sleep 0.1
  done
  [ -n "$message" ] && break
done
[ -n "$message" ] || fail "no message box after File > Load of bad.bin"
xdotool windowfocus --sync "$message" 2>/dev/null
xdotool key Return
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Tenbrook$' >/dev/null 2>&1 || break; sleep 0.1; done
window_named "game\.bin" 5 >/dev/null || fail "the game's window is no longer captioned game.bin"
xdotool search --name 'bad\.bin' >/dev/null 2>&1 && fail "a window is captioned bad.bin"
new_reports 2 1 >/dev/null # the second that held the message
goes_on=$(new_reports 5 2)
echo "     reports after the refused file: $(echo $goes_on)"
for r in $goes_on; do
  awk -v r="$r" 'BEGIN { exit !(r > 0 && r <= 70) }' || fail "a report after the refused file is $r, not above 0 and at most about 60"
done
[ -n "$goes_on" ] || fail "no reports after the refused file"
echo "ok   a refused file during the game: the message, then the game goes on as game.bin"
echo "desktop test passed"
