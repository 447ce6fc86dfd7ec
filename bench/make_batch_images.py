# Makes the 80 small images of the batch figures from the bench images: 40 photo crops (JPEG),
# 20 crops of the flat illustration, 10 sizes of the clipart, 5 of the line art and 5 of the logo
# (PNG). Usage: /usr/bin/python3 bench/make_batch_images.py BENCH_IMAGES_DIR OUT_DIR
import os
import sys
from PIL import Image

source, out = sys.argv[1], sys.argv[2]
os.makedirs(out, exist_ok=True)


def crops(name, count, size, extension):
    image = Image.open(os.path.join(source, name))
    w, h = image.size
    cw, ch = size
    for i in range(count):
        x = (i * 397) % (w - cw)
        y = (i * 211) % (h - ch)
        crop = image.crop((x, y, x + cw, y + ch))
        if extension == "jpg":
            crop = crop.convert("RGB")
        crop.save(os.path.join(out, "%s-%02d.%s" % (name.split(".")[0], i, extension)))


def sizes(name, count):
    image = Image.open(os.path.join(source, name))
    w, h = image.size
    for i in range(count):
        scale = 1.0 + 0.25 * i
        image.resize((int(w * scale), int(h * scale)), Image.LANCZOS).save(
            os.path.join(out, "%s-%02d.png" % (name.split(".")[0], i)))


crops("photo-ladybird.jpg", 40, (640, 400), "jpg")
crops("flat-desert-large.png", 20, (640, 420), "png")
sizes("clipart-watermelon.png", 10)
sizes("lineart-page-scan.png", 5)
sizes("logo-swirl-emblem.png", 5)
