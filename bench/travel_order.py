#!/ usr / bin / python3
""
    "Pen-up travel of a page of centreline strokes: the order the strokes are traced in against the
    order the HPGL writer draws them in.

    The traced order is read from the DXF of the same
    trace(its polylines keep the tracer's order, top to bottom by first pixel); the drawn order from the HPGL's pen-up moves. Both start at the page's
corner (0, 0) and do not count the way back. The drawn length of both is printed too: the ordering
moves and turns strokes, so the two must agree to within the curves' flattening.

Usage: /usr/bin/python3 bench/travel_order.py --quillmark build/quillmark [IMAGE ...]
Without images: lineart-page-scan.png from QM_BENCH_IMAGES_DIR (default /work/shared/bench-images)
and the graph scan of bench/make_graph_scan.py. Needs python3-ezdxf.
"""
import argparse
import math
import os
import re
import subprocess
import sys
import tempfile
import time

import ezdxf

MM_PER_PIXEL = 25.4 / 72  # a pixel is one point without a physical size
PLOTTER_UNITS_PER_MM = 40


def dxf_lines(path):
    """The polylines of the DXF in the order written, in mm, closed ones ending on their start."""
    lines = []
    for polyline in ezdxf.readfile(path).modelspace().query("POLYLINE"):
        points = [(p[0] * MM_PER_PIXEL, p[1] * MM_PER_PIXEL) for p in polyline.points()]
        if polyline.is_closed and points:
            points.append(points[0])
        if len(points) >= 2:
            lines.append(points)
    return lines


def travel_and_length(lines):
    travel, length, at = 0.0, 0.0, (0.0, 0.0)
    for points in lines:
        travel += math.dist(at, points[0])
        length += sum(math.dist(a, b) for a, b in zip(points, points[1:]))
        at = points[-1]
    return travel, length


def hpgl_lines(path):
    """The pen-down runs of the HPGL, in mm, each starting where the pen went down."""
    lines, at = [], (0.0, 0.0)
    for command, numbers in re.findall(r"(PU|PD)([-0-9,]*);", open(path).read()):
        values = [int(v) / PLOTTER_UNITS_PER_MM for v in numbers.split(",") if v]
        points = list(zip(values[0::2], values[1::2]))
        if command == "PU":
            at = points[-1] if points else at
            lines.append([at])
        else:
            lines[-1].extend(points)
            at = points[-1] if points else at
    return [line for line in lines if len(line) >= 2]


def measure(quillmark, image, scratch):
    dxf = os.path.join(scratch, "page.dxf")
    plt = os.path.join(scratch, "page.plt")
    subprocess.run([quillmark, "convert", "-q", "-m", "centerline", image, "-o", dxf], check=True)
    start = time.monotonic()
    subprocess.run([quillmark, "convert", "-q", "-m", "centerline", image, "-o", plt], check=True)
    seconds = time.monotonic() - start
    traced = dxf_lines(dxf)
    drawn = hpgl_lines(plt)
    traced_travel, traced_length = travel_and_length(traced)
    drawn_travel, drawn_length = travel_and_length(drawn)
    return len(traced), traced_travel, drawn_travel, traced_length, drawn_length, seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quillmark", required=True)
    parser.add_argument("images", nargs="*")
    args = parser.parse_args()
    env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    os.environ.update(env)
    with tempfile.TemporaryDirectory() as scratch:
        images = args.images
        if not images:
            folder = os.environ.get("QM_BENCH_IMAGES_DIR", "/work/shared/bench-images")
            graph = os.path.join(scratch, "graph-scan.png")
            here = os.path.dirname(os.path.abspath(__file__))
            subprocess.run([sys.executable, os.path.join(here, "make_graph_scan.py"), graph], check=True)
            images = [os.path.join(folder, "lineart-page-scan.png"), graph]
        print("image                   strokes  traced travel  ordered travel  ratio  drawn length traced/ordered"
              "  HPGL run")
        for image in images:
            count, before, after, length_before, length_after, seconds = measure(args.quillmark, image, scratch)
            print(f"{os.path.basename(image):22s} {count:8d} {before:11.0f} mm {after:12.0f} mm {after / before:6.3f}"
                  f"  {length_before:9.0f} / {length_after:.0f} mm  {seconds:6.2f} s")


if __name__ == "__main__":
    main()
