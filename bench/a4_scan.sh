#!/usr/bin/env bash
# Converts a 600-dpi A4 text page (about 35 megapixels) in Edge mode and prints wall time and peak
# memory. Usage: bench/a4_scan.sh [QUILLMARK]   (default: build/quillmark)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quillmark=${1:-$root/build/quillmark}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$root/bench/make_a4_scan.py" "$work/a4.png"
/usr/bin/time -f "A4 600 dpi, Edge mode: %e s wall, %M KiB peak" "$quillmark" convert "$work/a4.png" -o "$work/a4.svg"
