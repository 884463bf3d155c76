#!/usr/bin/env bash
# Long-run checks: each long-run cartridge runs 1,000 and 100,000 frames in the headless runner of
# a sanitizer tree. Fails when a run fails or a sanitizer reports (UBSan halts on the first
# error), or when the long run's peak resident memory exceeds the short run's by more than
# LONGRUN_SLACK_KB. All runs go in parallel.
#   tests/longrun/longrun.sh [TREE]      TREE defaults to build-asan
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(cd "${1:-$top/build-asan}" && pwd)
frames=${LONGRUN_FRAMES:-100000}
short=${LONGRUN_SHORT_FRAMES:-1000}
slack_kb=${LONGRUN_SLACK_KB:-2048}
runner=$tree/tools/tenbrook-headless
cartridges=(long_novsync long_jam long_rsync long_wsync long_bankswitch)
[ -x "$runner" ] || { echo "longrun: no headless runner at $runner" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "longrun: needs /usr/bin/time (Debian package time)" >&2; exit 1; }

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() { # NAME FRAMES: runs in its own folder, records "peak-KB seconds" and the exit status
    local dir=$work/$1.$2
    mkdir -p "$dir"
    (
        cd "$dir" || exit
        set +e
        /usr/bin/time -f '%M %e' -o time "$runner" "$tree/cartridges/$1.bin" --frames "$2" >out 2>&1
        echo $? >status
    )
}

for c in "${cartridges[@]}"; do
    run "$c" "$short" &
    run "$c" "$frames" &
done
wait

failed=0
printf '%-16s %12s %12s %10s %10s\n' cartridge "peak KB $short" "peak KB $frames" "growth KB" "seconds"
for c in "${cartridges[@]}"; do
    s=$work/$c.$short l=$work/$c.$frames
    # A run killed by a signal has a note before the figures.
    read -r s_kb _ < <(tail -n 1 "$s/time")
    read -r l_kb l_sec < <(tail -n 1 "$l/time")
    growth=$((l_kb - s_kb))
    printf '%-16s %12s %12s %10s %10s\n' "$c" "$s_kb" "$l_kb" "$growth" "$l_sec"
    for d in "$s" "$l"; do
        if [ "$(cat "$d/status")" != 0 ] || grep -q 'runtime error\|Sanitizer' "$d/out"; then
            echo "longrun: $c failed (${d##*.} frames):" >&2
            tail -n 20 "$d/out" >&2
            failed=1
        fi
    done
    if [ "$growth" -gt "$slack_kb" ]; then
        echo "longrun: $c grew by $growth KB between $short and $frames frames" >&2
        failed=1
    fi
done
exit $failed
