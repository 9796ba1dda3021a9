#!/usr/bin/env python3
"""Draws the picture of Strendal's cancel button: a red round "stop" sign
with a white bar, soft alpha edges and a light rim, 38 x 38 pixels.

    draw-stop-sign.py OUT.bmp              writes the picture as a bitmap file
    draw-stop-sign.py --form FORM          puts it into the stored form FORM as
                                           cmdCancel's `picpng = bytes ...` key

The bytes are a 32-bit bottom-up Windows bitmap with a 54-byte header and
premultiplied blue, green, red, alpha pixels: the layout the button keeps its
picture in, so it loads back unchanged. Edges are smoothed by 5x5
supersampling.
"""
import base64
import math
import re
import struct
import sys

SIZE = 38
SAMPLES = 5


def sign(x, y):
    """Colour (r, g, b, a) of the sign at (x, y) in the unit square."""
    dx, dy = x - 0.5, y - 0.5
    d = math.hypot(dx, dy)
    if d > 0.48:
        return (0, 0, 0, 0)
    if d > 0.44:                                   # dark rim
        return (120, 14, 14, 255)
    if d > 0.40:                                   # white ring
        return (250, 246, 246, 255)
    if abs(dy) < 0.075 and abs(dx) < 0.27:         # the bar
        return (255, 255, 255, 255)
    # Red face, lighter towards the top left, as if lit from there.
    light = max(0.0, 1.0 - math.hypot(x - 0.36, y - 0.30) / 0.55)
    return (int(196 + 50 * light), int(28 + 40 * light), int(32 + 40 * light), 255)


def pixels():
    """Rows top-down of premultiplied (b, g, r, a) tuples."""
    rows = []
    n = SAMPLES * SAMPLES
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    cr, cg, cb, ca = sign((px + (sx + 0.5) / SAMPLES) / SIZE,
                                          (py + (sy + 0.5) / SAMPLES) / SIZE)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            # Premultiplied: each colour is its average weighted by alpha.
            alpha = round(a / n)
            row.append(tuple(min(alpha, round(c / (255 * n))) for c in (b, g, r)) + (alpha,))
        rows.append(row)
    return rows


def bitmap_bytes():
    image = bytearray()
    for row in reversed(pixels()):                 # bottom-up
        for b, g, r, a in row:
            image += bytes((b, g, r, a))
    header = struct.pack("<2sIIIIiiHHIIiiII", b"BM", 54 + len(image), 0, 54, 40,
                         SIZE, SIZE, 1, 32, 0, len(image), 0, 0, 0, 0)
    return header + bytes(image)


def form_lines(data, indent):
    """`picpng = bytes ...` wrapped at 76 base64 characters a line."""
    text = base64.b64encode(data).decode("ascii")
    chunks = [text[i:i + 76] for i in range(0, len(text), 76)]
    lead = indent + "picpng = bytes "
    lines = [lead + chunks[0]]
    lines += [" " * len(lead) + c for c in chunks[1:]]
    return " \\\n".join(lines) + "\n"


def update_form(path):
    with open(path, encoding="utf-8") as f:
        form = f.read()
    # The key and its continuation lines, wherever it sits in cmdCancel.
    pattern = re.compile(r"^([ \t]*)picpng[ \t]*=[^\n]*?(?:\\\n[^\n]*?)*\n", re.M | re.I)
    match = pattern.search(form)
    if not match:
        sys.exit(f"{path}: no picpng key to replace")
    form = form[:match.start()] + form_lines(bitmap_bytes(), match.group(1)) + form[match.end():]
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(form)


def main(argv):
    if len(argv) == 3 and argv[1] == "--form":
        update_form(argv[2])
    elif len(argv) == 2 and not argv[1].startswith("-"):
        with open(argv[1], "wb") as f:
            f.write(bitmap_bytes())
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
