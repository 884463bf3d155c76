#!/usr/bin/env bash
# The netplay's figures from two runner processes on 127.0.0.1, each with its own key script:
#   scripts/netplay-figures.sh [TREE [CARTRIDGE [FRAMES [NET_FAULTS [EXTRA_OPTIONS...]]]]]
# TREE defaults to build, CARTRIDGE to game, FRAMES to 3000, NET_FAULTS (for both sides'
# outgoing packets) to none; EXTRA_OPTIONS go to both runners (--pace console, --input-delay N).
# Prints each side's last line, its packets and bytes sent, its CPU time, and the frames run
# again per second of the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tree=$(cd "${1:-$top/build}" && pwd)
cart=${2:-game}
frames=${3:-3000}
faults=${4:-}
shift $(( $# < 4 ? $# : 4 ))
runner=$tree/tools/tenbrook-headless
cartridge=$tree/cartridges/$cart.bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

keys() { # name... period: presses and releases in turns
    local period=$1; shift
    local names=("$@") frame=3 turn=0
    while (( frame + period < frames )); do
        local key=${names[$((turn % ${#names[@]}))]}
        printf -- '--key %d:down:%s --key %d:up:%s ' "$frame" "$key" $((frame + period / 2 + turn % 3)) "$key"
        frame=$((frame + period)); turn=$((turn + 1))
    done
}
fault_args() { [[ -n $faults ]] && printf -- '--net-faults %s,seed=%s' "$faults" "$1" || true; }

# shellcheck disable=SC2046
/usr/bin/time -f 'cpu user=%U sys=%S wall=%e' "$runner" "$cartridge" --host 127.0.0.1:0 --frames "$frames" \
    $(fault_args 1) --key 5:down:f1 --key 9:up:f1 $(keys 37 right space left up down) "$@" \
    >"$work/host.out" 2>"$work/host.err" &
host=$!
for _ in $(seq 500); do grep -qs 'on port ' "$work/host.err" && break; sleep 0.01; done
port=$(sed -n 's/.*on port \([0-9]*\).*/\1/p' "$work/host.err")
# shellcheck disable=SC2046
/usr/bin/time -f 'cpu user=%U sys=%S wall=%e' "$runner" "$cartridge" --join "127.0.0.1:$port" --frames "$frames" \
    $(fault_args 2) $(keys 53 left space right down) "$@" >"$work/joiner.out" 2>"$work/joiner.err" || true
wait "$host" || true
for side in host joiner; do
    last=$(tail -n 1 "$work/$side.out")
    sent=$(grep -o 'sent .* dropped [0-9]*' "$work/$side.err" || true)
    cpu=$(grep '^cpu' "$work/$side.err" || true)
    seconds=$(sed -n 's/.*bytes in \([0-9.]*\) s.*/\1/p' "$work/$side.err")
    rerun=$(sed -n 's/.*rollbacks=\([0-9]*\).*/\1/p' <<<"$last")
    bytes=$(sed -n 's/.*packets, \([0-9]*\) bytes.*/\1/p' <<<"$sent")
    echo "$side: $last"
    echo "  $sent; $cpu"
    if [[ -n $seconds && -n $rerun ]]; then
        awk -v r="$rerun" -v b="$bytes" -v s="$seconds" \
            'BEGIN { printf "  frames run again per second %.1f, bytes sent per second %.0f\n", r / s, b / s }'
    fi
done
