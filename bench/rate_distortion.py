#!/usr/bin/env python3
"""Rate-distortion benchmark: the error of a trace against its SVG bytes, for quillmark and two peers.

For each sample image (line art: a graph scan, a page scan, clean printed text, a logo; clip art; a
photo) it runs quillmark at several settings, each series giving a curve of points (error against
bytes): today's default, --precision 1, --precision 2 and --precision 1 --detail 2, each at a few
tolerances and, in colour, a few colour counts; and the two tracers of bench/compare at a few of their
own settings. Line art is traced in quillmark's bw mode at one cutoff (Otsu's, passed explicitly) and
by the peers in their binary modes from the picture thresholded at that same cutoff; its error is
measured against the thresholded picture, against a fine threshold (rd_measure.fine_thresholded) and
against the original over white. Colour images are traced in colour modes and measured over white,
and over mid grey too when they have transparency.

Error: each SVG rendered by rsvg-convert at the picture's pixel size (with --unlimited only when it
refuses the file, which the table marks), mean absolute error 0-255 and PSNR against the reference;
size: the SVG's bytes. Writes under bench/work/rd/ (git-ignored): results.tsv, curves.png and
montage-*.png; prints a table per image, the points at default settings, and the issue's two targets.
With --large it adds the 12 MP photo and then times --detail 2 and 4 on it with bench/detail_cost.sh.

Needs /usr/bin/python3 with numpy, PIL and matplotlib (python3-numpy, python3-pil,
python3-matplotlib; without matplotlib the plot is skipped), rsvg-convert, ImageMagick, node and npm.

    bench/rate_distortion.py [--quillmark build/quillmark] [--large] [--only NAME ...] [-j N]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field
from pathlib import Path

import numpy as np

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE / "compare"))
import compare  # noqa: E402  (installs and runs the peers; lives beside its own runners)
import rd_figures  # noqa: E402
import rd_report  # noqa: E402
import rd_settings as settings  # noqa: E402
import rd_measure as rd  # noqa: E402

OUT = compare.WORK / "rd"


@dataclass(frozen=True)
class Sample:
    name: str
    source: str  # a file of the bench images, or a script in bench/ that draws it
    kind: str  # lineart, logo, clipart or photo
    modes: tuple  # "bw" and/or "color"
    crops: tuple  # (x, y, width, height, zoom) of each montage row


SAMPLES = [
    Sample("graph-scan", "make_graph_scan.py", "lineart", ("bw",), ((100, 150, 80, 50, 4), (196, 266, 80, 50, 4))),
    Sample("page-scan", "lineart-page-scan.png", "lineart", ("bw",), ((8, 46, 100, 40, 3), (20, 150, 110, 36, 3))),
    Sample("printed-text", "make_printed_text.py", "lineart", ("bw",), ((10, 10, 100, 15, 4), (10, 47, 110, 20, 4))),
    Sample("logo", "logo-swirl-emblem.png", "logo", ("bw", "color"), ((118, 96, 64, 48, 5), (36, 50, 60, 60, 5))),
    Sample("clipart", "clipart-watermelon.png", "clipart", ("color",), ((95, 150, 80, 60, 4), (330, 190, 60, 50, 4))),
    Sample("photo", "photo-ladybird.jpg", "photo", ("color",), ((1650, 690, 200, 150, 2), (160, 250, 200, 150, 2))),
]
LARGE_SAMPLES = [
    Sample("photo-12mp", "photo-ladybird-12mp-upscaled.jpg", "photo", ("color",), ((2820, 1180, 300, 220, 1),)),
]

@dataclass
class Prepared:
    """One sample ready to trace: its files, size, cutoff and the references its errors are taken against."""
    sample: Sample
    image: Path
    scratch: Path
    width: int
    height: int
    cutoff: int
    references: dict = field(default_factory=dict)  # error kind -> H x W x 3 array


@dataclass
class Job:
    prepared: Prepared
    mode: str
    tool: str
    series: str
    setting: str
    command: list
    svg: Path
    result: dict = field(default_factory=dict)


def sample_image(sample, bench_images):
    """The sample's picture: a bench image, or drawn by its script into bench/work/rd/images/."""
    if not sample.source.endswith(".py"):
        return bench_images / sample.source
    path = OUT / "images" / (sample.name + ".png")
    path.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["/usr/bin/python3", str(HERE / sample.source), str(path)], check=True)
    return path


def prepare(sample, bench_images):
    """Writes the peers' inputs (raw pixels, the thresholded picture, reduced palettes) and the references."""
    image = sample_image(sample, bench_images)
    scratch = OUT / "runs" / sample.name
    shutil.rmtree(scratch, ignore_errors=True)
    scratch.mkdir(parents=True)
    rgba = rd.load_rgba(image)
    grey = rd.grey_over_white(rgba)
    # quillmark's automatic cutoff makes a pixel at Otsu's level black: one level above it, below is black.
    prepared = Prepared(sample, image, scratch, rgba.shape[1], rgba.shape[0], rd.otsu_level(grey) + 1)
    (scratch / "input.rgba").write_bytes(rgba.astype(np.uint8).tobytes())
    if "bw" in sample.modes:
        binary = rd.thresholded(grey, prepared.cutoff)
        (scratch / "bw.rgba").write_bytes(binary.astype(np.uint8).tobytes())
        rd_figures.save_rgb(binary[..., :3], scratch / "bw.png")
        prepared.references["thresholded"] = binary[..., :3]
        prepared.references["fine"] = rd.fine_thresholded(rgba, prepared.cutoff)
    prepared.references["white"] = rd.over(rgba, rd.WHITE)
    if "color" in sample.modes:
        if float(rgba[..., 3].min()) < 255.0:
            prepared.references["grey"] = rd.over(rgba, rd.MID_GREY)
        for colours in settings.COLOURS:
            subprocess.run(["convert", str(image), "+dither", "-colors", str(colours),
                            "PNG32:" + str(scratch / ("reduced-%d.png" % colours))], check=True, capture_output=True)
    return prepared


def peer_command(tool, prepared, mode, colours, options, svg):
    scratch = prepared.scratch
    if tool == "imagetracerjs":
        raw = scratch / ("bw.rgba" if mode == "bw" else "input.rgba")
        return ["node", str(compare.HERE / "run-imagetracer.cjs"), str(compare.WORK), str(raw), str(prepared.width),
                str(prepared.height), str(colours), str(svg), json.dumps(options)]
    source = scratch / ("bw.png" if mode == "bw" else "reduced-%d.png" % colours)
    bits = settings.VECTORIZER_BINARY_BITS if mode == "bw" else settings.VECTORIZER_COLOUR_BITS
    return ["node", str(compare.HERE / "run-vectorizer.cjs"), str(compare.WORK), str(source), str(bits), str(svg),
            json.dumps(options)]


def jobs_for(prepared, quillmark, known_options, tolerances):
    """Every run of one sample: quillmark's series and the peers' settings, in each of its modes."""
    jobs = []
    alpha = "grey" in prepared.references
    for mode in prepared.sample.modes:
        series = settings.SERIES + (settings.COLOUR_SERIES if mode == "color" else [])
        series += settings.TRANSPARENT_SERIES if alpha and mode == "color" else []
        for name, options, needs in series:
            if not set(needs) <= known_options:
                continue
            for setting, point_options in settings.quillmark_points(mode, prepared.cutoff, tolerances):
                svg = prepared.scratch / ("%s-q-%s-%s.svg" % (mode, name, setting)).replace(" ", "_")
                command = [quillmark, "convert", "-q", *point_options, *options, str(prepared.image), "-o", str(svg)]
                jobs.append(Job(prepared, mode, "quillmark", name, setting, command, svg))
        for tool, setting, colours, options in settings.peer_points(mode):
            svg = prepared.scratch / ("%s-%s-%s.svg" % (mode, tool, setting)).replace(" ", "_")
            jobs.append(Job(prepared, mode, tool, "binary" if mode == "bw" else "colour", setting,
                            peer_command(tool, prepared, mode, colours, options, svg), svg))
    return jobs


def error_kinds(job):
    """The references a job's render is measured against, the first one being the one its curve plots."""
    kinds = ["thresholded", "fine", "white"] if job.mode == "bw" else ["white"]
    return kinds + (["grey"] if job.mode == "color" and "grey" in job.prepared.references else [])


def run_job(job, timeout):
    """Runs one trace and measures its file; the job's result holds bytes and errors, or the failure."""
    try:
        done = subprocess.run(job.command, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        job.result = {"failed": "timed out after %d s" % timeout}
        return job
    if done.returncode != 0 or not job.svg.is_file():
        lines = done.stderr.decode(errors="replace").strip().splitlines()
        job.result = {"failed": "exit %d: %s" % (done.returncode, lines[-1] if lines else "")}
        return job
    png = job.svg.with_suffix(".png")
    try:
        note = rd.render(job.svg, job.prepared.width, job.prepared.height, png)
    except subprocess.CalledProcessError as error:
        job.result = {"failed": "rsvg-convert: " + error.stderr.decode(errors="replace").strip()[:80]}
        return job
    rendered = rd.load_rgba(png)
    job.result = {"bytes": job.svg.stat().st_size, "note": note or ""}
    for kind in error_kinds(job):
        background = rd.MID_GREY if kind == "grey" else rd.WHITE
        job.result[kind] = rd.errors(rd.over(rendered, background), job.prepared.references[kind])
    return job


def known_quillmark_options(quillmark):
    """Which of the options that the series need this quillmark's convert --help lists."""
    text = subprocess.run([quillmark, "convert", "--help"], capture_output=True).stdout.decode(errors="replace")
    return {option for option in ("--precision", "--detail", "--palette") if option in text}


def frozen_copy(quillmark):
    """A copy of the binary under bench/work/rd/, so that a rebuild during the run changes nothing."""
    OUT.mkdir(parents=True, exist_ok=True)
    copy = OUT / "quillmark"
    shutil.copy2(quillmark, copy)
    return str(copy)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quillmark", default=str(HERE.parent / "build" / "quillmark"),
                        help="the quillmark executable (copied to bench/work/rd/ before the runs)")
    parser.add_argument("--bench-images", type=Path, default=HERE.parents[1] / "shared" / "bench-images",
                        help="folder of the sample images (default: shared/bench-images beside the checkout)")
    parser.add_argument("--large", action="store_true",
                        help="add the 12 MP photo, then time --detail 2 and 4 on it with bench/detail_cost.sh")
    parser.add_argument("--only", nargs="+", metavar="NAME", help="only these samples (names as in the tables)")
    parser.add_argument("--tolerances", nargs="+", type=float, default=[0.2, 0.5, 1.0, 2.0],
                        help="quillmark's tolerances of each curve (the default 0.2 is always added)")
    parser.add_argument("-j", "--jobs", type=int, default=min(6, os.cpu_count() or 1), help="runs at once")
    parser.add_argument("--timeout", type=int, default=900, help="seconds allowed per run")
    args = parser.parse_args()

    samples = SAMPLES + (LARGE_SAMPLES if args.large else [])
    if args.only:
        samples = [s for s in samples if s.name in args.only]
    tolerances = sorted(set(args.tolerances) | {settings.DEFAULT_TOLERANCE})
    quillmark = frozen_copy(args.quillmark)
    known = known_quillmark_options(quillmark)
    print("quillmark: %s (copied from %s); knows %s" % (quillmark, args.quillmark, ", ".join(sorted(known)) or
                                                        "neither --precision nor --detail: only today's series"))
    compare.install_tracers()
    prepared = [prepare(sample, args.bench_images) for sample in samples]
    jobs = [job for p in prepared for job in jobs_for(p, quillmark, known, tolerances)]
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        jobs = list(pool.map(lambda job: run_job(job, args.timeout), jobs))
    rd_report.write_tsv(jobs, OUT / "results.tsv")
    for p in prepared:
        for mode in p.sample.modes:
            rd_report.print_table(p, mode, [job for job in jobs if job.prepared is p and job.mode == mode])
    rd_report.print_defaults(prepared, jobs)
    rd_report.print_targets(prepared, jobs)
    rd_figures.plot(prepared, jobs, OUT / "curves.png")
    rd_figures.montages(prepared, jobs, OUT)
    print("\nwritten: %s, curves.png, montage-*.png" % (OUT / "results.tsv"))
    if args.large:
        print("\nTime and peak memory at 12 MP (bench/detail_cost.sh)", flush=True)
        subprocess.run(["bash", str(HERE / "detail_cost.sh"), quillmark], check=True,
                       env=dict(os.environ, QM_BENCH_IMAGES_DIR=str(args.bench_images)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
