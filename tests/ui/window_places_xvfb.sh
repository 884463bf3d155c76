#!/usr/bin/env bash
# The game's window under real window managers, on a 1280 x 1024 Xvfb screen:
# - under twm, the first start's window is 480 x 450 outside, a resize asked for just after the
#   window appears is honoured, and ten restarts (sharing one settings file) bring the game's
#   window back at the same client position and size, the main window at the same position;
#   a few restarts do the same with no window manager and under openbox;
# - under twm, with no window manager and (when installed) under openbox, F11 fills the screen,
#   F11 again gives back the place from before, and leaving the game in full screen does not make
#   the full screen the remembered place.
#   window_places_xvfb.sh PLAYER GAME_BIN
# Exit status 77 (skipped) only when Xvfb or twm is not installed; without openbox its check is
# left out.
set -u
player=$(realpath "$1")
cartridge=$(realpath "$2")
screen_width=1280
screen_height=1024
tolerance=1 # pixels

command -v Xvfb >/dev/null 2>&1 || { echo "skipped: Xvfb is not installed"; exit 77; }
command -v twm >/dev/null 2>&1 || { echo "skipped: twm is not installed"; exit 77; }
for tool in xdotool xwininfo; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
player_pid=
wm_pid=
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null && wait "$player_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$work/player.log" ] && cat "$work/player.log"
  exit 1
}

. "$(dirname "$0")/../../scripts/xvfb.sh"
start_xvfb "${screen_width}x$screen_height" "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

stop_wm() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  wm_pid=
}
start_wm() { # twm | openbox | none
  stop_wm
  case "$1" in
    twm)
      # Windows go where the program puts them (twm would wait for a click to place each), and
      # every font is "fixed", the one font a bare Xvfb has.
      printf '%s\n' 'UsePPosition "on"' RandomPlacement NoGrabServer 'TitleFont "fixed"' 'ResizeFont "fixed"' \
        'MenuFont "fixed"' 'IconFont "fixed"' 'IconManagerFont "fixed"' >"$work/twmrc"
      LC_ALL=C twm -f "$work/twmrc" >"$work/wm.log" 2>&1 &
      ;;
    openbox)
      openbox --sm-disable >"$work/wm.log" 2>&1 &
      ;;
    none) return 0 ;;
  esac
  wm_pid=$!
  sleep 1
  kill -0 "$wm_pid" 2>/dev/null || fail "$1 did not start: $(cat "$work/wm.log")"
}

# A window's client area on the screen: "X Y WIDTH HEIGHT" (xwininfo's absolute corner: xdotool
# counts a title bar twice).
client_place() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}
# The game window's place once it has stopped changing (the window manager frames and places it
# some time after it appears): the same for half a second, waiting up to 10 s.
settled_place() {
  local id last= now
  for _ in $(seq 20); do
    id=$(window_named "$game_name" 5) || return 1
    now=$(client_place "$id")
    [ -n "$last" ] && [ "$now" = "$last" ] && { echo "$now"; return 0; }
    last=$now
    sleep 0.5
  done
  echo "$now"
}
# Waits until the game window's place is within the tolerance of the wanted "X Y WIDTH HEIGHT"
# (up to 10 s); prints the last place seen; fails the wait otherwise.
place_becomes() {
  local id now
  for _ in $(seq 50); do
    id=$(window_named "$game_name" 5) && now=$(client_place "$id") && close_to "$now" "$1" && { echo "$now"; return 0; }
    sleep 0.2
  done
  echo "${now:-no window}"
  return 1
}
close_to() { # "X Y W H" "X Y W H"
  local a=($1) b=($2) i d
  [ ${#a[@]} = 4 ] && [ ${#b[@]} = 4 ] || return 1
  for i in 0 1 2 3; do
    d=$((a[i] - b[i]))
    [ "${d#-}" -le "$tolerance" ] || return 1
  done
}

cp "$cartridge" "$work/game.bin"
game_name=game.bin
# Its own runtime and settings folders; the settings are shared by the starts that follow (a new
# folder for openbox).
mkdir -m 700 "$work/runtime"
config=$work/config
start_player() {
  (cd "$work" && exec env QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$work/runtime" \
    SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$player" game.bin) >"$work/player.log" 2>&1 &
  player_pid=$!
  game=$(window_named "$game_name") || fail "no display window captioned $game_name"
}
# Keys go to the focused window; twm moves the focus with the pointer, so the pointer goes there too.
press() { # key: into the game's window
  local id
  id=$(window_named "$game_name" 5) || fail "no game window to press $1 in"
  xdotool mousemove --window "$id" 20 20 2>/dev/null
  xdotool windowfocus --sync "$id" 2>/dev/null
  sleep 0.2
  xdotool key --clearmodifiers "$1"
}
# Escape ends the game (its window hides, keeping its place), then File > Exit ends the player,
# which must exit with status 0.
quit_player() {
  local main rc
  press Escape
  for _ in $(seq 50); do xdotool search --onlyvisible --name "^$game_name\$" >/dev/null 2>&1 || break; sleep 0.1; done
  xdotool search --onlyvisible --name "^$game_name\$" >/dev/null 2>&1 && fail "the game window is still on the screen after Escape"
  main=$(window_named "Tenbrook:  Atari 2600 VCS Game Player" 5) || fail "no main window"
  for _ in 1 2 3; do
    xdotool mousemove --window "$main" 5 5 2>/dev/null
    xdotool windowfocus --sync "$main" 2>/dev/null
    xdotool key --clearmodifiers alt+f
    sleep 0.4
    xdotool key x
    for _ in $(seq 50); do kill -0 "$player_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$player_pid" 2>/dev/null || break
    xdotool key Escape
  done
  kill -0 "$player_pid" 2>/dev/null && fail "the player is still running after File > Exit"
  wait "$player_pid"
  rc=$?
  player_pid=
  [ "$rc" = 0 ] || fail "the player exited with status $rc"
}

# F11 fills the screen, F11 again gives back the place from before; then full screen once more
# (Alt+Enter) and Escape: the next start comes back at the place from before full screen.
check_full_screen() { # window manager name
  local before now
  start_player
  before=$(settled_place) || fail "$1: the game window was not placed"
  press F11
  now=$(place_becomes "0 0 $screen_width $screen_height") ||
    fail "$1: F11 left the game window at $now, not filling the ${screen_width}x$screen_height screen"
  echo "ok   $1: F11 fills the screen ($now)"
  press F11
  now=$(place_becomes "$before") || fail "$1: F11 again left the game window at $now, not at $before"
  echo "ok   $1: F11 again gives back $now (before: $before)"
  press alt+Return
  place_becomes "0 0 $screen_width $screen_height" >/dev/null || fail "$1: Alt+Enter did not fill the screen"
  quit_player
  start_player
  now=$(settled_place)
  close_to "$now" "$before" || fail "$1: after leaving in full screen the game window starts at $now, not at $before"
  echo "ok   $1: full screen is not remembered (next start at $now)"
  quit_player
}

# The outer size of the window manager's frame around a client: "WIDTH HEIGHT" (twm puts the
# client straight into its frame window, borders outside).
frame_size() {
  local parent
  parent=$(xwininfo -children -id "$1" | awk '/Parent window id:/ { print $4 }')
  xwininfo -id "$parent" | awk '/Width:/ { w = $NF } /Height:/ { h = $NF } /Border width:/ { b = $NF }
    END { print w + 2 * b, h + 2 * b }'
}
# Restarts under the window manager running: each brings the game's window back at the place
# of the last one, and the main window too.
check_restarts() { # window manager name, count
  local first now main_first main_now n
  start_player
  first=$(settled_place) || fail "$1: the game window was not placed"
  main_first=$(client_place "$(window_named "Tenbrook:  Atari 2600 VCS Game Player" 5)")
  quit_player
  for n in $(seq "$2"); do
    start_player
    now=$(settled_place)
    close_to "$now" "$first" || fail "$1: restart $n put the game window at $now, not at $first"
    main_now=$(client_place "$(window_named "Tenbrook:  Atari 2600 VCS Game Player" 5)")
    close_to "$main_now" "$main_first" || fail "$1: restart $n put the main window at $main_now, not at $main_first"
    quit_player
  done
  echo "ok   $1: $2 restarts keep the game window at $first and the main window at $main_first (X Y WIDTH HEIGHT of client areas)"
}

# Under twm: the first start's window has the initial outer size; a resize right after the
# window appears is honoured; restarts keep the place.
start_wm twm
start_player
place=$(settled_place)
outer=$(frame_size "$(window_named "$game_name")")
[ "$outer" = "480 450" ] || fail "twm: the first start's game window is $outer outside, not 480 450 (client $place)"
echo "ok   twm: the first start's game window is 480x450 outside (client $place)"
quit_player
start_player
xdotool windowsize "$game" 520 400
sleep 1
place=$(settled_place)
[ "$(echo "$place" | awk '{ print $3 "x" $4 }')" = 520x400 ] ||
  fail "twm: a resize to 520x400 just after the window appeared ended at $place"
echo "ok   twm: a resize just after the window appeared is honoured ($place)"
quit_player
check_restarts twm 10

check_full_screen twm
start_wm none
check_restarts "no window manager" 3
check_full_screen "no window manager"
if command -v openbox >/dev/null 2>&1; then
  start_wm openbox
  config=$work/config-openbox # full screen from the first start's place, which openbox framed
  check_full_screen openbox
  check_restarts openbox 3
else
  echo "openbox is not installed: its full-screen check is left out"
fi
echo "window places test passed"
