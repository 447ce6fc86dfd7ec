#!/usr/bin/python3
"""Draws the window's pictures: the application icon, the drop hint and the two zoom cursors.

Run from anywhere: /usr/bin/python3 app/resources/make_pictures.py
The pictures are written beside this script and committed with it.
"""
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
INK = (40, 48, 64, 255)
ACCENT = (36, 120, 200, 255)


def icon():
    size = 256
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((8, 8, size - 8, size - 8), radius=48, fill=(250, 250, 252, 255),
                        outline=INK, width=6)
    # a traced outline: a Bezier-like swoosh made of short segments
    pts = []
    for i in range(41):
        t = i / 40.0
        x = 40 + 176 * t
        y = 190 - 150 * (3 * t * (1 - t) ** 2 * 0.2 + 3 * t * t * (1 - t) * 1.1 + t ** 3 * 0.6)
        pts.append((x, y))
    d.line(pts, fill=ACCENT, width=14, joint="curve")
    # the quill nib
    d.polygon([(150, 60), (210, 40), (190, 100), (120, 150)], fill=INK)
    d.line([(120, 150), (176, 76)], fill=(250, 250, 252, 255), width=4)
    for x, y in pts[::10]:
        d.rectangle((x - 7, y - 7, x + 7, y + 7), outline=INK, width=3)
    img.save(os.path.join(HERE, "Icon.png"))


def drop_hint():
    w, h = 220, 160
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    grey = (150, 156, 168, 255)
    # dashed frame
    dash, gap = 12, 8
    for x in range(10, w - 10, dash + gap):
        d.line([(x, 10), (min(x + dash, w - 10), 10)], fill=grey, width=4)
        d.line([(x, h - 10), (min(x + dash, w - 10), h - 10)], fill=grey, width=4)
    for y in range(10, h - 10, dash + gap):
        d.line([(10, y), (10, min(y + dash, h - 10))], fill=grey, width=4)
        d.line([(w - 10, y), (w - 10, min(y + dash, h - 10))], fill=grey, width=4)
    # arrow down into a tray
    cx = w // 2
    d.rectangle((cx - 10, 34, cx + 10, 84), fill=grey)
    d.polygon([(cx - 30, 84), (cx + 30, 84), (cx, 114)], fill=grey)
    d.line([(cx - 60, 110), (cx - 60, 130), (cx + 60, 130), (cx + 60, 110)], fill=grey, width=6)
    img.save(os.path.join(HERE, "drag-import.png"))


def cursor(name, plus):
    img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    cx, cy, r = 13, 13, 9  # the hot spot (13, 13) is the lens centre
    d.line([(cx + 6, cy + 6), (29, 29)], fill=(0, 0, 0, 255), width=6)
    d.line([(cx + 6, cy + 6), (28, 28)], fill=(255, 255, 255, 255), width=2)
    d.ellipse((cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1), fill=(0, 0, 0, 255))
    d.ellipse((cx - r + 2, cy - r + 2, cx + r - 2, cy + r - 2), fill=(255, 255, 255, 230))
    d.line([(cx - 4, cy), (cx + 4, cy)], fill=(0, 0, 0, 255), width=2)
    if plus:
        d.line([(cx, cy - 4), (cx, cy + 4)], fill=(0, 0, 0, 255), width=2)
    img.save(os.path.join(HERE, name))


if __name__ == "__main__":
    icon()
    drop_hint()
    cursor("cursor_zoomin.png", True)
    cursor("cursor_zoomout.png", False)
