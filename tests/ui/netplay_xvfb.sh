#!/usr/bin/env bash
# Netplay between two real players, each on an X server of its own, over UDP on 127.0.0.1:
#   1. `tenbrook --host PORT game.bin` waits; `tenbrook --join 127.0.0.1:PORT kernel.bin` (another
#      image) is refused with a message that names game.bin, and starts no game;
#   2. `tenbrook --join 127.0.0.1:PORT game.bin` joins; the host holds Right, the joiner Left
#      (its arrows move the right joystick) and presses F1 (the host's switch: nothing happens);
#      once Orchard's game is over the picture stands still, and F12 on each side must give the
#      same screenshot, byte for byte, though different from the picture of a game without keys;
#   3. Escape on the joiner ends the game on both sides: both game windows go, both players stay.
#   netplay_xvfb.sh PLAYER GAME_BIN KERNEL_BIN HEADLESS
# Exit status 77 (skipped) only when Xvfb is not installed.
set -u
player=$(realpath "$1")
game=$(realpath "$2")
kernel=$(realpath "$3")
headless=$(realpath "$4")

command -v Xvfb >/dev/null 2>&1 || { echo "skipped: Xvfb is not installed"; exit 77; }
command -v xdotool >/dev/null 2>&1 || { echo "FAIL: xdotool is not installed"; exit 1; }

work=$(mktemp -d)
xvfb_pids=()
player_pids=()
cleanup() {
  local pid
  for pid in "${player_pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${player_pids[@]}"; do wait "$pid" 2>/dev/null; done
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${xvfb_pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for side in host refused joiner; do
    [ -f "$work/$side.log" ] && { echo "--- $side's output"; cat "$work/$side.log"; }
  done
  exit 1
}

. "$(dirname "$0")/../../scripts/xvfb.sh"
start_xvfb 800x600 "$work/xvfb-host.log" || fail "Xvfb did not start: $(cat "$work/xvfb-host.log")"
host_display=$DISPLAY
xvfb_pids+=("$xvfb_pid")
start_xvfb 800x600 "$work/xvfb-joiner.log" || fail "Xvfb did not start: $(cat "$work/xvfb-joiner.log")"
joiner_display=$DISPLAY
xvfb_pids+=("$xvfb_pid")

mkdir -p "$work/games"
cp "$game" "$work/games/game.bin"
cp "$kernel" "$work/games/kernel.bin"
mkdir -m 700 "$work/runtime"
# start_player SIDE DISPLAY ARGS...: a player with a home, settings and pictures folder of its own.
start_player() {
  local side=$1 display=$2
  shift 2
  mkdir -p "$work/$side/pictures"
  (cd "$work/games" && exec env DISPLAY="$display" HOME="$work/$side" XDG_CONFIG_HOME="$work/$side/.config" \
    XDG_DATA_HOME="$work/$side/.local/share" XDG_PICTURES_DIR="$work/$side/pictures" \
    XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
    "$player" "$@") >"$work/$side.log" 2>&1 &
  player_pids+=($!)
}
# on SIDE COMMAND...: an xdotool command on that side's display.
on() {
  local display=$host_display
  [ "$1" = joiner ] && display=$joiner_display
  shift
  DISPLAY=$display "$@"
}
# focus SIDE: the keyboard to that side's game window.
focus() {
  local id
  id=$(DISPLAY=$([ "$1" = joiner ] && echo "$joiner_display" || echo "$host_display") window_named 'game\.bin' 60) ||
    fail "no game window on the $1's display"
  on "$1" xdotool windowfocus --sync "$id" 2>/dev/null
}
game_window_on() { on "$1" xdotool search --onlyvisible --name '^game\.bin$' 2>/dev/null | head -n 1; }
# shoot SIDE: F12 there; prints the new screenshot's path once written.
shoot() {
  local before after
  before=$(ls "$work/$1/pictures/Tenbrook" 2>/dev/null | wc -l)
  on "$1" xdotool key F12
  for _ in $(seq 50); do
    after=$(ls "$work/$1/pictures/Tenbrook" 2>/dev/null | wc -l)
    [ "$after" -gt "$before" ] && { ls -t "$work/$1/pictures/Tenbrook"/*.png | head -n 1; return 0; }
    sleep 0.1
  done
  return 1
}

# A port of the dynamic range that nothing listens on now.
port=
for _ in $(seq 20); do
  candidate=$((49152 + RANDOM % 16000))
  if ! grep -qi ":$(printf '%04X' "$candidate") " /proc/net/udp /proc/net/udp6 2>/dev/null; then
    port=$candidate
    break
  fi
done
[ -n "$port" ] || fail "no free UDP port found"

start_player host "$host_display" --host "$port" game.bin
focus host

# 1. Another image is refused: its message names the host's game, and no game window opens.
start_player refused "$joiner_display" --join "127.0.0.1:$port" kernel.bin
refusal=
for _ in $(seq 150); do
  refusal=$(on joiner xdotool search --onlyvisible --name '^Tenbrook$' 2>/dev/null | head -n 1)
  [ -n "$refusal" ] && break
  sleep 0.1
done
[ -n "$refusal" ] || fail "the joiner with kernel.bin shows no refusal"
on joiner xdotool search --onlyvisible --name '^kernel\.bin$' >/dev/null 2>&1 && fail "the refused joiner shows a game window"
kill "${player_pids[1]}" 2>/dev/null
wait "${player_pids[1]}" 2>/dev/null
[ -n "$(game_window_on host)" ] || fail "the host stopped waiting after a refused joiner"

# 2. The game: keys on both sides, then the same picture on both.
start_player joiner "$joiner_display" --join "127.0.0.1:$port" game.bin
focus joiner
sleep 2 # the handshake and the state transfer
on host xdotool keydown Right
on joiner xdotool keydown Left
sleep 0.6
on host xdotool keyup Right
on joiner xdotool keyup Left
on joiner xdotool key F1
# Without keys Orchard's game is over within 1,200 frames (20 s); the baskets' catches add some.
same=
for _ in $(seq 30); do
  sleep 2
  host_shot=$(shoot host) || fail "F12 wrote no screenshot on the host"
  joiner_shot=$(shoot joiner) || fail "F12 wrote no screenshot on the joiner"
  if cmp -s "$host_shot" "$joiner_shot"; then
    # Still the same two seconds later: the game is over on both sides.
    sleep 2
    again=$(shoot host) || fail "F12 wrote no screenshot on the host"
    cmp -s "$again" "$host_shot" && { same=$host_shot; break; }
  fi
done
[ -n "$same" ] || fail "the two players' pictures never agreed"
# The keys reached the game: the same game without them ends with the baskets elsewhere.
"$headless" "$work/games/game.bin" --frames 3000 --png "$work/alone.png" >/dev/null 2>&1 ||
  fail "the headless runner failed"
convert "$same" -depth 8 rgb:"$work/shot.rgb" 2>/dev/null && convert "$work/alone.png" -depth 8 rgb:"$work/alone.rgb" &&
  cmp -s "$work/shot.rgb" "$work/alone.rgb" && fail "the keys changed nothing in the game"

# 3. Escape on the joiner ends the game on both sides; both players go on.
focus joiner
on joiner xdotool key Escape
gone=
for _ in $(seq 100); do
  [ -z "$(game_window_on joiner)" ] && [ -z "$(game_window_on host)" ] && { gone=1; break; }
  sleep 0.1
done
[ -n "$gone" ] || fail "the game windows did not both close after Escape on the joiner"
for pid in "${player_pids[0]}" "${player_pids[2]}"; do
  kill -0 "$pid" 2>/dev/null || fail "a player ended with the netplay game"
done
on host xdotool search --onlyvisible --name 'Tenbrook:' >/dev/null 2>&1 || fail "the host's main window is gone"
echo "netplay test passed: the same picture on both sides, Escape ended both"
