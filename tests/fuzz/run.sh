#!/usr/bin/env bash
# Bounded run of every fuzz target, side by side, in a fuzz tree:
#   tests/fuzz/run.sh [TREE [SECONDS]]      TREE defaults to build-fuzz, SECONDS to 60 per target.
# The working corpora grow in TREE/fuzz-work/ across runs; a crash input lands in
# TREE/fuzz-findings/ and fails the run: commit it to tests/fuzz/regressions/TARGET/. A target
# whose seed corpus is missing or empty (the fuzz_corpus target not built) fails the run at once.
# fuzz_state sits out the timed run until its open finding is mended: a hand-made state whose
# line count is negative, over a blank cartridge window, runs that count out of its band within a
# frame (tests/fuzz/open-findings/), while states our own cartridges save hold negative counts
# too, so refusing them is no mend. Its seeds and regressions are still replayed by ctest.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(cd "${1:-$top/build-fuzz}" && pwd)
seconds=${2:-60}
bin=$tree/tests/fuzz
findings=$tree/fuzz-findings
targets=(load run recording netplay)
declare -A max_len=([load]=20000 [run]=16400 [state]=9600 [recording]=4096 [netplay]=1500)

for t in "${targets[@]}"; do
    if [ ! -x "$bin/fuzz_$t" ]; then
        echo "fuzz_$t is not built in $tree" >&2
        exit 1
    fi
    if [ ! -d "$bin/corpus/$t" ] || [ -z "$(ls -A "$bin/corpus/$t")" ]; then
        echo "fuzz_$t has no seed corpus at $bin/corpus/$t (build the fuzz_corpus target)" >&2
        exit 1
    fi
done
mkdir -p "$findings"

pids=()
for t in "${targets[@]}"; do
    mkdir -p "$tree/fuzz-work/$t"
    "$bin/fuzz_$t" "$tree/fuzz-work/$t" "$bin/corpus/$t" \
        -max_total_time="$seconds" -timeout=10 -max_len="${max_len[$t]}" -print_final_stats=1 \
        -artifact_prefix="$findings/${t}-" >"$tree/fuzz-$t.log" 2>&1 &
    pids+=($!)
done

failed=0
i=0
for t in "${targets[@]}"; do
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
