#!/usr/bin/env python3
"""Draws the programs' icons and writes them as .ico files.

    draw-icon.py strendal OUT.ico
    draw-icon.py veltrano OUT.ico

Each icon holds 16x16, 32x32 and 48x48 images, 32 bits per pixel with alpha,
stored as bottom-up bitmaps with their AND mask, the layout every Windows
version reads. The pictures are drawn from simple shapes with 4x4
supersampling so their edges are smooth.
"""
import struct
import sys


def rounded_rect(x, y, x0, y0, x1, y1, r):
    """True when (x, y) lies inside the rectangle with rounded corners."""
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def strendal(x, y):
    """A package box with a filling progress bar across it (unit square)."""
    if rounded_rect(x, y, 0.14, 0.62, 0.86, 0.80, 0.06):       # progress bar frame
        if rounded_rect(x, y, 0.18, 0.66, 0.60, 0.76, 0.03):   # filled part
            return (40, 170, 70, 255)
        return (235, 240, 235, 255) if rounded_rect(x, y, 0.17, 0.65, 0.83, 0.77, 0.04) else (30, 60, 40, 255)
    if rounded_rect(x, y, 0.18, 0.12, 0.82, 0.56, 0.05):       # box
        if abs(x - 0.5) < 0.05:                                  # tape
            return (250, 220, 120, 255)
        if y < 0.24:                                             # lid
            return (176, 118, 58, 255)
        return (205, 145, 80, 255)
    return (0, 0, 0, 0)


def veltrano(x, y):
    """A speech bubble with a magnifying glass over it (unit square)."""
    gx, gy, gr = 0.64, 0.62, 0.17
    d2 = (x - gx) ** 2 + (y - gy) ** 2
    if d2 <= (gr * 0.72) ** 2:
        return (200, 230, 250, 230)                              # lens
    if d2 <= gr * gr:
        return (40, 40, 60, 255)                                 # rim
    # handle, from the rim towards the lower right
    t = ((x - gx) + (y - gy)) / 2
    if t > gr * 0.6 and t < 0.36 and abs((x - gx) - (y - gy)) < 0.09:
        return (40, 40, 60, 255)
    if rounded_rect(x, y, 0.06, 0.10, 0.78, 0.60, 0.12) or (
            0.16 <= x <= 0.32 and 0.55 <= y <= 0.78 and x - 0.16 <= (0.78 - y) * 0.7):
        # quotation marks on the bubble
        for qx in (0.26, 0.44):
            if (x - qx) ** 2 + (y - 0.30) ** 2 <= 0.055 ** 2 or (
                    qx - 0.055 <= x <= qx - 0.01 and 0.30 <= y <= 0.42):
                return (255, 255, 255, 255)
        return (60, 110, 190, 255)
    return (0, 0, 0, 0)


def render(draw, size, samples=4):
    """Premultiply-free RGBA rows, top row first."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    y = (py + (sy + 0.5) / samples) / size
                    r, g, b, a = draw(x, y)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = samples * samples
            a = acc[3] / n
            if acc[3]:
                row.append(tuple(round(c / acc[3]) for c in acc[:3]) + (round(a),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def icon_image(rows):
    size = len(rows)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b''.join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for i, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[i // 8] |= 0x80 >> (i % 8)
        mask += bits
    return header + xor + bytes(mask)


def write_icon(draw, path, sizes=(16, 32, 48)):
    images = [icon_image(render(draw, s)) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b''.join(images)
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    if len(sys.argv) != 3 or sys.argv[1] not in ('strendal', 'veltrano'):
        sys.exit(__doc__)
    write_icon({'strendal': strendal, 'veltrano': veltrano}[sys.argv[1]], sys.argv[2])
