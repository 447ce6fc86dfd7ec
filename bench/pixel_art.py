#!/usr/bin/env python3
"""Pixel art: quillmark's pixel mode against the peers' pixel-edge settings, error against size.

Draws the pixel-art picture of make_pixel_art.py (about 140 colours on transparency), traces it with
`quillmark convert -m pixel` at several colour counts (and with --preset pixel), with the vectorizer
of bench/compare at its unsimplified (pixel) path mode and every colour bit, and with imagetracerjs
at its finest settings, renders each SVG with rsvg-convert at the picture's size and measures the
mean absolute error (0-255) over white and over mid grey. Writes bench/work/pixel/results.tsv and
prints a table with the ratio of quillmark's best error to the best peer's.

    /usr/bin/python3 bench/pixel_art.py [--quillmark build/quillmark]
"""

import argparse
import json
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE / "compare"))
import compare  # noqa: E402
import rd_measure as rd  # noqa: E402

OUT = compare.WORK / "pixel"
# The vectorizer's pixel mode: paths as traced (PathSimplifyMode.None), no speck dropped.
VECTORIZER_PIXEL = {"mode": 0, "filterSpeckle": 0, "layerDifference": 1}
IMAGETRACER_FINE = {"ltres": 0.01, "qtres": 0.01, "pathomit": 0, "colorsampling": 0, "numberofcolors": 256,
                    "colorquantcycles": 1, "blurradius": 0}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quillmark", default=str(HERE.parent / "build" / "quillmark"))
    args = parser.parse_args()
    compare.install_tracers()
    OUT.mkdir(parents=True, exist_ok=True)
    picture = OUT / "pixel-art.png"
    subprocess.run([sys.executable, str(HERE / "make_pixel_art.py"), str(picture)], check=True)
    width, height = compare.image_size(picture)
    raw = OUT / "pixel-art.rgba"
    subprocess.run(["convert", str(picture), "RGBA:" + str(raw)], check=True)
    runs = [("quillmark", "-c %d" % c, [args.quillmark, "convert", "-q", "-m", "pixel", "-c", str(c)])
            for c in (16, 64, 256)]
    runs.append(("quillmark", "--preset pixel", [args.quillmark, "convert", "-q", "--preset", "pixel"]))
    runs.append(("vectorizer", "pixel", ["node", str(compare.HERE / "run-vectorizer.cjs"), str(compare.WORK),
                                         str(picture), "8", None, json.dumps(VECTORIZER_PIXEL)]))
    runs.append(("imagetracerjs", "fine", ["node", str(compare.HERE / "run-imagetracer.cjs"), str(compare.WORK),
                                           str(raw), str(width), str(height), "256", None,
                                           json.dumps(IMAGETRACER_FINE)]))
    reference = rd.load_rgba(picture)
    rows = []
    for index, (tool, setting, command) in enumerate(runs):
        svg = OUT / ("%d-%s.svg" % (index, tool))
        if tool == "quillmark":
            command = command + [str(picture), "-o", str(svg)]
        else:
            command = [str(svg) if part is None else part for part in command]
        subprocess.run(command, check=True, capture_output=True)
        png = svg.with_suffix(".png")
        rd.render(svg, width, height, png)
        rendered = rd.load_rgba(png)
        white = rd.errors(rd.over(rendered, rd.WHITE), rd.over(reference, rd.WHITE))[0]
        grey = rd.errors(rd.over(rendered, rd.MID_GREY), rd.over(reference, rd.MID_GREY))[0]
        rows.append((tool, setting, svg.stat().st_size, white, grey))
    with open(OUT / "results.tsv", "w") as tsv:
        tsv.write("tool\tsetting\tbytes\tmae_white\tmae_grey\n")
        for row in rows:
            tsv.write("%s\t%s\t%d\t%.3f\t%.3f\n" % row)
    print("%-14s %-16s %9s %9s %9s" % ("tool", "setting", "bytes", "MAE white", "MAE grey"))
    for row in rows:
        print("%-14s %-16s %9d %9.3f %9.3f" % row)
    peer = min((r for r in rows if r[0] != "quillmark"), key=lambda r: (r[4], r[2]))
    ours = min((r for r in rows if r[0] == "quillmark"), key=lambda r: (r[4], r[2]))
    verdict = "met" if ours[4] <= 0.5 * peer[4] else "MISSED"
    print("quillmark's best error over grey %.3f (%d bytes) against the best peer's %.3f (%s, %d bytes): "
          "at most 0.5 x: %s" % (ours[4], ours[2], peer[4], peer[0], peer[2], verdict))


if __name__ == "__main__":
    main()
