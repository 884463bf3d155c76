# Sourced by the scripts that need a real X display.
# start_xvfb SCREEN LOG: Xvfb with a SCREEN (WxH) screen on the first free display number (another
# server may take one meanwhile: try on); sets DISPLAY and xvfb_pid, returns 1 if none started.
start_xvfb() {
  local screen=$1 log=$2 n
  xvfb_pid=
  for n in $(seq 90 230); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${screen}x24" -nolisten tcp >"$log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=:$n
    for _ in $(seq 100); do
      xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
  done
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
