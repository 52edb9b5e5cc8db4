#!/usr/bin/env python3
"""Draws the program's icon: a yellow guide line with its red band across a dark square
and the pale oval bubble below it. One picture, two files:
  make_icon.py guideline.ico   the Windows icon: 16, 24, 32 and 48 pixels as 32-bit
                               bitmaps with alpha, 256 pixels as PNG (Explorer's large views)
  make_icon.py guideline.svg   the desktop icon (packaging/guideline.svg is this output)
The shapes are given on a 32 x 32 grid, the later ones over the earlier."""
import struct
import sys
import zlib

YELLOW, RED = (255, 255, 0, 255), (255, 0, 0, 255)
BUBBLE, DARK, CLEAR = (255, 255, 225, 255), (40, 40, 48, 255), (0, 0, 0, 0)
GRID = 32
# The icon's images: each size up to 48 as a bitmap, the larger ones as PNG.
SIZES = (16, 24, 32, 48, 256)
PNG_FROM = 256
# An oval's edge pixel takes the mean colour of SAMPLES x SAMPLES points inside it.
SAMPLES = 4

# ("rect", x, y, width, height, colour) or ("ellipse", cx, cy, rx, ry, colour)
SHAPES = [
    ("rect", 2, 2, 28, 28, DARK),
    ("ellipse", 11, 22, 9, 7, BUBBLE),
    ("rect", 0, 12, 32, 2, RED),  # the line's band ...
    ("rect", 0, 14, 32, 1, YELLOW),  # ... and its own colour
]


def _span(start, length, scale):
    """The pixel rows (columns) a rectangle's side covers: at least one, so that the
    line's one-unit band stays visible at 16 pixels."""
    first = int(start * scale + 0.5)
    return first, max(first + 1, int((start + length) * scale + 0.5))


def _inside_oval(oval, u, v):
    _, cx, cy, rx, ry, _ = oval
    return ((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2 <= 1


def _colour_at(size, x, y, u, v):
    """The colour of the topmost shape at the point (u, v) of the grid, in pixel (x, y):
    rectangles cover whole pixels, ovals the points inside them."""
    scale = size / GRID
    colour = CLEAR
    for shape in SHAPES:
        kind, a, b, c, d, fill = shape
        if kind == "rect":
            (x0, x1), (y0, y1) = _span(a, c, scale), _span(b, d, scale)
            inside = x0 <= x < x1 and y0 <= y < y1
        else:
            inside = _inside_oval(shape, u, v)
        if inside:
            colour = fill
    return colour


def _on_an_edge(size, x, y):
    """Whether an oval's edge crosses pixel (x, y): its corners are not all on one side."""
    scale = size / GRID
    corners = [((x + i) / scale, (y + j) / scale) for i in (0, 1) for j in (0, 1)]
    return any(
        len({_inside_oval(shape, u, v) for u, v in corners}) > 1
        for shape in SHAPES
        if shape[0] == "ellipse"
    )


def pixel(size, x, y):
    scale = size / GRID
    if not _on_an_edge(size, x, y):
        return _colour_at(size, x, y, (x + 0.5) / scale, (y + 0.5) / scale)
    steps = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]
    colours = [
        _colour_at(size, x, y, (x + i) / scale, (y + j) / scale) for i in steps for j in steps
    ]
    # The mean of the colours weighted by their alpha, and the mean alpha.
    alpha = sum(c[3] for c in colours)
    if alpha == 0:
        return CLEAR
    mean = [round(sum(c[k] * c[3] for c in colours) / alpha) for k in range(3)]
    return (*mean, round(alpha / len(colours)))


def rows(size):
    return [[pixel(size, x, y) for x in range(size)] for y in range(size)]


def bitmap(size):
    """A 32-bit DIB with its AND mask, bottom row first, as an icon holds it."""
    picture = rows(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(picture) for r, g, b, a in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(picture):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colour + bytes(mask)


def png(size):
    """An 8-bit RGBA PNG, top row first."""

    def chunk(kind, data):
        return (
            struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        )

    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def image(size):
    return png(size) if size >= PNG_FROM else bitmap(size)


def ico():
    images = [(size, image(size)) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        side = size % 256  # 0 stands for 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def svg():
    def fill(rgba):
        return "#%02x%02x%02x" % rgba[:3]

    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{GRID}" height="{GRID}" '
        f'viewBox="0 0 {GRID} {GRID}">',
        "  <title>guideline</title>",
    ]
    for kind, a, b, c, d, colour in SHAPES:
        if kind == "rect":
            lines.append(
                f'  <rect x="{a}" y="{b}" width="{c}" height="{d}" fill="{fill(colour)}"/>'
            )
        else:
            lines.append(f'  <ellipse cx="{a}" cy="{b}" rx="{c}" ry="{d}" fill="{fill(colour)}"/>')
    lines.append("</svg>")
    return ("\n".join(lines) + "\n").encode()


def main(path):
    data = svg() if path.endswith(".svg") else ico()
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
