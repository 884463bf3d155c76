#!/usr/bin/env bash
# Machine instructions per emulated frame of a cartridge (default: kernel), counted by callgrind
# on the headless runner: (Ir of a 1,100-frame run - Ir of a 100-frame run) / 1,000, which
# leaves out loading and start-up. Usage: scripts/callgrind-frame.sh [BUILD_DIR] [CARTRIDGE]
# BUILD_DIR defaults to build-bench (Release, built by scripts/bench.sh or here). CARTRIDGE is the
# name of one of ours (built into BUILD_DIR/cartridges) or the path of an image file.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build-bench}
cartridge=${2:-kernel}
case $dir in /*) ;; *) dir=$top/$dir ;; esac
if [ ! -x "$dir/tools/tenbrook-headless" ]; then
  "$top/scripts/build.sh" "${dir#"$top"/}" -DCMAKE_BUILD_TYPE=Release -DTENBROOK_FRONTEND=OFF
fi
case $cartridge in */*) image=$cartridge; cartridge=$(basename "$cartridge" .bin) ;; *) image=$dir/cartridges/$cartridge.bin ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

instructions() { # frames -> total Ir of the run
  valgrind --tool=callgrind --callgrind-out-file="$work/out.$1" \
    "$dir/tools/tenbrook-headless" "$image" --frames "$1" \
    >/dev/null 2>"$work/log.$1"
  sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$work/out.$1"
}

short=$(instructions 100)
long=$(instructions 1100)
echo "$cartridge: $(( (long - short) / 1000 )) instructions per frame (Ir $long - $short over 1000 frames)"
if [ -n "${CALLGRIND_TOP:-}" ]; then
  callgrind_annotate "$work/out.1100" 2>/dev/null | head -n "$((CALLGRIND_TOP + 25))"
fi
