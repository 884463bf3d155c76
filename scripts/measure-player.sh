#!/usr/bin/env bash
# Measures the player's CPU use under Xvfb: player process only, all its threads, user + system.
# Prints one line: cpu=PERCENT_OF_ONE_CORE fps=MEAN_OF_REPORTED_FPS size=CLIENT_WxH
usage() {
  cat <<'EOF'
Usage: scripts/measure-player.sh [OPTIONS] [CARTRIDGE] [-- PLAYER_OPTIONS...]

Starts Xvfb (and optionally twm), then the player as
    tenbrook --report-fps [PLAYER_OPTIONS] [CARTRIDGE]
waits for the game's display window, optionally resizes it, lets it settle and samples the
player's CPU time from /proc/PID/stat. Without CARTRIDGE the idle player is measured.
CARTRIDGE is a path, or a name in build/cartridges ("game" or "game.bin").
The fps figure is the mean of the "fps=N" lines the player writes to stderr once a second
during the sampling (n/a when it writes none).

Options:
  --size WxH       resize the display window's client area to W x H (default: as it opens)
  --twm            run under the twm window manager (default: no window manager)
  --seconds N      sampling time in seconds (default 20)
  --settle N       seconds to wait before sampling (default 2)
  --player PATH    the player to run (default build/ui/tenbrook)
  --menu           load CARTRIDGE through File > Load instead of the command line
                   (for players that take no cartridge argument)
  --help           this text

Example: scripts/measure-player.sh --size 1024x768 game -- --pace console
EOF
}

set -u
top=$(cd "$(dirname "$0")/.." && pwd)
player=$top/build/ui/tenbrook
size=
use_twm=0
seconds=20
settle=2
menu=0
cartridge=
while [ $# -gt 0 ]; do
  case $1 in
  --help | -h) usage; exit 0 ;;
  --size) size=$2; shift 2 ;;
  --twm) use_twm=1; shift ;;
  --seconds) seconds=$2; shift 2 ;;
  --settle) settle=$2; shift 2 ;;
  --player) player=$2; shift 2 ;;
  --menu) menu=1; shift ;;
  --) shift; break ;;
  -*) echo "unknown option $1" >&2; usage >&2; exit 2 ;;
  *) [ -z "$cartridge" ] || { echo "one cartridge only" >&2; exit 2; }; cartridge=$1; shift ;;
  esac
done
player_options=("$@")
die() { echo "measure-player: $*" >&2; exit 1; }

[[ $seconds =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || die "--seconds takes a whole number above 0"
[[ $settle =~ ^[0-9.]+$ ]] || die "--settle takes a number of seconds"
if [ -n "$size" ]; then
  [[ $size =~ ^([0-9]+)x([0-9]+)$ ]] || die "--size takes WxH, e.g. 480x450"
  want_width=${BASH_REMATCH[1]} want_height=${BASH_REMATCH[2]}
fi
[ -x "$player" ] || die "no player at $player (build it with scripts/build.sh build)"
player=$(realpath "$player")
if [ -n "$cartridge" ] && [ ! -f "$cartridge" ]; then
  for candidate in "$top/build/cartridges/$cartridge" "$top/build/cartridges/$cartridge.bin"; do
    [ -f "$candidate" ] && { cartridge=$candidate; break; }
  done
fi
[ -z "$cartridge" ] || [ -f "$cartridge" ] || die "no cartridge $cartridge"
[ -z "$cartridge" ] || cartridge=$(realpath "$cartridge")
tools=(Xvfb xdotool)
[ "$use_twm" = 1 ] && tools+=(twm)
for tool in "${tools[@]}"; do command -v "$tool" >/dev/null 2>&1 || die "$tool is not installed"; done

work=$(mktemp -d)
pids=()
cleanup() {
  local n
  for ((n = ${#pids[@]} - 1; n >= 0; n--)); do kill "${pids[n]}" 2>/dev/null && wait "${pids[n]}" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# Large enough for a 1024 x 768 client area with a frame.
. "$(dirname "$0")/xvfb.sh"
start_xvfb 1280x1024 "$work/xvfb.log" || die "Xvfb did not start: $(cat "$work/xvfb.log")"
pids+=("$xvfb_pid")
if [ "$use_twm" = 1 ]; then
  # Windows go where the program puts them (twm would wait for a click to place each), and
  # every font is "fixed", the one font a bare Xvfb has.
  printf '%s\n' 'UsePPosition "on"' RandomPlacement NoGrabServer 'TitleFont "fixed"' 'ResizeFont "fixed"' \
    'MenuFont "fixed"' 'IconFont "fixed"' 'IconManagerFont "fixed"' >"$work/twmrc"
  LC_ALL=C twm -f "$work/twmrc" >"$work/twm.log" 2>&1 &
  pids+=($!)
  sleep 0.5
fi

# Wait up to $2 seconds for a visible window of the player for which test "$1" holds; prints its id.
player_window() {
  local id name
  for _ in $(seq $(($2 * 10))); do
    for id in $(xdotool search --onlyvisible --pid "$player_pid" 2>/dev/null); do
      name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
      "$1" "$name" && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
main_title="Tenbrook:  Atari 2600 VCS Game Player"
is_main() { [ "$1" = "$main_title" ]; }
is_display() { [ "$1" != "$main_title" ] && [ "$1" != Open ]; }
is_open_dialog() { [ "$1" = Open ]; }

cd "$work" || die "no scratch directory"
arguments=(--report-fps "${player_options[@]}")
if [ -n "$cartridge" ]; then
  if [ "$menu" = 1 ]; then cp "$cartridge" "$work/"; else arguments+=("$cartridge"); fi
fi
# Settings of its own: no remembered window size or key choice of a real user changes the figures.
XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$player" "${arguments[@]}" \
  >"$work/player.out" 2>"$work/player.err" &
player_pid=$!
pids+=("$player_pid")

main=$(player_window is_main 30) || { cat "$work/player.err" >&2; die "the player showed no main window"; }
game=
if [ -n "$cartridge" ]; then
  if [ "$menu" = 1 ]; then
    dialog=
    for _ in 1 2 3 4 5; do
      xdotool windowfocus --sync "$main"
      xdotool key --clearmodifiers alt+f
      sleep 0.5
      xdotool key l
      dialog=$(player_window is_open_dialog 5) && break
      xdotool key Escape Escape
    done
    [ -n "$dialog" ] || die "File > Load opened no dialog"
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    xdotool type --delay 20 "$(basename "$cartridge")"
    xdotool key Return
  fi
  game=$(player_window is_display 30) || { cat "$work/player.err" >&2; die "no display window"; }
  if [ -n "$size" ]; then
    xdotool windowsize --sync "$game" "$want_width" "$want_height" 2>/dev/null ||
      xdotool windowsize "$game" "$want_width" "$want_height"
  fi
fi
sleep "$settle"
kill -0 "$player_pid" 2>/dev/null || { cat "$work/player.err" >&2; die "the player ended early"; }

shown_size=n/a
if [ -n "$game" ]; then
  eval "$(xdotool getwindowgeometry --shell "$game")"
  shown_size=${WIDTH}x$HEIGHT
  [ -z "$size" ] || [ "$shown_size" = "$size" ] || echo "measure-player: the client area is $shown_size, not $size" >&2
fi

# utime + stime (fields 14 and 15) of the whole process, in clock ticks; the command name in
# field 2 may hold spaces, so count from the closing parenthesis.
cpu_ticks() {
  local stat
  stat=$(cat "/proc/$player_pid/stat") || return 1
  stat=${stat##*) }
  set -- $stat
  echo $((${12} + ${13}))
}
hz=$(getconf CLK_TCK)
lines_before=$(wc -l <"$work/player.err")
ticks_before=$(cpu_ticks) || die "the player ended early"
start_ns=$(date +%s%N)
sleep "$seconds"
ticks_after=$(cpu_ticks) || die "the player ended during the measurement"
end_ns=$(date +%s%N)
lines_after=$(wc -l <"$work/player.err")

cpu=$(awk -v t=$((ticks_after - ticks_before)) -v hz="$hz" -v ns=$((end_ns - start_ns)) \
  'BEGIN { printf "%.1f", 100 * t / hz / (ns / 1e9) }')
fps=$(sed -n "$((lines_before + 1)),${lines_after}p" "$work/player.err" | grep -o 'fps=[0-9.]*' |
  awk -F= '{ sum += $2; n++ } END { if (n) printf "%.1f", sum / n; else print "n/a" }')
echo "cpu=$cpu% fps=$fps size=$shown_size"
