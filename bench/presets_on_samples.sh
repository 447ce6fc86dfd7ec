#!/usr/bin/env bash
# Converts every sample image with every preset and prints, per run, the exit status, the seconds and
# the SVG's bytes; exits non-zero if any run failed.
# Usage: bench/presets_on_samples.sh [QUILLMARK] [IMAGES_DIR]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quillmark=${1:-$here/../build/quillmark}
images=${2:-$here/../../shared/bench-images}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
status=0
printf '%-10s %-36s %6s %8s %10s\n' preset image exit seconds bytes
for preset in defaults logo clipart photo lineart sketch pixel; do
  for image in "$images"/*.png "$images"/*.jpg; do
    [ -f "$image" ] || continue
    start=$(date +%s.%N)
    "$quillmark" convert -q --preset "$preset" "$image" -o "$work/out.svg"
    code=$?
    seconds=$(echo "$(date +%s.%N) - $start" | bc)
    bytes=$(stat -c %s "$work/out.svg" 2>/dev/null || echo 0)
    printf '%-10s %-36s %6d %8.2f %10d\n' "$preset" "$(basename "$image")" "$code" "$seconds" "$bytes"
    [ "$code" -eq 0 ] || status=1
    rm -f "$work/out.svg"
  done
done
exit $status
