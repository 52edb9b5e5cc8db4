#!/usr/bin/env python3
"""Draws the program's icon: a yellow guide line with its red band across a dark square
and the pale oval bubble below it. One picture, two files:
  make_icon.py guideline.ico   the Windows icon, 16 and 32 pixels, 32-bit colour with alpha
  make_icon.py guideline.svg   the desktop icon (packaging/guideline.svg is this output)
The shapes are given on a 32 x 32 grid, the later ones over the earlier."""
import struct
import sys

YELLOW, RED = (255, 255, 0, 255), (255, 0, 0, 255)
BUBBLE, DARK, CLEAR = (255, 255, 225, 255), (40, 40, 48, 255), (0, 0, 0, 0)
GRID = 32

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


def pixel(size, x, y):
    scale = size / GRID
    colour = CLEAR
    for kind, a, b, c, d, fill in SHAPES:
        if kind == "rect":
            (x0, x1), (y0, y1) = _span(a, c, scale), _span(b, d, scale)
            inside = x0 <= x < x1 and y0 <= y < y1
        else:
            u, v = (x + 0.5) / scale, (y + 0.5) / scale
            inside = ((u - a) / c) ** 2 + ((v - b) / d) ** 2 <= 1
        if inside:
            colour = fill
    return colour


def image(size):
    rows = [[pixel(size, x, y) for x in range(size)] for y in range(size)]
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colour + bytes(mask)


def ico():
    images = [(size, image(size)) for size in (16, 32)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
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
