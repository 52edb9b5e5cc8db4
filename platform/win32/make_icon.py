#!/usr/bin/env python3
"""Draws guideline.ico: a yellow line with its red band across a dark square and the
pale oval bubble below it, at 16 and 32 pixels, 32-bit colour with alpha."""
import struct
import sys

YELLOW, RED = (255, 255, 0, 255), (255, 0, 0, 255)
BUBBLE, DARK, CLEAR = (255, 255, 225, 255), (40, 40, 48, 255), (0, 0, 0, 0)


def pixel(size, x, y):
    s = size / 32.0
    band = int(12 * s)
    if band <= y < band + int(3 * s) or (s < 1 and y == band + 1):
        return RED if y < band + max(1, int(2 * s)) else YELLOW
    cx, cy, rx, ry = 11 * s, 22 * s, 9 * s, 7 * s
    if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1:
        return BUBBLE
    inset = int(2 * s)
    if inset <= x < size - inset and inset <= y < size - inset:
        return DARK
    return CLEAR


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


def main(path):
    images = [(size, image(size)) for size in (16, 32)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
