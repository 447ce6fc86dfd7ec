#!/usr/bin/env python3
"""How closely the centreline mode's strokes, rendered at their widths, reproduce the black-and-white
picture, against the black-and-white mode's outlines of the same picture.

Both traces use one cutoff (Otsu's of the grey levels unless --cutoff is given), so that both are
measured against the same thresholded picture. Each SVG is rendered by rsvg-convert over white at
the picture's size; the error is the mean absolute difference (0-255) from the thresholded picture,
split into ink the render leaves white (missed) and paper it darkens (extra): strokes that come out
thinner than the ink, and filled areas a stroke cannot cover, show as missed ink.

    bench/centerline_fidelity.py --quillmark build/quillmark [--cutoff N] [IMAGE ...]

Without images it measures the sample page scan and a graph scan that bench/make_graph_scan.py draws.
Needs rsvg-convert, ImageMagick's convert, and the system Python with PIL for the graph scan.
"""

import argparse
import subprocess
import sys
import tempfile
from pathlib import Path

PAGE_SCAN = "/work/shared/bench-images/lineart-page-scan.png"
GRAPH_SCRIPT = Path(__file__).resolve().parent / "make_graph_scan.py"


def grey_pixels(image, scratch, name):
    """The picture over white as 0.299 R + 0.587 G + 0.114 B: (width, height, bytes)."""
    pgm = scratch / (name + ".pgm")
    subprocess.run(["convert", str(image), "-background", "white", "-alpha", "remove", "-alpha", "off",
                    "-grayscale", "Rec601Luma", "-depth", "8", str(pgm)], check=True, capture_output=True)
    data = pgm.read_bytes()
    fields = data.split(maxsplit=4)
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[len(data) - width * height:]


def otsu_cutoff(levels):
    """Otsu's threshold t of the grey levels, as OpenCV finds it; pixels at t are black, so the cutoff is t + 1."""
    histogram = [0] * 256
    for level in levels:
        histogram[level] += 1
    total = len(levels)
    mean_all = sum(i * n for i, n in enumerate(histogram)) / total
    best, best_t, weight, mean_sum = -1.0, 0, 0, 0.0
    for t in range(256):
        weight += histogram[t]
        mean_sum += t * histogram[t]
        if weight == 0 or weight == total:
            continue
        w0 = weight / total
        m0 = mean_sum / weight
        m1 = (mean_all * total - mean_sum) / (total - weight)
        sigma = w0 * (1 - w0) * (m0 - m1) ** 2
        if sigma > best:
            best, best_t = sigma, t
    return best_t + 1


def render_error(svg, reference, width, height, scratch):
    """(mean error, missed-ink part, extra-ink part) of the SVG's render against the reference bytes."""
    png = scratch / (svg.stem + ".png")
    subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "--background-color", "white", str(svg),
                    "-o", str(png)], check=True)
    _, _, rendered = grey_pixels(png, scratch, svg.stem + "-render")
    missed = extra = 0
    for want, got in zip(reference, rendered):
        if want < got:
            missed += got - want
        else:
            extra += want - got
    count = width * height
    return (missed + extra) / count, missed / count, extra / count


def main():
    parser = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    parser.add_argument("--quillmark", required=True)
    parser.add_argument("--cutoff", type=int)
    parser.add_argument("images", nargs="*")
    args = parser.parse_args()
    drawn = tempfile.TemporaryDirectory()
    if not args.images:
        graph = Path(drawn.name) / "graph-scan.png"
        subprocess.run(["/usr/bin/python3", str(GRAPH_SCRIPT), str(graph)], check=True)
        args.images = [PAGE_SCAN, str(graph)]
    print("image                     cutoff  bw error  centreline error (missed + extra)  ratio")
    for image in args.images:
        with tempfile.TemporaryDirectory() as directory:
            scratch = Path(directory)
            width, height, grey = grey_pixels(image, scratch, "input")
            cutoff = args.cutoff or otsu_cutoff(grey)
            reference = bytes(0 if level < cutoff else 255 for level in grey)
            errors = {}
            for mode in ("bw", "centerline"):
                svg = scratch / (mode + ".svg")
                subprocess.run([args.quillmark, "convert", "-q", "-m", mode, "--cutoff", str(cutoff), str(image),
                                "-o", str(svg)], check=True)
                errors[mode] = render_error(svg, reference, width, height, scratch)
            bw, line = errors["bw"], errors["centerline"]
            print(f"{Path(image).name:25s} {cutoff:6d}  {bw[0]:8.2f}  {line[0]:8.2f} ({line[1]:.2f} + {line[2]:.2f})"
                  f"{'':16s}{line[0] / bw[0]:5.2f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
