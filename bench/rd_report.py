"""The tables and the targets of rate_distortion.py."""

import rd_measure as rd
import rd_settings as settings

# The targets: line art at -m bw --precision 1 --detail 2 against the better peer's binary
# mode at its defaults, within that peer's bytes; clip art at -c 8 --precision 1 against today's.
LINE_ART_SERIES = "p1 d2"
LINE_ART_ERROR_RATIO = 0.6
CLIP_ART_SERIES = "p1"
CLIP_ART_ERROR_RATIO = 0.7
CLIP_ART_BYTES_RATIO = 1.1
KINDS_LABEL = {"thresholded": "thr", "fine": "fine", "white": "white", "grey": "grey"}
KINDS = tuple(KINDS_LABEL)


def primary(job):
    """The error kind a job's curve is drawn and judged in: the thresholded picture for bw, else white."""
    return "thresholded" if job.mode == "bw" else "white"


def at_default(job):
    return job.setting == settings.default_setting(job.tool, job.mode)


def kinds_of(jobs):
    return [kind for kind in KINDS if any(kind in job.result for job in jobs)]


def write_tsv(jobs, path):
    """One line per run: sample, mode, tool, series, setting, bytes, then MAE and PSNR per error kind."""
    kinds = KINDS
    lines = ["\t".join(["sample", "mode", "tool", "series", "setting", "bytes"] +
                       ["%s_%s" % (measure, kind) for kind in kinds for measure in ("mae", "psnr")] + ["note"])]
    for job in jobs:
        values = [job.prepared.sample.name, job.mode, job.tool, job.series, job.setting,
                  str(job.result.get("bytes", ""))]
        for kind in kinds:
            values += ["%.4f" % v for v in job.result[kind]] if kind in job.result else ["", ""]
        lines.append("\t".join(values + [job.result.get("failed") or job.result.get("note", "")]))
    path.write_text("\n".join(lines) + "\n")


def format_row(job, kinds):
    if "failed" in job.result:
        return "%-13s %-9s %-14s  failed: %s" % (job.tool, job.series, job.setting, job.result["failed"])
    cells = "".join(" %7.2f %6.2f" % job.result[kind] for kind in kinds)
    return "%-13s %-9s %-14s %9d%s %s" % (job.tool, job.series, job.setting, job.result["bytes"], cells,
                                          "(read only with --unlimited)" if job.result["note"] else "")


def header(kinds):
    cells = "".join(" %7s %6s" % ("MAE " + KINDS_LABEL[k], "PSNR") for k in kinds)
    return "%-13s %-9s %-14s %9s%s" % ("tool", "series", "setting", "bytes", cells)


def print_table(prepared, mode, jobs):
    """Every run of one sample in one mode, with its bytes and errors."""
    kinds = kinds_of(jobs)
    cutoff = ", cutoff %d for every tool" % prepared.cutoff if mode == "bw" else ""
    print("\n%s, %s mode (%d x %d%s)" % (prepared.sample.name, mode, prepared.width, prepared.height, cutoff))
    print(header(kinds))
    for job in jobs:
        print(format_row(job, kinds))


def print_defaults(prepared, jobs):
    """Each series at its tool's default setting, with bytes and primary error as ratios to today's."""
    print("\nAt default settings (bw: tolerance %g; colour: %d colours, tolerance %g; peers: their defaults);" % (
        settings.DEFAULT_TOLERANCE, settings.DEFAULT_COLOURS, settings.DEFAULT_TOLERANCE))
    print("ratios are to quillmark today")
    for p in prepared:
        for mode in p.sample.modes:
            rows = [job for job in jobs if job.prepared is p and job.mode == mode and at_default(job)
                    and "failed" not in job.result]
            kinds = kinds_of(rows)
            today = next((job for job in rows if job.tool == "quillmark" and job.series == "today"), None)
            print("\n%s, %s mode" % (p.sample.name, mode))
            print(header(kinds) + "   bytes  error")
            for job in rows:
                ratios = ""
                if today:
                    kind = primary(job)
                    ratios = "   %5.2fx %5.2fx" % (job.result["bytes"] / today.result["bytes"],
                                                   job.result[kind][0] / today.result[kind][0])
                print(format_row(job, kinds) + ratios)


def curve(jobs, prepared, mode, tool, series, kind, keep=lambda setting: True):
    """(bytes, MAE) of the runs of one series whose setting is kept."""
    return [(job.result["bytes"], job.result[kind][0]) for job in jobs
            if job.prepared is prepared and job.mode == mode and job.tool == tool and job.series == series
            and keep(job.setting) and "failed" not in job.result]


def line_art_target(prepared, jobs, kind):
    """Prints the line-art target for one sample against one reference; returns True when met, None when it
    could not be judged."""
    name = "%-13s line art, %-5s" % (prepared.sample.name, KINDS_LABEL[kind] + ":")
    peers = [job for job in jobs if job.prepared is prepared and job.mode == "bw" and job.tool != "quillmark"
             and at_default(job) and "failed" not in job.result]
    points = curve(jobs, prepared, "bw", "quillmark", LINE_ART_SERIES, kind)
    if not peers or not points:
        print("%s not judged (no %s series or no peer)" % (name, LINE_ART_SERIES))
        return None
    best = min(peers, key=lambda job: job.result[kind][0])
    budget, peer_error = best.result["bytes"], best.result[kind][0]
    error = rd.error_at(points, budget)
    if error is None:
        print("%s MISSED, no point within %s's %d bytes (smallest %d)" % (
            name, best.tool, budget, min(size for size, _ in points)))
        return False
    met = error <= LINE_ART_ERROR_RATIO * peer_error
    print("%s MAE %.2f at %s's %d bytes vs its %.2f: %.2f (at most %.2f) %s" % (
        name, error, best.tool, budget, peer_error, error / peer_error, LINE_ART_ERROR_RATIO, "met" if met else "MISSED"))
    return met


def clip_art_target(prepared, jobs):
    """Prints the clip-art target for one sample; returns True when met, None when it could not be judged."""
    today = next((job for job in jobs if job.prepared is prepared and job.mode == "color" and job.tool == "quillmark"
                  and job.series == "today" and at_default(job) and "failed" not in job.result), None)
    points = curve(jobs, prepared, "color", "quillmark", CLIP_ART_SERIES, "white", settings.at_default_colours)
    if today is None or not points:
        print("%-13s clip art: not judged (no %s series)" % (prepared.sample.name, CLIP_ART_SERIES))
        return None
    budget = CLIP_ART_BYTES_RATIO * today.result["bytes"]
    error = rd.error_at(points, budget)
    base = today.result["white"][0]
    if error is None:
        print("%-13s clip art: MISSED, no -c 8 %s point within %d bytes" % (prepared.sample.name, CLIP_ART_SERIES, budget))
        return False
    met = error <= CLIP_ART_ERROR_RATIO * base
    print("%-13s clip art: MAE %.2f within %.0f bytes (%.1f x today's %d) vs today's %.2f: %.2f (at most %.2f) %s" % (
        prepared.sample.name, error, budget, CLIP_ART_BYTES_RATIO, today.result["bytes"], base, error / base,
        CLIP_ART_ERROR_RATIO, "met" if met else "MISSED"))
    return met


def print_targets(prepared, jobs):
    """The issue's two targets, each judged at a byte budget along the curve (see rd_measure.error_at).

    Line art is judged against the thresholded picture, and also against the fine threshold, which
    does not hold the thresholded picture's pixel staircase against a trace that follows the true edge.
    """
    print("\nTargets: line art at -m bw --precision 1 --detail 2 against the better peer at its binary defaults,")
    print("within that peer's bytes; clip art at -c 8 --precision 1 within 1.1 x today's bytes")
    verdicts = {"thresholded": [], "fine": [], "white": []}
    for p in prepared:
        if "bw" in p.sample.modes and p.sample.kind in ("lineart", "logo"):
            for kind in ("thresholded", "fine"):
                verdicts[kind].append(line_art_target(p, jobs, kind))
        if p.sample.kind == "clipart":
            verdicts["white"].append(clip_art_target(p, jobs))
    for kind, found in verdicts.items():
        judged = [v for v in found if v is not None]
        if found:
            print("against %-11s %d of %d targets met (%d not judged)" % (
                kind, sum(judged), len(judged), len(found) - len(judged)))
