# Draws a 600-dpi A4 page of black text on white (4961 x 7016 pixels, about 35 megapixels).
# Usage: /usr/bin/python3 bench/make_a4_scan.py OUT.png
import random, sys
from PIL import Image, ImageDraw, ImageFont
W, H = 4961, 7016   # A4 at 600 dpi
img = Image.new("L", (W, H), 255)
d = ImageDraw.Draw(img)
font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", 58)
random.seed(4)
words = "the quick brown fox jumps over lazy dog vector trace outline curve corner polygon scan page".split()
y = 420
while y < H - 420:
    line = " ".join(random.choice(words) for _ in range(14))
    d.text((400, y), line, font=font, fill=random.randint(0, 40))
    y += 96
img.save(sys.argv[1], optimize=False)
