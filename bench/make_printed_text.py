# Draws clean printed text (480 x 176 pixels): black anti-aliased lines of text from 9 to 28 pixels
# high on white, with the commas, i-dots and hairline serifs that a trace loses first. Always the
# same bytes.
# Usage: /usr/bin/python3 bench/make_printed_text.py OUT.png
import sys

from PIL import Image, ImageDraw, ImageFont

W, H = 480, 176
FONTS = "/usr/share/fonts/truetype/dejavu/"
# (font file, pixel size, text): the smallest sizes are where pixel-rounded outlines melt.
LINES = [
    ("DejaVuSans.ttf", 9, "hello, world; minimal jiggle in fine print: i, j, l, 1, 7, ;:"),
    ("DejaVuSans.ttf", 11, "hello, world; the quick brown fox jumps over the lazy dog."),
    ("DejaVuSerif.ttf", 13, "Serifs, commas, dots: illicit ink in little italics."),
    ("DejaVuSans.ttf", 16, "hello, world; vector outlines at 16 px"),
    ("DejaVuSerif.ttf", 20, "Quality, fidelity, minimality"),
    ("DejaVuSans-Bold.ttf", 28, "hello, trace 0123"),
]

img = Image.new("L", (W, H), 255)
d = ImageDraw.Draw(img)
y = 12
for name, size, text in LINES:
    d.text((14, y), text, font=ImageFont.truetype(FONTS + name, size), fill=0)
    y += size * 2 - size // 3
img.save(sys.argv[1], optimize=False)
