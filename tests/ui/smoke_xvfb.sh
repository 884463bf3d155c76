#!/usr/bin/env bash
# Smoke test of the real player: under Xvfb, with no window manager or with --twm under twm
# (frames and title bars: the client area is smaller than the window), load a cartridge through
# File > Load, check the display window's picture from a screenshot, then leave with File > Exit
# during the run and expect a clean exit.
#   smoke_xvfb.sh [--twm] PLAYER PLAYFIELD_BIN [SCREENSHOT]
# Exit status 77 (skipped) only when Xvfb, or twm for --twm, is not installed.
set -u
use_twm=0
[ "${1:-}" = --twm ] && { use_twm=1; shift; }
player=$(realpath "$1")
cartridge=$2
shot=${3:-}

command -v Xvfb >/dev/null 2>&1 || { echo "skipped: Xvfb is not installed"; exit 77; }
[ "$use_twm" = 0 ] || command -v twm >/dev/null 2>&1 || { echo "skipped: twm is not installed"; exit 77; }
for tool in xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
player_pid=
twm_pid=
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null && wait "$player_pid" 2>/dev/null
  [ -n "$twm_pid" ] && kill "$twm_pid" 2>/dev/null && wait "$twm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

. "$(dirname "$0")/../../scripts/xvfb.sh"
start_xvfb 1024x768 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
if [ "$use_twm" = 1 ]; then
  # Windows go where the program puts them (twm would wait for a click to place each), and
  # every font is "fixed", the one font a bare Xvfb has.
  printf '%s\n' 'UsePPosition "on"' RandomPlacement NoGrabServer 'TitleFont "fixed"' 'ResizeFont "fixed"' \
    'MenuFont "fixed"' 'IconFont "fixed"' 'IconManagerFont "fixed"' >"$work/twmrc"
  LC_ALL=C twm -f "$work/twmrc" >"$work/twm.log" 2>&1 &
  twm_pid=$!
  sleep 0.5
  kill -0 "$twm_pid" 2>/dev/null || fail "twm did not start: $(cat "$work/twm.log")"
fi


cp "$cartridge" "$work/"
name=$(basename "$cartridge")
# Its own settings and runtime folders: remembered windows or games of the user do not reach the test.
mkdir -m 700 "$work/runtime"
(cd "$work" && exec env QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
  SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$player") >"$work/player.log" 2>&1 &
player_pid=$!

# Keys go to the focused window; twm moves the focus with the pointer, so the pointer goes there too.
focus() {
  xdotool mousemove --window "$1" 5 5 2>/dev/null
  xdotool windowfocus --sync "$1"
}
main=$(window_named "Tenbrook:  Atari 2600 VCS Game Player") || { cat "$work/player.log"; fail "no main window"; }
# The menu and the dialog may react late under load: try File > Load and the file name a few times.
game=
for _ in 1 2 3 4 5; do
  if ! dialog=$(window_named "Open" 1); then
    focus "$main"
    xdotool key --clearmodifiers alt+f
    sleep 0.5
    xdotool key l
    dialog=$(window_named "Open" 5) || { xdotool key Escape Escape; continue; }
  fi
  focus "$dialog"
  sleep 0.3
  xdotool key --clearmodifiers ctrl+a # whatever an earlier try typed is replaced
  xdotool type --delay 20 "$name"
  xdotool key Return
  game=$(window_named "$name" 10) && break
done
[ -n "$game" ] || { cat "$work/player.log"; fail "no display window captioned $name"; }
# The game's window has the keyboard focus without a click (under twm the focus follows the
# pointer, which the window manager decides).
if [ "$use_twm" = 0 ]; then
  for _ in $(seq 50); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$game" ] && break; sleep 0.1; done
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$game" ] || fail "the display window does not have the keyboard focus"
  echo "ok   the display window has the keyboard focus"
fi
png=${shot:-$work/shot.png}

# The display window's client area on the screen: X, Y, WIDTH, HEIGHT. Under twm, xdotool
# getwindowgeometry counts the title bar twice in the position; xwininfo's absolute corner is right.
client_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print "X=" x " Y=" y " WIDTH=" w " HEIGHT=" h }'
}
colour_at() { # x y inside the client area -> #RRGGBB
  convert "$png" -crop "1x1+$((X + $1))+$((Y + $2))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1
}
check_at() { # x y expected what: a client pixel
  local got
  got=$(colour_at "$1" "$2")
  if [ "$got" = "$3" ]; then echo "ok   ($1,$2) $3 $4"; else echo "FAIL ($1,$2) $got, expected $3 $4"; status=1; fi
}
# The 320 x 300 surface fills the client area: surface pixel (x, y) shows at the client pixel
# of its centre, scaled by WIDTH / 320 and HEIGHT / 300.
check() { # surface_x surface_y expected what
  check_at $(((2 * $1 + 1) * WIDTH / 640)) $(((2 * $2 + 1) * HEIGHT / 600)) "$3" "$4 (surface $1,$2)"
}
# The playfield cartridge's bands; TIA pixel p is surface column 2 p. Colour value v shows
# built-in palette colour v >> 1. Its picture ends with band 11 on surface rows 217-231; the rows
# below are blanked, palette index 0, down to the last row, 299, which no frame writes.
check_picture() {
  status=0
  check 160 48 "#6058EC" "band 0 background \$84 (hue 8, lum 2)"
  check 319 48 "#6058EC" "band 0 background, the last column"
  check 160 128 "#FC6060" "band 5 playfield \$36 (hue 3, lum 3)"
  check 60 176 "#B838B8" "band 8 background \$44 (hue 4, lum 2), TIA pixel 30"
  check 240 176 "#FCF874" "band 8 background \$1C (hue 1, lum 6), TIA pixel 120"
  check 160 224 "#FCFCFC" "band 11 background \$0E (hue 0, lum 7)"
  check 160 231 "#FCFCFC" "band 11's last line, the picture's last"
  check 160 232 "#1C1C1C" "the first blanked line below the picture, index 0"
  check_at $((WIDTH / 2)) $((HEIGHT - 1)) "#1C1C1C" "the client area's bottom row: surface row 299, index 0"
}
# The picture on the screen. The first frames may take a while to show on a loaded machine: look
# again for up to 20 s.
expect_picture() {
  for attempt in $(seq 20); do
    sleep 1
    eval "$(client_geometry "$game")"
    import -window root "$png" || fail "screenshot failed"
    check_picture >"$work/check.txt"
    [ "$status" = 0 ] && break
  done
  echo "display window client area ${WIDTH}x$HEIGHT at ($X,$Y)"
  cat "$work/check.txt"
  [ "$status" = 0 ] || { cat "$work/player.log"; exit 1; }
}
expect_picture
# Without a window manager the window has no frame: the 480 x 450 outer size is the client area.
[ "$use_twm" = 1 ] || [ "${WIDTH}x$HEIGHT" = 480x450 ] || fail "display window is ${WIDTH}x$HEIGHT, not 480x450"

# Resized while paused, with no frame run since, the window shows the picture at its new size.
xdotool key F6
sleep 0.5
xdotool windowsize "$game" 560 525
expect_picture
[ "${WIDTH}x$HEIGHT" = 560x525 ] || fail "the paused display window is ${WIDTH}x$HEIGHT, not 560x525"
xdotool key F6

# File > Exit during the run: the run ends and the player exits with status 0.
for _ in 1 2 3; do
  focus "$main"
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
