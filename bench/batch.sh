#!/usr/bin/env bash
# Converts the 80 small images of make_batch_images.py in one run with 1, 2 and 4 jobs (Edge mode,
# SVG into a folder) and prints wall time, CPU share and peak memory of each run; then checks that
# every run wrote the same files. Usage: bench/batch.sh [QUILLMARK] [MODE]
#   (default: build/quillmark, edge)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quillmark=${1:-$root/build/quillmark}
mode=${2:-edge}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$root/bench/make_batch_images.py" "${QM_BENCH_IMAGES_DIR:-$root/../shared/bench-images}" "$work/in"
for jobs in 1 2 4; do
  mkdir "$work/out$jobs"
  /usr/bin/time -f "$mode, -j $jobs: %e s wall, %P CPU, %M KiB peak" \
    "$quillmark" convert -q -m "$mode" -j "$jobs" "$work"/in/* -d "$work/out$jobs" -f svg
done
diff -r "$work/out1" "$work/out2" && diff -r "$work/out1" "$work/out4" && echo "same files with 1, 2 and 4 jobs"
