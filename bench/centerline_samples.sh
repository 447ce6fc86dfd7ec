#!/bin/bash
# Draws the two centreline samples of docs/: the black-and-white picture beside its strokes rendered at
# their widths, for the sample page scan and the graph scan of make_graph_scan.py.
# Usage: bench/centerline_samples.sh build/quillmark docs
# Needs rsvg-convert, ImageMagick and the system Python with PIL.
set -e
quillmark=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
/usr/bin/python3 "$here/make_graph_scan.py" "$scratch/graph-scan.png"
# name, picture, cutoff (Otsu's, as centerline_fidelity.py finds it)
for sample in "page-scan /work/shared/bench-images/lineart-page-scan.png 158" "graph-scan $scratch/graph-scan.png 150"; do
    read -r name picture cutoff <<<"$sample"
    "$quillmark" convert -q -m centerline --cutoff "$cutoff" "$picture" -o "$scratch/$name.svg"
    width=$(identify -format %w "$picture" 2>/dev/null)
    height=$(identify -format %h "$picture" 2>/dev/null)
    rsvg-convert -w "$width" -h "$height" --background-color white "$scratch/$name.svg" -o "$scratch/strokes.png"
    # Pixels under the cutoff are black, as the black-and-white mode makes them.
    convert "$picture" -background white -alpha remove -alpha off -grayscale Rec601Luma \
        -threshold "$(python3 -c "print(($cutoff - 0.5) / 255 * 100)")%" "$scratch/bw.png" 2>/dev/null
    convert "$scratch/bw.png" -bordercolor "#999999" -border 1 "$scratch/left.png"
    convert "$scratch/strokes.png" -colorspace Gray -bordercolor "#999999" -border 1 "$scratch/right.png"
    convert "$scratch/left.png" "$scratch/right.png" +append -colors 16 -strip "PNG8:$out/centerline-$name.png"
done
