#!/usr/bin/env bash
# Time ratios from 1 to 4 megapixels (the goal: at most 5, near linear): Centreline mode on a
# mostly-ink scan (`--cutoff 254`), Black-and-white and Colour mode on a one-pixel checkerboard.
# The checkerboard is also timed at 0.16, 1, 2 and 4 MP. Measured on one core (taskset), one job at a
# time, in seconds at 0.16 / 1 / 2 / 4 MP (after: the median of three runs), before and after the walks
# to the end of each point's straight reach resumed over repeating staircases (each staircase used to
# cost its length squared):
#   Black-and-white     0.55 / 7.36 / 20.25 / 56.87  ->  0.07 / 0.30 / 0.57 / 1.16   (ratio 7.7 -> 3.9)
#   Colour, 2 colours   0.53 / 7.47 / 20.84 / 59.28  ->  0.08 / 0.34 / 0.63 / 1.40   (ratio 7.9 -> 4.1)
# Usage: bench/trace_scaling.sh [QUILLMARK]   (default: build/quillmark)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quillmark=${1:-$root/build/quillmark}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$root/bench/make_scaling_images.py" "$work"

seconds() {
    /usr/bin/time -f "%e" -o "$work/time" "$quillmark" convert "$@" -o "$work/out.svg" >/dev/null 2>&1
    cat "$work/time"
}

run() {
    local label=$1 picture=$2
    shift 2
    local small large
    small=$(seconds "$@" "$work/$picture-1mp.png")
    large=$(seconds "$@" "$work/$picture-4mp.png")
    awk -v l="$label" -v s="$small" -v b="$large" \
        'BEGIN { printf "%-36s 1 MP %7.2f s   4 MP %7.2f s   ratio %5.1f\n", l, s, b, b / (s > 0 ? s : 0.01) }'
}

run "Centreline, mostly-ink scan" scan -m centerline --cutoff 254
run "Black-and-white, checkerboard" checker -m bw
run "Colour (2 colours), checkerboard" checker -m color -c 2

# The checkerboard at every size: the growth between the two ends as well.
sizes() {
    local label=$1 line
    shift
    line=$(printf "%-36s" "$label")
    for size in 0.16 1 2 4; do
        line+=$(printf "  %s MP %6.2f s" "$size" "$(seconds "$@" "$work/checker-${size}mp.png")")
    done
    echo "$line"
}

sizes "Black-and-white, checkerboard" -m bw
sizes "Colour (2 colours), checkerboard" -m color -c 2
