"""Error of a traced SVG against its picture, and the error of a rate-distortion curve at a byte budget.

Used by rate_distortion.py. Needs /usr/bin/python3 with numpy and PIL (python3-numpy, python3-pil) and
rsvg-convert.
"""

import subprocess

import numpy as np
from PIL import Image

WHITE = 255.0
MID_GREY = 128.0
# Greys at the luminance weights that quillmark's bw mode names in its --cutoff help.
LUMA = np.array([0.299, 0.587, 0.114], dtype=np.float32)
# The fine reference places the cutoff's edge to 1/8 pixel: finer than the largest --detail (4).
FINE_FACTOR = 8


def load_rgba(path):
    """The picture as an H x W x 4 float32 array of 0-255 values (alpha not premultiplied)."""
    with Image.open(path) as image:
        return np.asarray(image.convert("RGBA"), dtype=np.float32)


def over(rgba, background):
    """The RGB picture of an RGBA array laid over a plain grey of the given level."""
    alpha = rgba[..., 3:4] / 255.0
    return rgba[..., :3] * alpha + background * (1.0 - alpha)


def grey_over_white(rgba):
    """The picture's grey, over white, rounded to whole levels as a bw trace thresholds it."""
    return np.rint(over(rgba, WHITE) @ LUMA)


def otsu_level(grey):
    """Otsu's threshold of whole grey levels: the level that best splits the histogram in two."""
    histogram = np.bincount(grey.astype(np.int64).ravel(), minlength=256).astype(np.float64)
    levels = np.arange(256, dtype=np.float64)
    below = np.cumsum(histogram)
    below_sum = np.cumsum(histogram * levels)
    total, total_sum = below[-1], below_sum[-1]
    above = total - below
    with np.errstate(divide="ignore", invalid="ignore"):
        mean_below = below_sum / below
        mean_above = (total_sum - below_sum) / above
        between = below * above * (mean_below - mean_above) ** 2
    return int(np.nanargmax(np.where((below > 0) & (above > 0), between, np.nan)))


def thresholded(grey, cutoff):
    """Black where the grey is below the cutoff, white elsewhere, as an opaque RGBA array."""
    ink = np.where(grey < cutoff, 0.0, 255.0).astype(np.float32)
    return np.dstack([ink, ink, ink, np.full_like(ink, 255.0)])


def fine_thresholded(rgba, cutoff):
    """Where the cutoff's edge lies between pixel centres: the grey over white enlarged FINE_FACTOR times
    by cubic interpolation, black below the cutoff, averaged back to the picture's pixels (RGB array).

    The thresholded picture is a staircase that only a whole-pixel trace can match; this one is what
    an outline on the true edge gives once rendered with anti-aliasing.
    """
    grey = over(rgba, WHITE) @ LUMA
    height, width = grey.shape
    enlarged = np.asarray(Image.fromarray(grey, "F").resize((width * FINE_FACTOR, height * FINE_FACTOR), Image.BICUBIC))
    ink = np.where(enlarged < cutoff, 0.0, 255.0).astype(np.float32)
    coverage = ink.reshape(height, FINE_FACTOR, width, FINE_FACTOR).mean(axis=(1, 3))
    return np.dstack([coverage, coverage, coverage])


def render(svg, width, height, png):
    """Rasterizes an SVG at the given pixel size with rsvg-convert.

    Returns None, or "huge" when rsvg-convert refused the file as too large and read it only with
    --unlimited; raises CalledProcessError when it could not read it at all.
    """
    command = ["rsvg-convert", "-w", str(width), "-h", str(height), "-o", str(png), str(svg)]
    if subprocess.run(command, capture_output=True).returncode == 0:
        return None
    subprocess.run(command[:1] + ["--unlimited"] + command[1:], check=True, capture_output=True)
    return "huge"


def errors(rendered_rgb, reference_rgb):
    """Mean absolute error (0-255) and PSNR (dB) of one RGB array against another."""
    difference = rendered_rgb.astype(np.float64) - reference_rgb
    mae = float(np.mean(np.abs(difference)))
    mse = float(np.mean(difference * difference))
    return mae, (float("inf") if mse == 0 else 10.0 * np.log10(255.0 ** 2 / mse))


def front(points):
    """The points (bytes, error) that no smaller point beats on error, sorted by bytes."""
    kept = []
    for size, error in sorted(points):
        if not kept or error < kept[-1][1]:
            kept.append((size, error))
    return kept


def error_at(points, budget):
    """The error a curve reaches within a byte budget, or None when its smallest point is larger.

    The curve is the front of its points; between two of them the error is interpolated linearly in
    bytes (a setting between theirs lands between them); past its largest point it keeps that error.
    """
    kept = front(points)
    if not kept or budget < kept[0][0]:
        return None
    for (size0, error0), (size1, error1) in zip(kept, kept[1:]):
        if size0 <= budget <= size1:
            return error0 + (error1 - error0) * (budget - size0) / (size1 - size0)
    return kept[-1][1]
