#!/usr/bin/env bash
# Smoke test of the real player: under Xvfb (no window manager) load a cartridge through
# File > Load, check the display window's picture from a screenshot, then leave with File > Exit
# during the run and expect a clean exit.
#   smoke_xvfb.sh PLAYER PLAYFIELD_BIN [SCREENSHOT]
# Exit status 77 (skipped) only when Xvfb is not installed.
set -u
player=$(realpath "$1")
cartridge=$2
shot=${3:-}

command -v Xvfb >/dev/null 2>&1 || { echo "skipped: Xvfb is not installed"; exit 77; }
for tool in xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
player_pid=
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null && wait "$player_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Xvfb on the first display number that is free (another server may take one meanwhile: try on).
for n in $(seq 90 160); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=:$n
  for _ in $(seq 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break 2
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
done
[ -n "$xvfb_pid" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# Wait until a window with exactly this name is mapped; prints its id. A loaded machine
# (the sanitizer suite alongside) may be slow: wait up to ${2:-30} seconds.
window_named() {
  local id
  for _ in $(seq $((${2:-30} * 10))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

cp "$cartridge" "$work/"
name=$(basename "$cartridge")
# Its own settings folder: remembered windows or games of the user do not reach the test.
(cd "$work" && exec env QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$player") >"$work/player.log" 2>&1 &
player_pid=$!

main=$(window_named "Tenbrook:  Atari 2600 VCS Game Player") || { cat "$work/player.log"; fail "no main window"; }
# The menu may open late under load: try File > Load a few times.
dialog=
for _ in 1 2 3 4 5; do
  xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers alt+f
  sleep 0.5
  xdotool key l
  dialog=$(window_named "Open" 5) && break
  xdotool key Escape Escape
done
[ -n "$dialog" ] || fail "File > Load opened no dialog"
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool type --delay 20 "$name"
xdotool key Return
game=$(window_named "$name") || fail "no display window captioned $name"
png=${shot:-$work/shot.png}

# The display window's client area on the screen (no frame without a window manager).
eval "$(xdotool getwindowgeometry --shell "$game")"
[ "$WIDTH" = 480 ] && [ "$HEIGHT" = 450 ] || fail "display window is ${WIDTH}x$HEIGHT, not 480x450"
colour_at() { # x y inside the window -> #RRGGBB
  convert "$png" -crop "1x1+$((X + $1))+$((Y + $2))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1
}
# The playfield cartridge's bands, its surface stretched 1.5 times: surface row r is window row
# 1.5 r, TIA pixel p window column 3 p. Colour value v shows built-in palette colour v >> 1.
check() { # x y expected what
  local got
  got=$(colour_at "$1" "$2")
  if [ "$got" = "$3" ]; then echo "ok   ($1,$2) $3 $4"; else echo "FAIL ($1,$2) $got, expected $3 $4"; status=1; fi
}
check_picture() {
  status=0
  check 240 72 "#6058EC" "band 0 background \$84 (hue 8, lum 2)"
  check 240 192 "#FC6060" "band 5 playfield \$36 (hue 3, lum 3)"
  check 90 264 "#B838B8" "band 8 background \$44 (hue 4, lum 2), TIA pixel 30"
  check 360 264 "#FCF874" "band 8 background \$1C (hue 1, lum 6), TIA pixel 120"
  check 240 336 "#FCFCFC" "band 11 background \$0E (hue 0, lum 7)"
}
# The first frames may take a while to show on a loaded machine: look again for up to 20 s.
for attempt in $(seq 20); do
  sleep 1
  import -window root "$png" || fail "screenshot failed"
  check_picture >"$work/check.txt"
  [ "$status" = 0 ] && break
done
cat "$work/check.txt"
[ "$status" = 0 ] || { cat "$work/player.log"; exit 1; }

# File > Exit during the run: the run ends and the player exits with status 0.
for _ in 1 2 3; do
  xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers alt+f
  sleep 0.5
  xdotool key x
  for _ in $(seq 100); do kill -0 "$player_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$player_pid" 2>/dev/null || break
  xdotool key Escape
done
kill -0 "$player_pid" 2>/dev/null && fail "the player is still running after File > Exit"
wait "$player_pid"
rc=$?
player_pid=
[ "$rc" = 0 ] || { cat "$work/player.log"; fail "the player exited with status $rc"; }
echo "smoke test passed"
