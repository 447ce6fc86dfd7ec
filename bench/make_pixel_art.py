# Draws a pixel-art picture (128 x 96 pixels) of about 140 colours: sprites of shaded bands, one-pixel
# highlights and outlines on a transparent ground, and a dithered sky strip. Always the same bytes.
# Usage: /usr/bin/python3 bench/make_pixel_art.py OUT.png
import random
import sys

from PIL import Image

W, H = 128, 96
rng = random.Random(1)
img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
px = img.load()
# A sky strip of two dithered blues across the top.
for y in range(0, 12):
    for x in range(W):
        px[x, y] = (60, 120, 220, 255) if (x + y) % 2 or y < 4 else (120, 170, 240, 255)
# Sprites: discs of shaded bands, each of its own hue, with a dark outline and a highlight.
for n in range(36):
    cx, cy, r = rng.randint(10, W - 10), rng.randint(20, H - 10), rng.randint(4, 9)
    hue = [rng.randint(40, 255) for _ in range(3)]
    for y in range(cy - r - 1, cy + r + 2):
        for x in range(cx - r - 1, cx + r + 2):
            if not (0 <= x < W and 0 <= y < H):
                continue
            d2 = (x - cx) ** 2 + (y - cy) ** 2
            if d2 <= r * r:
                shade = 1.0 - 0.6 * ((x - cx + y - cy + 2 * r) / (4 * r))
                band = round(shade * 8) / 8
                px[x, y] = tuple(int(c * band) for c in hue) + (255,)
            elif d2 <= (r + 1) ** 2:
                px[x, y] = (24, 20, 28, 255)
    px[cx - r // 2, cy - r // 2] = (255, 255, 255, 255)
img.save(sys.argv[1], optimize=False)
