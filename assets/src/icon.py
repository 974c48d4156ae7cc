#!/usr/bin/python3
"""Builds the window icon: a right-pointing arrow, light grey above its
centre line and black below, with a dark grey wedge shading the tail.

usage: icon.py ICO_OUT SVG_OUT [PNG_PREFIX]

The .ico holds a 32x32 and a 16x16 image, 4 bits per pixel with the
standard 16-colour palette and an AND transparency mask.  Pixels are not
drawn by hand: they follow from the few numbers in SIZES.  With PNG_PREFIX
the same two images are also written as PNG_PREFIX-16.png and -32.png, for
the desktop's icon theme.
"""

import struct
import sys
import zlib

# 16-colour VGA palette, index -> (r, g, b)
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, LIGHT, DARK = 0, 7, 8
TRANSPARENT = None

# size: (head column, head first row, head last row,
#        shaft first row, shaft last row, last light-grey row,
#        dark wedge width per shaft row from the top)
SIZES = {
    32: (19, 3, 28, 11, 20, 15, (1, 2, 3, 4, 5, 6, 5, 4, 3, 2)),
    16: (9, 1, 14, 5, 10, 7, (1, 2, 3, 3, 2, 1)),
}


def arrow_pixels(size):
    """Rows of palette indices (None = transparent), top row first."""
    head_col, head_top, head_bot, sh_top, sh_bot, last_light, wedge = SIZES[size]
    assert len(wedge) == sh_bot - sh_top + 1
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            if x < head_col:
                inside = sh_top <= y <= sh_bot
            else:
                k = x - head_col            # the head narrows one row per column
                inside = head_top + k <= y <= head_bot - k
            if not inside:
                row.append(TRANSPARENT)
            elif sh_top <= y <= sh_bot and x < wedge[y - sh_top]:
                row.append(DARK)
            else:
                row.append(LIGHT if y <= last_light else BLACK)
        rows.append(row)
    return rows


def dib(size):
    """BITMAPINFOHEADER + palette + XOR bitmap + AND mask, as in an .ico."""
    rows = arrow_pixels(size)
    xor_stride = ((size * 4 + 31) // 32) * 4
    and_stride = ((size + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):                 # bitmaps are stored bottom-up
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, c in enumerate(row):
            idx = 0 if c is TRANSPARENT else c
            line[x // 2] |= idx << (4 if x % 2 == 0 else 0)
            if c is TRANSPARENT:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += line
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0,
                         len(xor) + len(mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + bytes(xor) + bytes(mask)


def ico():
    images = [(s, dib(s)) for s in (32, 16)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in images:
        out += struct.pack("<BBBBHHII", s, s, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return out + b"".join(d for _, d in images)


def svg():
    """The 32x32 arrow as outlines on a 32-unit grid, for any scale."""
    head_col, head_top, head_bot, sh_top, sh_bot, last_light, wedge = SIZES[32]
    mid = last_light + 1                       # the light/black boundary line
    tip = (32, mid)
    upper = [(0, sh_top), (head_col, sh_top), (head_col, head_top), tip,
             (0, mid)]
    lower = [(0, mid), tip, (head_col, head_bot + 1), (head_col, sh_bot + 1),
             (0, sh_bot + 1)]
    widest = max(wedge)
    w = wedge.index(widest)
    tail = [(0, sh_top), (wedge[0], sh_top), (widest, sh_top + w + 0.5),
            (wedge[-1], sh_bot + 1), (0, sh_bot + 1)]

    def poly(pts, fill):
        return '  <polygon points="%s" fill="%s"/>\n' % (
            " ".join("%g,%g" % p for p in pts), fill)

    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" '
            'viewBox="0 0 32 32">\n'
            + poly(upper, "#c0c0c0") + poly(lower, "#000000")
            + poly(tail, "#808080") + "</svg>\n")


def png(size):
    """The pixel image of `size` as an 8-bit RGBA PNG, transparent where the
    .ico's mask is."""
    raw = bytearray()
    for row in arrow_pixels(size):
        raw.append(0)                          # filter type: none
        for c in row:
            raw += bytes(4) if c is TRANSPARENT else bytes(PALETTE[c] + (255,))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(
            ">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main():
    with open(sys.argv[1], "wb") as f:
        f.write(ico())
    with open(sys.argv[2], "w") as f:
        f.write(svg())
    if len(sys.argv) > 3:
        for size in SIZES:
            with open("%s-%d.png" % (sys.argv[3], size), "wb") as f:
                f.write(png(size))


if __name__ == "__main__":
    main()
