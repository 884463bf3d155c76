#!/usr/bin/env bash
# Builds a Release tree (build-bench/) and runs the benchmarks, then the headless runner's peak
# memory over 100,000 kernel frames with sound written to a file.
# Extra arguments go to the benchmark binary, e.g. --benchmark_filter=Frame/kernel.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" build-bench -DCMAKE_BUILD_TYPE=Release -DTENBROOK_FRONTEND=OFF
"$top/build-bench/bench/tenbrook-bench" "$@"

wav=$(mktemp --suffix=.wav)
trap 'rm -f "$wav"' EXIT
/usr/bin/time -f "headless runner, 100000 kernel frames with --wav: peak RSS %M KB" \
  "$top/build-bench/tools/tenbrook-headless" "$top/build-bench/cartridges/kernel.bin" \
  --frames 100000 --wav "$wav"
