#!/usr/bin/python3
# Writes two_layer_outlines.dxf from the fixture that DxfGoldenTest builds, by an independent
# implementation of the drawing format. Run it only when the expected drawing is meant to change:
#   /usr/bin/python3 dxf_reference.py > outlines.dxf
import math
import sys

import numpy

WIDTH, HEIGHT = 640, 480

# (red, green, blue, outlines); an outline is a list of (type, pt1, pt2, pt3).
LAYERS = [
    (0, 0, 0, [[(1, (100, 100), None, None),
                (3, (100, 40), (220, 40), (220, 100)),
                (2, (160, 160), (100, 100), None)]]),
    (255, 255, 255, [[(1, (10, 10), None, None),
                      (2, (30, 10), (30, 30), None),
                      (7, (99, 99), (99, 99), (99, 99)),
                      (2, (10, 30), (10, 10), None)]]),
    (255, 0, 0, [[(1, (300, 300), None, None),
                  (3, (310, 300), (330, 300), (340, 300)),
                  (2, (340, 320), (300, 300), None)]]),
    (127, 255, 129, [[(1, (0, 480), None, None),
                      (3, (25, 456), (15, 463), (29, 460)),
                      (3, (29, 470), (10, 480), (0, 480))]]),
    (0, 0, 255, []),
]

PALETTE_ROWS = """0,0,0;255,0,0;255,255,0;0,255,0;0,255,255;0,0,255;255,0,255;255,255,255;128,128,128;192,192,192
255,0,0;255,127,127;204,0,0;204,102,102;153,0,0;153,76,76;127,0,0;127,63,63;76,0,0;76,38,38
255,63,0;255,159,127;204,51,0;204,127,102;153,38,0;153,95,76;127,31,0;127,79,63;76,19,0;76,47,38
255,127,0;255,191,127;204,102,0;204,153,102;153,76,0;153,114,76;127,63,0;127,95,63;76,38,0;76,57,38
255,191,0;255,223,127;204,153,0;204,178,102;153,114,0;153,133,76;127,95,0;127,111,63;76,57,0;76,66,38
255,255,0;255,255,127;204,204,0;204,204,102;153,153,0;153,153,76;127,127,0;127,127,63;76,76,0;76,76,38
191,255,0;223,255,127;153,204,0;178,204,102;114,153,0;133,153,76;95,127,0;111,127,63;57,76,0;66,76,38
127,255,0;191,255,127;102,204,0;153,204,102;76,153,0;114,153,76;63,127,0;95,127,63;38,76,0;57,76,38
63,255,0;159,255,127;51,204,0;127,204,102;38,153,0;95,153,76;31,127,0;79,127,63;19,76,0;47,76,38
0,255,0;127,255,127;0,204,0;102,204,102;0,153,0;76,153,76;0,127,0;63,127,63;0,76,0;38,76,38
0,255,63;127,255,129;0,204,51;102,204,127;0,153,38;76,153,95;0,127,31;63,127,79;0,76,19;38,76,47"""


def palette_prefix():
    return [tuple(int(c) for c in e.split(",")) for row in PALETTE_ROWS.split("\n") for e in row.split(";")]


def color_number(rgb):
    # The fixture's colours all lie within the first 102 entries, where their nearest entry is.
    best, best_d = 0, sum(abs(c) for c in rgb)
    for i, entry in enumerate(palette_prefix()):
        d = sum(abs(a - b) for a, b in zip(entry, rgb))
        if i > 0 and d < best_d:
            best, best_d = i, d
    return best


out = []


def group(code, value):
    out.append("%3d" % code)
    out.append(value)


def vertex(p, bulge):
    group(0, "VERTEX")
    group(8, "0")
    group(10, "%f" % p[0])
    group(20, "%f" % p[1])
    group(42, "%f" % bulge)


def arc_pair(S, T, E):
    v = (S[0] - T[0], S[1] - T[1])
    w = (E[0] - T[0], E[1] - T[1])
    if v[0] * w[1] - v[1] * w[0] == 0:
        vertex(S, 0.0)
        return
    vv = v[0] * v[0] + v[1] * v[1]
    ww = w[0] * w[0] + w[1] * w[1]
    s = 2 * (v[0] * w[0] + v[1] * w[1]) + vv + ww
    if s == 0:
        vertex(S, 0.0)
        return
    r = math.sqrt(vv * ww)
    q = 2 * r + vv + ww
    t = (q - math.sqrt(q * q - 4 * r * s)) / s
    G = (T[0] + ((E[0] - S[0]) * 0.5 + S[0] - T[0]) * t, T[1] + ((E[1] - S[1]) * 0.5 + S[1] - T[1]) * t)
    u = (S[0] - G[0], S[1] - G[1])
    k1 = v[1] * u[0] - v[0] * u[1]
    b1 = 0.0 if k1 == 0 else (math.sqrt(vv * (u[0] * u[0] + u[1] * u[1])) - (v[0] * u[0] + v[1] * u[1])) / k1
    z = (E[0] - G[0], E[1] - G[1])
    k2 = w[0] * z[1] - w[1] * z[0]
    b2 = 0.0 if k2 == 0 else (math.sqrt(ww * (z[0] * z[0] + z[1] * z[1])) - (w[0] * z[0] + w[1] * z[1])) / k2
    vertex(S, -b1)
    vertex(G, -b2)


def to_dxf(p):
    return (float(p[0]), float(numpy.float32(HEIGHT) - numpy.float32(p[1])))


group(999, 'DXF data, created by "QUILLMARK" "VERSION"')
for code, value in [(0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, "AC1006"), (9, "$EXTMIN"),
                    (10, "%f" % 0.0), (20, "%f" % 0.0), (30, "%f" % 0.0), (9, "$EXTMAX"),
                    (10, "%f" % WIDTH), (20, "%f" % HEIGHT), (30, "%f" % 0.0), (0, "ENDSEC"),
                    (0, "SECTION"), (2, "ENTITIES")]:
    group(code, value)
for red, green, blue, outlines in reversed(LAYERS):
    number = color_number((red, green, blue))
    for outline in outlines:
        for code, value in [(0, "POLYLINE"), (8, "0"), (66, "1"), (70, "1"), (62, "%d" % number)]:
            group(code, value)
        last, previous = None, 0
        for kind, p1, p2, p3 in outline:
            if kind == 1:
                last = to_dxf(p1)
                vertex(last, 0.0)
            elif kind == 2:
                if previous == 3:
                    vertex(last, 0.0)
                vertex(to_dxf(p1), 0.0)
                last = to_dxf(p2)
                vertex(last, 0.0)
            elif kind == 3:
                A, P1, P2, B = last, to_dxf(p1), to_dxf(p2), to_dxf(p3)
                Q1 = (A[0] + (P1[0] - A[0]) * 0.75, A[1] + (P1[1] - A[1]) * 0.75)
                Q2 = (B[0] + (P2[0] - B[0]) * 0.75, B[1] + (P2[1] - B[1]) * 0.75)
                M = (Q1[0] + (Q2[0] - Q1[0]) * 0.5, Q1[1] + (Q2[1] - Q1[1]) * 0.5)
                arc_pair(A, Q1, M)
                arc_pair(M, Q2, B)
                last = B
            previous = kind
        group(0, "SEQEND")
group(0, "ENDSEC")
group(0, "EOF")
sys.stdout.write("".join(line + "\n" for line in out))
