# Draws a scanned graph (480 x 320 pixels): axes, grid lines, a plotted curve, tick marks and labels
# on slightly grey, uneven paper, softened and speckled as a scanner leaves it. Always the same bytes.
# Usage: /usr/bin/python3 bench/make_graph_scan.py OUT.png
import math
import random
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

W, H = 480, 320
LEFT, RIGHT, TOP, BOTTOM = 60, 460, 20, 270  # the plot's frame

random.seed(21)
img = Image.new("L", (W, H), 235)
d = ImageDraw.Draw(img)
font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 13)

# Grid lines, thinner and a little lighter than the axes.
for i in range(1, 10):
    x = LEFT + (RIGHT - LEFT) * i // 10
    d.line([(x, TOP), (x, BOTTOM)], fill=80, width=1)
for i in range(1, 5):
    y = BOTTOM - (BOTTOM - TOP) * i // 5
    d.line([(LEFT, y), (RIGHT, y)], fill=80, width=1)

# Axes with ticks and labels.
d.line([(LEFT, TOP), (LEFT, BOTTOM), (RIGHT, BOTTOM)], fill=20, width=3)
for i in range(0, 11):
    x = LEFT + (RIGHT - LEFT) * i // 10
    d.line([(x, BOTTOM), (x, BOTTOM + 6)], fill=20, width=2)
    d.text((x, BOTTOM + 9), str(i), font=font, fill=20, anchor="ma")
for i in range(0, 6):
    y = BOTTOM - (BOTTOM - TOP) * i // 5
    d.line([(LEFT - 6, y), (LEFT, y)], fill=20, width=2)
    d.text((LEFT - 10, y), f"{i * 0.2:.1f}", font=font, fill=20, anchor="rm")
d.text(((LEFT + RIGHT) // 2, H - 4), "time (s)", font=font, fill=20, anchor="md")

# The plotted curve: a damped oscillation settling at 0.6.
points = []
for k in range(0, 401):
    t = k / 40.0
    v = 0.6 + 0.35 * math.exp(-0.35 * t) * math.cos(2.2 * t)
    points.append((LEFT + (RIGHT - LEFT) * t / 10.0, BOTTOM - (BOTTOM - TOP) * v))
d.line(points, fill=10, width=3, joint="curve")

# The scan: uneven light across the page, the optics' softening, the sensor's noise.
shade = Image.linear_gradient("L").resize((W, H)).point(lambda v: v * 30 // 255)
pixels = img.load()
shades = shade.load()
for y in range(H):
    for x in range(W):
        pixels[x, y] = max(0, min(255, pixels[x, y] - shades[x, y] + random.randint(-12, 12)))
img = img.filter(ImageFilter.GaussianBlur(0.7))
img.save(sys.argv[1], optimize=False)
