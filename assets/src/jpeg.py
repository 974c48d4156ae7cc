#!/usr/bin/python3
"""PNG -> JPEG for the schematics: white behind any transparency, quality
95 and no chroma subsampling (4:4:4), so that 2 px green and blue lines and
small blue text keep their colour and edges."""

import sys

from PIL import Image


def main():
    src, dst = sys.argv[1], sys.argv[2]
    im = Image.open(src).convert("RGBA")
    ground = Image.new("RGBA", im.size, (255, 255, 255, 255))
    ground.alpha_composite(im)
    ground.convert("RGB").save(dst, "JPEG", quality=95, subsampling=0)


if __name__ == "__main__":
    main()
