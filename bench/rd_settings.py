"""The settings that rate_distortion.py runs each tool at, and their labels in its tables."""

DEFAULT_TOLERANCE = 0.2  # quillmark's default --tolerance: every series is compared there
COLOURS = (4, 8, 16)
DEFAULT_COLOURS = 8  # quillmark's default -c, and the count the clip-art target is set at
PEER_DEFAULT = "default"
BLACK_AND_WHITE = [{"r": 0, "g": 0, "b": 0, "a": 255}, {"r": 255, "g": 255, "b": 255, "a": 255}]

# (series, quillmark options of every point of it, the options it needs the binary to know)
SERIES = [
    ("today", [], ()),
    ("p1", ["--precision", "1"], ("--precision",)),
    ("p2", ["--precision", "2"], ("--precision",)),
    ("p1 d2", ["--precision", "1", "--detail", "2"], ("--precision", "--detail")),
]
# Colour mode only: the palettes beside the octree's.
COLOUR_SERIES = [
    ("clean", ["--palette", "clean"], ("--palette",)),
    ("p1 clean", ["--precision", "1", "--palette", "clean"], ("--precision", "--palette")),
]
# Over grey, a transparent picture is only fair to a trace that keeps its transparency.
TRANSPARENT_SERIES = [
    ("today kt", ["--keep-transparency"], ()),
    ("p1 kt", ["--precision", "1", "--keep-transparency"], ("--precision",)),
]
# Each peer's own settings, beside its defaults: finer and coarser fits, fewer and more digits.
IMAGETRACER_BW = [(PEER_DEFAULT, {}), ("err 0.5", {"ltres": 0.5, "qtres": 0.5}), ("err 2", {"ltres": 2, "qtres": 2}),
                  ("round 0", {"roundcoords": 0}), ("round 2", {"roundcoords": 2})]
VECTORIZER_BW = [(PEER_DEFAULT, {}), ("digits 1", {"pathPrecision": 1}), ("digits 3", {"pathPrecision": 3}),
                 ("length 8", {"lengthThreshold": 8}), ("corner 90", {"cornerThreshold": 90})]
IMAGETRACER_COLOUR = [("err 0.5", {"ltres": 0.5, "qtres": 0.5}), ("err 2", {"ltres": 2, "qtres": 2}),
                      ("round 0", {"roundcoords": 0})]
VECTORIZER_COLOUR = [("digits 1", {"pathPrecision": 1}), ("length 8", {"lengthThreshold": 8}),
                     ("speckle 8", {"filterSpeckle": 8})]
VECTORIZER_BINARY = {"colorMode": 1}
# The vectorizer's binary mode reads 6 bits a channel, as its own black-and-white preset does.
VECTORIZER_BINARY_BITS = 6
VECTORIZER_COLOUR_BITS = 8


def tolerance_label(tolerance):
    return "t%g" % tolerance


def colour_label(colours, tolerance):
    return "c%d %s" % (colours, tolerance_label(tolerance))


def quillmark_points(mode, cutoff, tolerances):
    """(setting, options) of each point of a quillmark curve: bw at each tolerance; colour at each colour
    count at the default tolerance and at the default count at each tolerance."""
    if mode == "bw":
        return [(tolerance_label(t), ["-m", "bw", "--cutoff", str(cutoff), "--tolerance", "%g" % t]) for t in tolerances]
    points = [(colour_label(c, DEFAULT_TOLERANCE), ["-m", "color", "-c", str(c), "--tolerance", "%g" % DEFAULT_TOLERANCE])
              for c in COLOURS]
    return points + [(colour_label(DEFAULT_COLOURS, t), ["-m", "color", "-c", str(DEFAULT_COLOURS), "--tolerance", "%g" % t])
                     for t in tolerances if t != DEFAULT_TOLERANCE]


def peer_points(mode):
    """(tool, setting, colours, options) of each peer point in a mode."""
    if mode == "bw":
        return ([("imagetracerjs", s, 2, dict(o, pal=BLACK_AND_WHITE)) for s, o in IMAGETRACER_BW] +
                [("vectorizer", s, 0, dict(VECTORIZER_BINARY, **o)) for s, o in VECTORIZER_BW])
    points = []
    for tool, variants in (("imagetracerjs", IMAGETRACER_COLOUR), ("vectorizer", VECTORIZER_COLOUR)):
        points += [(tool, "c%d" % c, c, {}) for c in COLOURS]
        points += [(tool, "c%d %s" % (DEFAULT_COLOURS, s), DEFAULT_COLOURS, o) for s, o in variants]
    return points


def default_setting(tool, mode):
    """The setting at which the series are compared with each other: every tool's own default."""
    if tool == "quillmark":
        return tolerance_label(DEFAULT_TOLERANCE) if mode == "bw" else colour_label(DEFAULT_COLOURS, DEFAULT_TOLERANCE)
    return PEER_DEFAULT if mode == "bw" else "c%d" % DEFAULT_COLOURS


def at_default_colours(setting):
    """Whether a quillmark colour setting is at the default colour count (the clip-art target's curve)."""
    return setting.startswith("c%d " % DEFAULT_COLOURS)
