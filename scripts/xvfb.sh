# Sourced by the scripts that need a real X display.
# start_xvfb SCREEN LOG: Xvfb with a SCREEN (WxH) screen on a free display number, which the
# server chooses and takes itself and then names (-displayfd): two scripts starting at once never
# share one server, as they could when a display number was picked before the server started and
# the loser connected to the other's. Sets DISPLAY and xvfb_pid; returns 1 if none started.
start_xvfb() {
  local screen=$1 log=$2 number_file n=
  xvfb_pid=
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$number_file" >"$log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 300); do
    n=$(grep -x '[0-9][0-9]*' "$number_file" 2>/dev/null | head -n 1)
    [ -n "$n" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  if [ -n "$n" ]; then
    export DISPLAY=:$n
    for _ in $(seq 100); do
      xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
  return 1
}

# window_named NAME [SECONDS]: the id of the first mapped window with exactly this name (a grep
# pattern), waiting up to SECONDS (30) for it; returns 1 if none came. A loaded machine (the
# sanitizer suite alongside) may be slow to show one.
window_named() {
  local id
  for _ in $(seq $((${2:-30} * 10))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
