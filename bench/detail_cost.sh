#!/usr/bin/env bash
# The cost of precise traces on the 12 MP photo: wall time and peak memory of `quillmark convert` at
# the default, at --precision 2 and at --detail 2 and 4, each the median of RUNS runs, and each one's
# time as a multiple of the default's.
# Usage: bench/detail_cost.sh [QUILLMARK] [RUNS] [MODE ARGS...]
#   default: build/quillmark, 3 runs, -m color -c 8; e.g. bench/detail_cost.sh build/quillmark 3 -m bw
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quillmark=${1:-$root/build/quillmark}
runs=${2:-3}
shift $(( $# > 2 ? 2 : $# ))
mode=("$@")
[ ${#mode[@]} -gt 0 ] || mode=(-m color -c 8)
image=${QM_BENCH_IMAGES_DIR:-$root/../shared/bench-images}/photo-ladybird-12mp-upscaled.jpg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure ARGS...: prints "median-seconds peak-KiB" over the runs.
measure() {
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -o "$work/time" "$quillmark" convert -q "${mode[@]}" "$@" "$image" -o "$work/out.svg"
    cat "$work/time"
  done | sort -n | awk -v n="$runs" '{t[NR]=$1; m=($2>m?$2:m)} END {print t[int((n+1)/2)], m}'
}

printf '%-22s %10s %12s %8s %12s\n' "settings (${mode[*]})" "seconds" "peak MiB" "x time" "SVG bytes"
base=""
for settings in "" "--precision 2" "--detail 2" "--detail 4"; do
  read -r seconds kib < <(measure $settings)
  bytes=$(stat -c %s "$work/out.svg")
  [ -n "$base" ] || base=$seconds
  printf '%-22s %10s %12d %8.2f %12d\n' "${settings:-default}" "$seconds" $((kib / 1024)) \
    "$(awk -v a="$seconds" -v b="$base" 'BEGIN {print a / b}')" "$bytes"
done
