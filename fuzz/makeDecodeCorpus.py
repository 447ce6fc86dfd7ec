#!/usr/bin/env python3
"""Writes the seed files of the decoders' fuzz corpus (see decodeImageFileFuzz.cpp): small files of
every kind the decoder reads, some of them damaged on purpose. Uses the standard library only."""
import base64
import gzip
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HERE = os.path.join(ROOT, "fuzz", "decode-corpus")
FIXTURES = os.path.join(ROOT, "tests", "fixtures")


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, colour_type, rows, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    data = zlib.compress(b"".join(b"\0" + row for row in rows), 9)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", data)
            + chunk(b"IEND", b""))


def grey_png():
    return png(16, 16, 0, [bytes((x * 16 + y) & 255 for x in range(16)) for y in range(16)])


def rgba_png(extra=b""):
    return png(8, 8, 6, [bytes(v for x in range(8) for v in (x * 32, y * 32, 128, x * 32)) for y in range(8)],
               extra)


def srgb_chunks():
    return (chunk(b"sRGB", b"\0") + chunk(b"gAMA", struct.pack(">I", 45455))
            + chunk(b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000)))


def bmp():
    pixels = b"".join(bytes((0, 0, 255, 0, 255, 0)) + b"\0\0" for _ in range(2))
    info = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 14 + len(info)) + info + pixels


def gif():
    return (b"GIF89a\x02\x00\x02\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00"
            b",\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x03\x84\x1f\x05\x00;")


def svg(body):
    return (b'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            b'width="24" height="16">' + body + b"</svg>\n")


def pdf(content, compressed):
    data = zlib.compress(content) if compressed else content
    flate = b" /Filter /FlateDecode" if compressed else b""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 30 20] /Contents 4 0 R >>",
               b"<< /Length %d%s >>\nstream\n" % (len(data), flate) + data + b"\nendstream"]
    out, offsets = b"%PDF-1.4\n", []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 5\n0000000000 65535 f \n" + b"".join(b"%010d 00000 n \n" % o for o in offsets)
    return out + b"trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % xref


def pdf_with_object_stream():
    """A PDF 1.5 whose page tree is packed in a compressed object stream, found through a cross-reference
    stream."""
    tree = b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
    header = b"2 0 "
    packed = zlib.compress(header + tree)
    content = b"0 1 0 rg 0 0 20 10 re f\n"
    objects = {1: b"<< /Type /Catalog /Pages 2 0 R >>",
               3: b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 30 20] /Contents 4 0 R >>",
               4: b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
               5: b"<< /Type /ObjStm /N 1 /First %d /Length %d /Filter /FlateDecode >>\nstream\n"
                  % (len(header), len(packed)) + packed + b"\nendstream"}
    out, offsets = b"%PDF-1.5\n", {}
    for number, body in objects.items():
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    table = offsets[6] = len(out)
    rows = b"\0" + struct.pack(">IH", 0, 0xFFFF)
    for number in range(1, 7):
        rows += (b"\2" + struct.pack(">IH", 5, 0) if number == 2
                 else b"\1" + struct.pack(">IH", offsets[number], 0))
    data = zlib.compress(rows)
    out += (b"6 0 obj\n<< /Type /XRef /Size 7 /W [1 4 2] /Root 1 0 R /Length %d /Filter /FlateDecode >>\n"
            b"stream\n" % len(data) + data + b"\nendstream\nendobj\n")
    return out + b"startxref\n%d\n%%%%EOF\n" % table


def jpeg_cut_with_end(jpeg, percent):
    """The JPEG cut percent per cent into the data after its scan header, the end marker put back."""
    data = jpeg.index(b"\xff\xda") + 14
    return jpeg[: data + (len(jpeg) - data) * percent // 100] + b"\xff\xd9"


def jpeg_scan_header_cut(jpeg, into):
    """The JPEG up to into bytes into its scan header, then end markers."""
    return jpeg[: jpeg.index(b"\xff\xda") + into] + b"\xff\xd9" * 6


# A 4 x 4 lossless WebP picture's bitstream, as libwebp writes it: the frame of the animations below.
WEBP_FRAME = bytes.fromhex("2f03c00000071045 8efe0722a2ff01".replace(" ", ""))


def riff_chunk(kind, data):
    return kind + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def webp_animation(width, height):
    """A WebP animation of one 4 x 4 frame at the top left of a width x height canvas."""
    canvas = b"\x12\0\0\0" + struct.pack("<I", width - 1)[:3] + struct.pack("<I", height - 1)[:3]
    frame = (b"\0" * 6 + struct.pack("<I", 3)[:3] * 2 + struct.pack("<I", 100)[:3] + b"\0"
             + riff_chunk(b"VP8L", WEBP_FRAME))
    chunks = riff_chunk(b"VP8X", canvas) + riff_chunk(b"ANIM", b"\0" * 6) + riff_chunk(b"ANMF", frame)
    return b"RIFF" + struct.pack("<I", len(chunks) + 4) + b"WEBP" + chunks


def fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


def main():
    os.makedirs(HERE, exist_ok=True)
    photo = fixture("photo-ladybird-crop.jpg")
    shape = b'<rect width="12" height="16" fill="#c03"/><circle cx="18" cy="8" r="5"/>'
    seeds = {
        "grey.png": grey_png(),
        "rgba.png": rgba_png(),
        "srgb.png": rgba_png(srgb_chunks()),
        "cut.png": rgba_png()[:60],
        "logo.png": fixture("logo-emblem.png"),
        "photo.jpg": photo,
        "photo-cut.jpg": photo[: len(photo) // 2],
        "photo-cut-end.jpg": jpeg_cut_with_end(photo, 30),
        "photo-scan-header-cut.jpg": jpeg_scan_header_cut(photo, 11),
        "photo-no-scan-data.jpg": jpeg_scan_header_cut(photo, 14),
        "animation.webp": webp_animation(24, 16),
        "animation-empty-canvas.webp": webp_animation(20050, 20050),
        "tall-dashes.svg": b'<svg xmlns="http://www.w3.org/2000/svg" width="9" height="400000" viewBox="0 0 9 9">'
                           b'<circle cx="4" cy="4" r="4" fill="none" stroke="#000" stroke-dasharray=".01"/></svg>\n',
        "tall.svg": b'<svg xmlns="http://www.w3.org/2000/svg" width="9" height="20000" viewBox="0 0 9 9">'
                    b'<circle cx="4" cy="4" r="4"/></svg>\n',
        "two.bmp": bmp(),
        "two.gif": gif(),
        "two-cut.bmp": bmp()[:-4],
        "two-cut.gif": gif()[:-5],
        "shape.svg": svg(shape),
        "references.svg": svg(shape + b'<image width="4" height="4" xlink:href="/etc/hostname"/>'
                              b'<use xlink:href="other.svg#a"/>'),
        "data-image.svg": svg(b'<image width="8" height="8" href="data:image/png;base64,'
                              + base64.b64encode(grey_png()) + b'"/>'),
        "shape.svgz": gzip.compress(svg(shape), mtime=0),
        "page.pdf": pdf(b"1 0 0 rg 0 0 15 20 re f\n", False),
        "page-flate.pdf": pdf(b"0 0 1 rg 5 5 10 10 re f\n", True),
        "object-stream.pdf": pdf_with_object_stream(),
        "pages-loop.pdf": pdf(b"1 0 0 rg 0 0 15 20 re f\n", False).replace(b"/Kids [3 0 R]", b"/Kids [2 0 R]"),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
