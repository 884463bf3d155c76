#!/usr/bin/env bash
# Bounded run of the fuzz targets, side by side, in a fuzz tree:
#   tests/fuzz/run.sh [TREE [SECONDS]]      TREE defaults to build-fuzz, SECONDS to 60 per target.
# The working corpora grow in TREE/fuzz-work/ across runs; a crash input lands in
# TREE/fuzz-findings/ and fails the run: commit it to tests/fuzz/regressions/TARGET/.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(cd "${1:-$top/build-fuzz}" && pwd)
seconds=${2:-60}
bin=$tree/tests/fuzz
findings=$tree/fuzz-findings
mkdir -p "$findings" "$tree/fuzz-work/load" "$tree/fuzz-work/run" "$tree/fuzz-work/netplay"

declare -A max_len=([load]=20000 [run]=16400 [netplay]=1500)
pids=()
for t in load run netplay; do
    "$bin/fuzz_$t" "$tree/fuzz-work/$t" "$bin/corpus/$t" \
        -max_total_time="$seconds" -timeout=10 -max_len="${max_len[$t]}" -print_final_stats=1 \
        -artifact_prefix="$findings/${t}-" >"$tree/fuzz-$t.log" 2>&1 &
    pids+=($!)
done

failed=0
i=0
for t in load run netplay; do
    if ! wait "${pids[$i]}"; then
        echo "fuzz_$t found a problem; last lines of $tree/fuzz-$t.log:" >&2
        tail -n 30 "$tree/fuzz-$t.log" >&2
        failed=1
    fi
    final=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$tree/fuzz-$t.log" | tail -n 1 || true)
    echo "fuzz_$t: ${final:-no final figures}"
    i=$((i + 1))
done
exit $failed
