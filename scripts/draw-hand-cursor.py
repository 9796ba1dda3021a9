#!/usr/bin/env python3
"""Draws the hand pointer of the push button's HandPointer: a white pointing
hand with a black outline and soft alpha edges, 32 x 32 pixels, the hot spot
at the tip of the index finger. The programs ship it as cursor resource 101
(controls/button/HandPointer.rc).

    draw-hand-cursor.py OUT.cur      writes the cursor file

The file holds one 32-bit image with straight alpha and an AND mask that is
set where the image is fully transparent, so that systems without alpha
cursors show the same shape. Edges are smoothed by 4x4 supersampling.
"""
import math
import struct
import sys

SIZE = 32
SAMPLES = 4
HOTSPOT = (11, 1)
OUTLINE = 1.1   # pixels of black round the white hand


def capsule(px, py, ax, ay, bx, by):
    """Distance from (px, py) to the segment (ax, ay)-(bx, by)."""
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy or 1.0)))
    return math.hypot(px - ax - t * vx, py - ay - t * vy)


def box(px, py, left, top, right, bottom, radius):
    """Distance outside a rectangle with rounded corners (negative inside)."""
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def distance(x, y):
    """Distance from (x, y) to the hand: 0 or less inside."""
    parts = [
        capsule(x, y, 11.5, 3.6, 11.5, 17.0) - 2.6,      # the index finger
        capsule(x, y, 16.2, 11.4, 16.2, 16.0) - 2.3,     # three curled fingers
        capsule(x, y, 20.4, 12.6, 20.4, 17.0) - 2.3,
        capsule(x, y, 24.2, 14.6, 24.2, 18.5) - 2.1,
        box(x, y, 9.0, 15.0, 26.3, 26.5, 3.5),           # the palm
        box(x, y, 11.0, 24.0, 24.5, 30.5, 1.0),          # the wrist
        capsule(x, y, 4.6, 16.8, 10.2, 22.6) - 2.4,      # the thumb
    ]
    return min(parts)


def pixels():
    """Rows top-down of straight (b, g, r, a) tuples."""
    rows = []
    n = SAMPLES * SAMPLES
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            inner = outer = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    d = distance(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    inner += d <= 0.0
                    outer += d <= OUTLINE
            alpha = round(255 * outer / n)
            # White inside, black on the outline; the colour is the mix of
            # the two over the covered part of the pixel.
            grey = round(255 * inner / outer) if outer else 0
            row.append((grey, grey, grey, alpha))
        rows.append(row)
    return rows


def cursor_bytes():
    rows = pixels()
    xor = b"".join(bytes(p) for row in reversed(rows) for p in row)
    mask = bytearray()
    for row in reversed(rows):
        bits = 0
        for x, p in enumerate(row):
            if p[3] == 0:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + bytes(mask)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, HOTSPOT[0], HOTSPOT[1], len(image), 6 + 16)
    return directory + entry + image


def main(argv):
    if len(argv) != 2 or argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(argv) == 2 else 2
    with open(argv[1], "wb") as f:
        f.write(cursor_bytes())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
