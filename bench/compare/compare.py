#!/usr/bin/env python3
"""Runs `quillmark convert` and two other tracers side by side on the same images at 8 colours.

For each image and tool it prints the wall time, the peak memory of the tool's process, the bytes and
the number of path commands of its SVG, and the fidelity of the result: the SVG rasterized by
rsvg-convert at the input's pixel size against the input flattened over white (mean absolute error
on the 0-255 scale and PSNR in dB), the number of fill colours it used, then the ratios of each tool
to Quillmark.

The other tracers come from the npm registry (versions in package.json beside this script) and are
installed into bench/work/, which git ignores. Needs node, npm, rsvg-convert and ImageMagick.

    bench/compare/compare.py --quillmark build/quillmark [--large] [IMAGE ...]
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
WORK = HERE.parent / "work"
DEFAULT_IMAGES = ["logo-swirl-emblem.png", "clipart-watermelon.png", "lineart-page-scan.png", "photo-ladybird.jpg"]
LARGE_IMAGES = ["flat-desert-large.png", "photo-ladybird-12mp-upscaled.jpg"]
COLORS = 8
PATH_DATA = re.compile(rb'\sd="([^"]*)"')
PATH_COMMAND = re.compile(rb"[MLHVCSQTAZmlhvcsqtaz]")
FILL = re.compile(rb'fill="([^"]*)"')


def install_tracers():
    """Installs the npm packages named in package.json into bench/work/ when they are missing."""
    WORK.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(HERE / "package.json", WORK / "package.json")
    if not (WORK / "node_modules" / "imagetracerjs").is_dir() or not (WORK / "node_modules" / "@neplex").is_dir():
        subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--silent"], cwd=WORK, check=True)


def run_measured(command, timeout):
    """Runs a command; returns (seconds, peak resident KiB, error text or None)."""
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = start + timeout
    status = None
    while status is None:
        pid, raw_status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid != 0:
            status = raw_status
            break
        if time.monotonic() > deadline:
            process.send_signal(signal.SIGKILL)
            _, status, usage = os.wait4(process.pid, 0)
            return time.monotonic() - start, usage.ru_maxrss, "timed out after %d s" % timeout
        time.sleep(0.005)
    seconds = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    error_text = process.stderr.read().decode(errors="replace").strip()
    process.stderr.close()
    if process.returncode != 0:
        last_line = error_text.splitlines()[-1] if error_text else ""
        return seconds, usage.ru_maxrss, "exit %d: %s" % (process.returncode, last_line)
    return seconds, usage.ru_maxrss, None


def image_size(path):
    output = subprocess.run(["identify", "-format", "%w %h\n", str(path)], capture_output=True, check=True)
    width, height = output.stdout.decode().split()[:2]
    return int(width), int(height)


def path_commands(svg_bytes):
    return sum(len(PATH_COMMAND.findall(data)) for data in PATH_DATA.findall(svg_bytes))


def fill_colours(svg_bytes):
    return len({fill for fill in FILL.findall(svg_bytes) if fill != b"none"})


def fidelity(svg, reference_png, width, height, scratch):
    """Mean absolute error (0-255) and PSNR (dB) of the rasterized SVG against the flattened input."""
    raster = scratch / (svg.stem + ".png")
    subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "--background-color", "white",
                    "-o", str(raster), str(svg)], check=True, capture_output=True)
    flat = scratch / (svg.stem + "-flat.png")
    subprocess.run(["convert", str(raster), "-background", "white", "-alpha", "remove", "-alpha", "off",
                    "-type", "TrueColor", str(flat)], check=True, capture_output=True)
    results = []
    for metric in ("MAE", "PSNR"):
        output = subprocess.run(["compare", "-metric", metric, str(flat), str(reference_png), "null:"],
                                capture_output=True)
        text = output.stderr.decode().strip()
        if metric == "MAE":
            results.append(float(text.split("(")[1].rstrip(")")) * 255.0)
        else:
            results.append(float("inf") if text.startswith("inf") else float(text.split()[0]))
    return results


def tools(args, image, raw, width, height, scratch):
    """The command of each tool, writing its SVG into scratch."""
    return {
        "quillmark": [args.quillmark, "convert", "-q", "-m", "color", "-c", str(COLORS), str(image),
                                  "-o", str(scratch / "quillmark.svg")],
        "imagetracerjs": ["node", str(HERE / "run-imagetracer.cjs"), str(WORK), str(raw), str(width), str(height),
                          str(COLORS), str(scratch / "imagetracerjs.svg")],
        "vectorizer": ["node", str(HERE / "run-vectorizer.cjs"), str(WORK), str(scratch / "input-8.png"),
                       "8", str(scratch / "vectorizer.svg")],
    }


def measure_image(args, image, scratch):
    width, height = image_size(image)
    raw = scratch / "input.rgba"
    subprocess.run(["convert", str(image), "-depth", "8", "rgba:" + str(raw)], check=True, capture_output=True)
    # The vectorizer has no colour count: it gets the image reduced to 8 colours by ImageMagick.
    subprocess.run(["convert", str(image), "+dither", "-colors", str(COLORS), "PNG32:" + str(scratch / "input-8.png")],
                   check=True, capture_output=True)
    reference = scratch / "reference.png"
    subprocess.run(["convert", str(image), "-background", "white", "-alpha", "remove", "-alpha", "off",
                    "-type", "TrueColor", str(reference)], check=True, capture_output=True)
    rows = {}
    for name, command in tools(args, image, raw, width, height, scratch).items():
        seconds, peak_kib, error = run_measured(command, args.timeout)
        row = {"seconds": seconds, "peak_mib": peak_kib / 1024.0, "error": error}
        svg = scratch / (name + ".svg")
        if error is None and svg.is_file():
            data = svg.read_bytes()
            row["bytes"] = len(data)
            row["commands"] = path_commands(data)
            row["colours"] = fill_colours(data)
            row["mae"], row["psnr"] = fidelity(svg, reference, width, height, scratch)
        rows[name] = row
    return width, height, rows


def ratio(row, base, key):
    if key not in row or key not in base or not base[key]:
        return "-"
    return "%.2fx" % (row[key] / base[key])


def print_image(image, width, height, rows):
    print("\n%s (%d x %d, %d colours)" % (image.name, width, height, COLORS))
    print("%-14s %9s %9s %10s %9s %7s %7s %8s | %7s %7s %7s %7s" % (
        "tool", "wall s", "peak MiB", "bytes", "commands", "colours", "MAE", "PSNR dB", "time", "memory", "bytes",
        "cmds"))
    base = rows.get("quillmark", {})
    for name, row in rows.items():
        if row["error"]:
            print("%-14s %9.2f %9.1f  failed: %s" % (name, row["seconds"], row["peak_mib"], row["error"]))
            continue
        print("%-14s %9.2f %9.1f %10d %9d %7d %7.2f %8.2f | %7s %7s %7s %7s" % (
            name, row["seconds"], row["peak_mib"], row["bytes"], row["commands"], row["colours"], row["mae"], row["psnr"],
            ratio(row, base, "seconds"), ratio(row, base, "peak_mib"), ratio(row, base, "bytes"),
            ratio(row, base, "commands")))


# (label, image, quillmark mode, other tool, measure, largest ratio quillmark / other)
TARGETS = [
    ("12 MP photo, Colour, 8 colours", "photo-ladybird-12mp-upscaled.jpg", "color", "imagetracerjs", "seconds", 0.15),
    ("12 MP photo, Colour, 8 colours", "photo-ladybird-12mp-upscaled.jpg", "color", "vectorizer-default", "seconds", 0.5),
    ("12 MP photo, Colour, 8 colours", "photo-ladybird-12mp-upscaled.jpg", "color", "imagetracerjs", "peak_mib", 0.5),
    ("12 MP photo, Edge, defaults", "photo-ladybird-12mp-upscaled.jpg", "edge", "vectorizer-bw", "seconds", 0.3),
    ("8.7 MP illustration, Colour, 8 colours", "flat-desert-large.png", "color", "imagetracerjs", "seconds", 0.2),
]


def target_command(args, tool, image, mode, raw, width, height, scratch):
    if tool == "quillmark":
        return [args.quillmark, "convert", "-q", "-m", mode, "-c", str(COLORS), str(image), "-o", str(scratch / "q.svg")]
    if tool == "imagetracerjs":
        return ["node", str(HERE / "run-imagetracer.cjs"), str(WORK), str(raw), str(width), str(height), str(COLORS),
                str(scratch / "i.svg")]
    preset = "bw" if tool == "vectorizer-bw" else "default"
    return ["node", str(HERE / "run-vectorizer-preset.cjs"), str(WORK), str(image), preset, str(scratch / "v.svg")]


def check_targets(args):
    """Runs each pair of the targets side by side and prints the ratios against the largest allowed."""
    print("quillmark / other tool, measured in this run (median of 3 runs each); the vectorizer at its own settings")
    missed = 0
    measured = {}
    for label, name, mode, other, key, limit in TARGETS:
        image = args.bench_images / name
        scratch = WORK / "runs" / ("targets-" + Path(name).stem)
        scratch.mkdir(parents=True, exist_ok=True)
        width, height = image_size(image)
        raw = scratch / "input.rgba"
        if not raw.is_file():
            subprocess.run(["convert", str(image), "-depth", "8", "rgba:" + str(raw)], check=True, capture_output=True)
        values = {}
        for tool in ("quillmark", other):
            cache_key = (name, mode if tool == "quillmark" else "", tool)
            if cache_key not in measured:
                runs = [run_measured(target_command(args, tool, image, mode, raw, width, height, scratch), args.timeout)
                        for _ in range(3)]
                errors = [error for _, _, error in runs if error]
                if errors:
                    print("%s: %s failed: %s" % (label, tool, errors[0]))
                    return 1
                measured[cache_key] = {"seconds": sorted(r[0] for r in runs)[1], "peak_mib": sorted(r[1] for r in runs)[1] / 1024.0}
            values[tool] = measured[cache_key][key]
        value = values["quillmark"] / values[other]
        verdict = "met" if value <= limit else "MISSED"
        missed += value > limit
        unit = "s" if key == "seconds" else "MiB"
        print("%-40s %-9s vs %-19s %8.2f %s / %8.2f %s = %.2f (at most %.2f) %s" % (
            label, "time" if key == "seconds" else "memory", other, values["quillmark"], unit, values[other], unit,
            value, limit, verdict))
    print("%d of %d targets met" % (len(TARGETS) - missed, len(TARGETS)))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("images", nargs="*", type=Path, help="images to trace (default: the bench images)")
    parser.add_argument("--quillmark", default=str(HERE.parent.parent / "build" / "quillmark"),
                        help="the quillmark executable (or any program that takes `convert ...`)")
    parser.add_argument("--bench-images", type=Path, default=HERE.parents[2] / "shared" / "bench-images",
                        help="folder of the sample images (default: shared/bench-images beside the checkout)")
    parser.add_argument("--large", action="store_true", help="add the two large bench images")
    parser.add_argument("--timeout", type=int, default=900, help="seconds allowed per tool and image")
    parser.add_argument("--targets", action="store_true",
                        help="only the speed and memory targets on the large images, with their ratios")
    args = parser.parse_args()
    if args.targets:
        install_tracers()
        return check_targets(args)

    images = args.images or [args.bench_images / name for name in DEFAULT_IMAGES + (LARGE_IMAGES if args.large else [])]
    install_tracers()
    print("ratios are tool / quillmark; peak memory is the whole process (node's runtime included);")
    print("imagetracerjs gets pixels decoded beforehand; the vectorizer, which has no colour count, gets the")
    print("image reduced to 8 colours by ImageMagick beforehand (not timed); quillmark decodes the file itself.")
    for image in images:
        scratch = WORK / "runs" / image.stem
        shutil.rmtree(scratch, ignore_errors=True)
        scratch.mkdir(parents=True)
        width, height, rows = measure_image(args, image, scratch)
        print_image(image, width, height, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
