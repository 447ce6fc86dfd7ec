"""The curves plot and the montages of zoomed crops of rate_distortion.py."""

import subprocess

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import rd_measure as rd
import rd_report

LABEL_HEIGHT = 18  # pixels of the caption strip above each montage panel
GAP = 4  # pixels between montage panels
MONTAGE_COLUMNS = 4  # panels a row: each crop's eight columns fold into two rows that fit a screen
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
# The columns of a montage after the original: each tool at its defaults, quillmark's series first.
PLOT_COLUMNS = 3  # the most error kinds of one mode: bw's thresholded, fine and white
REFERENCE_NAMES = {"thresholded": "the thresholded picture", "fine": "the fine threshold (edge to 1/8 px)",
                   "white": "the original over white", "grey": "the original over grey"}
# One colour per series in every panel of the plot.
SERIES_COLOURS = {"quillmark today": "tab:blue", "quillmark p1": "tab:orange", "quillmark p2": "tab:purple",
                  "quillmark p1 d2": "tab:red", "quillmark today kt": "tab:cyan", "quillmark p1 kt": "tab:brown",
                  "imagetracerjs": "tab:green", "vectorizer": "tab:olive"}
MONTAGE_SERIES = [("quillmark", "today"), ("quillmark", "p1"), ("quillmark", "p1 d2"), ("imagetracerjs", None),
                  ("vectorizer", None)]


def save_rgb(rgb, path):
    Image.fromarray(np.clip(np.rint(rgb), 0, 255).astype(np.uint8), "RGB").save(path)


def plot(prepared, jobs, path):
    """Error against bytes of every series, one panel per sample, mode and error kind, bytes on a log scale."""
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("matplotlib is missing (apt-get install python3-matplotlib): no plot, the tables hold it all")
        return
    panels = [(p, mode) for p in prepared for mode in p.sample.modes]
    figure, axes = plt.subplots(len(panels), PLOT_COLUMNS, figsize=(6 * PLOT_COLUMNS, 3.6 * len(panels)), squeeze=False)
    for row, (p, mode) in enumerate(panels):
        mine = [job for job in jobs if job.prepared is p and job.mode == mode and "failed" not in job.result]
        kinds = rd_report.kinds_of(mine)
        for column in range(PLOT_COLUMNS):
            axis = axes[row][column]
            if column >= len(kinds):
                axis.axis("off")
                continue
            draw_panel(axis, mine, kinds[column], "%s, %s mode: MAE against %s" % (
                p.sample.name, mode, REFERENCE_NAMES[kinds[column]]))
    figure.tight_layout()
    figure.savefig(path, dpi=90)
    plt.close(figure)


def draw_panel(axis, jobs, kind, title):
    """One panel: each (tool, series) as its points and the line of its front."""
    groups = {}
    for job in jobs:
        groups.setdefault((job.tool, job.series), []).append((job.result["bytes"], job.result[kind][0]))
    for (tool, series), points in groups.items():
        label = "quillmark " + series if tool == "quillmark" else tool
        style = "-o" if tool == "quillmark" else "--s"
        kept = rd.front(points)
        colour = SERIES_COLOURS.get(label, "black")
        axis.plot([b for b, _ in kept], [e for _, e in kept], style, markersize=4, color=colour, label=label)
        axis.plot([b for b, _ in points], [e for _, e in points], "o" if tool == "quillmark" else "s",
                  markersize=3, color=colour, alpha=0.4)
    axis.set_xscale("log")
    axis.set_xlabel("SVG bytes")
    axis.set_ylabel("MAE (0-255)")
    axis.set_title(title, fontsize=9)
    axis.grid(True, which="both", alpha=0.3)
    axis.legend(fontsize=7)


def crop_of_svg(svg, width, height, crop, png):
    """Renders one crop of an SVG at its zoom over white: the page is the crop, the drawing shifted onto it."""
    x, y, w, h, zoom = crop
    subprocess.run(["rsvg-convert", "--unlimited", "-b", "white", "-w", str(width * zoom), "-h", str(height * zoom),
                    "--page-width", str(w * zoom), "--page-height", str(h * zoom), "--left=%d" % (-x * zoom),
                    "--top=%d" % (-y * zoom), "-o", str(png), str(svg)], check=True, capture_output=True)
    with Image.open(png) as image:
        return image.convert("RGB")


def crop_of_picture(rgb, crop):
    x, y, w, h, zoom = crop
    image = Image.fromarray(np.clip(np.rint(rgb[y:y + h, x:x + w]), 0, 255).astype(np.uint8), "RGB")
    return image.resize((w * zoom, h * zoom), Image.NEAREST)


def montage_columns(p, mode, jobs):
    """(caption, picture array or SVG path) of each column of one sample's montage in one mode."""
    columns = [("original", p.references["white"])]
    if mode == "bw":
        columns += [("thresholded", p.references["thresholded"]), ("fine threshold", p.references["fine"])]
    for tool, series in MONTAGE_SERIES:
        job = next((j for j in jobs if j.prepared is p and j.mode == mode and j.tool == tool
                    and (series is None or j.series == series) and rd_report.at_default(j)
                    and "failed" not in j.result), None)
        if job is not None:
            caption = "%s %s" % (tool, series) if series else tool
            columns.append(("%s, %d B" % (caption, job.result["bytes"]), job.svg))
    return columns


def montages(prepared, jobs, folder):
    """Writes montage-SAMPLE-MODE.png: rows of panels per crop, one panel per tool at its defaults."""
    font = ImageFont.truetype(FONT, 11)
    for p in prepared:
        for mode in p.sample.modes:
            columns = montage_columns(p, mode, jobs)
            rows = []
            for index, crop in enumerate(p.sample.crops):
                panels = []
                for caption, source in columns:
                    if isinstance(source, np.ndarray):
                        panels.append((caption, crop_of_picture(source, crop)))
                    else:
                        png = p.scratch / ("crop-%d-%s.png" % (index, source.stem))
                        panels.append((caption, crop_of_svg(source, p.width, p.height, crop, png)))
                rows += [panels[i:i + MONTAGE_COLUMNS] for i in range(0, len(panels), MONTAGE_COLUMNS)]
            sheet(rows, font).save(folder / ("montage-%s-%s.png" % (p.sample.name, mode)))


def sheet(rows, font):
    """Lays out rows of captioned panels on white."""
    panel_w = max(image.width for panels in rows for _, image in panels)
    panel_h = [max(image.height for _, image in panels) for panels in rows]
    columns = max(len(panels) for panels in rows)
    out = Image.new("RGB", (columns * (panel_w + GAP), sum(h + LABEL_HEIGHT + GAP for h in panel_h)), "white")
    draw = ImageDraw.Draw(out)
    top = 0
    for panels, height in zip(rows, panel_h):
        for column, (caption, image) in enumerate(panels):
            left = column * (panel_w + GAP)
            draw.text((left + 2, top + 2), caption, fill="black", font=font)
            out.paste(image, (left, top + LABEL_HEIGHT))
        top += height + LABEL_HEIGHT + GAP
    return out
