#!/usr/bin/env bash
# Host instructions per frame of the player's sound stream (level path, conversion, queue push
# and the card's pull), counted by callgrind in the benchmark binary: the Ir inside StreamFrame
# over the calls made, for each card rate and converter of bench/bench_stream.cpp.
# Usage: scripts/callgrind-stream.sh [BUILD_DIR] [FILTER]
# BUILD_DIR defaults to build-bench (Release, built by scripts/bench.sh or here); FILTER is a
# benchmark filter (default: every StreamPathFrame case).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build-bench}
filter=${2:-StreamPathFrame}
case $dir in /*) ;; *) dir=$top/$dir ;; esac
if [ ! -x "$dir/bench/tenbrook-bench" ]; then
  "$top/scripts/build.sh" "${dir#"$top"/}" -DCMAKE_BUILD_TYPE=Release -DTENBROOK_FRONTEND=OFF
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cases=$("$dir/bench/tenbrook-bench" --benchmark_list_tests --benchmark_filter="$filter")
for name in $cases; do
  TENBROOK_STREAM_FRAMES=1 valgrind --tool=callgrind --callgrind-out-file="$work/out" --toggle-collect='*StreamFrame*' \
    "$dir/bench/tenbrook-bench" --benchmark_filter="^$name\$" --benchmark_min_time=0.01 \
    >/dev/null 2>"$work/log"
  ir=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$work/out")
  calls=$(sed -n 's/^stream frames: *\([0-9]*\).*/\1/p' "$work/log")
  if [ "${calls:-0}" -gt 0 ]; then
    echo "$name: $(( ir / calls )) instructions per frame ($ir over $calls frames)"
  else
    echo "$name: no frame counted"
  fi
done
