# Makes the 48-megapixel photo of the memory figures: the 12 MP bench photo tiled 2 x 2, each tile
# mirrored so that the picture runs on across the seams (8756 x 5472 pixels, a JPEG).
# Usage: /usr/bin/python3 bench/make_large_photo.py BENCH_IMAGES_DIR OUT.jpg
import sys
from PIL import Image, ImageOps

tile = Image.open(sys.argv[1] + "/photo-ladybird-12mp-upscaled.jpg").convert("RGB")
w, h = tile.size
out = Image.new("RGB", (2 * w, 2 * h))
out.paste(tile, (0, 0))
out.paste(ImageOps.mirror(tile), (w, 0))
out.paste(ImageOps.flip(tile), (0, h))
out.paste(ImageOps.flip(ImageOps.mirror(tile)), (w, h))
out.save(sys.argv[2], quality=92)
