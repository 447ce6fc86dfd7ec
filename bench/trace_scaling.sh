#!/usr/bin/env bash
# Time ratios from 1 to 4 megapixels (the goal: at most 5, near linear): Centreline mode on a
# mostly-ink scan (`--cutoff 254`), Black-and-white and Colour mode on a one-pixel checkerboard.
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
