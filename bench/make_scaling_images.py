# Makes the pictures of the time-ratio figures: a one-pixel checkerboard at 0.16, 1, 2 and 4
# megapixels, and at 1, 4 and 12 megapixels a grey scan of paper with a little noise that
# `--cutoff 254` makes almost wholly ink.
# Usage: /usr/bin/python3 bench/make_scaling_images.py OUT_DIR
import os
import sys

import numpy as np
from PIL import Image

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
rng = np.random.default_rng(1)
for side, name in ((400, "0.16mp"), (1000, "1mp"), (1414, "2mp"), (2000, "4mp")):
    y, x = np.mgrid[0:side, 0:side]
    Image.fromarray(np.where((x + y) % 2 == 0, 0, 255).astype(np.uint8)).save(f"{out}/checker-{name}.png")
for side, name in ((1000, "1mp"), (2000, "4mp")):
    # Paper at grey 245 with a spread of 6: nearly every pixel falls below the cutoff of 254.
    scan = rng.normal(245, 6, (side, side)).clip(0, 255).astype(np.uint8)
    Image.fromarray(scan).save(f"{out}/scan-{name}.png")
# The same scan at 12 megapixels, where bench/cancel_latency.py shows how soon a stop takes effect.
Image.fromarray(rng.normal(245, 6, (3000, 4000)).clip(0, 255).astype(np.uint8)).save(f"{out}/scan-12mp.png")
