#!/usr/bin/env python3
"""Draws the programs' icons and writes them as .ico files.

    draw-icon.py strendal|veltrano|gallery|imgconv|dbp OUT.ico
    draw-icon.py --all      (redraws every committed icon in place)

Each icon holds the sizes Windows asks for at 100 % to 300 % and in
Explorer's views: 16, 20, 24, 32, 40, 48 and 64 pixels as 32-bit bitmaps with
alpha, stored bottom-up with their AND mask (the layout every Windows version
reads), and 256 pixels as a PNG entry (a 256-pixel bitmap would take 256 KB;
Windows Vista and later read PNG entries). The pictures are drawn from simple
shapes with 4x4 supersampling so their edges are smooth.
"""
import os
import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
PNG_FROM = 256  # entries this size and larger are stored as PNG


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


def gallery(x, y):
    """A window with a progress bar and a push button in it (unit square)."""
    if not rounded_rect(x, y, 0.06, 0.12, 0.94, 0.88, 0.06):
        return (0, 0, 0, 0)
    if y < 0.26:                                                 # title bar
        return (50, 90, 160, 255)
    if not rounded_rect(x, y, 0.10, 0.14, 0.90, 0.84, 0.03):
        return (50, 90, 160, 255)                                # frame
    if rounded_rect(x, y, 0.16, 0.34, 0.84, 0.50, 0.05):         # progress bar
        if rounded_rect(x, y, 0.19, 0.37, 0.58, 0.47, 0.03):
            return (235, 140, 40, 255)
        return (235, 235, 235, 255) if rounded_rect(x, y, 0.18, 0.36, 0.82, 0.48, 0.04) else (90, 90, 90, 255)
    if rounded_rect(x, y, 0.40, 0.60, 0.84, 0.78, 0.05):         # button
        return (210, 210, 215, 255) if rounded_rect(x, y, 0.42, 0.62, 0.82, 0.76, 0.04) else (70, 70, 80, 255)
    return (248, 248, 248, 255)


def imgconv(x, y):
    """Two pictures, the second taking shape from the first (unit square)."""
    def picture(x0, y0, sky, hill, sun):
        if not rounded_rect(x, y, x0, y0, x0 + 0.52, y0 + 0.44, 0.04):
            return None
        if not rounded_rect(x, y, x0 + 0.03, y0 + 0.03, x0 + 0.49, y0 + 0.41, 0.02):
            return (60, 60, 70, 255)
        if (x - x0 - 0.36) ** 2 + (y - y0 - 0.13) ** 2 <= 0.055 ** 2:
            return sun
        if y > y0 + 0.41 - 0.22 * (1 - abs(x - x0 - 0.20) / 0.30):
            return hill
        return sky
    front = picture(0.42, 0.50, (120, 190, 240, 255), (60, 150, 70, 255), (250, 210, 60, 255))
    if front:
        return front
    back = picture(0.06, 0.06, (170, 170, 180, 255), (110, 110, 115, 255), (220, 220, 220, 255))
    if back:
        return back
    # the arrow from the first picture to the second
    if 0.20 <= x <= 0.34 and 0.52 <= y <= 0.74 and abs(x - 0.27) < 0.035:
        return (200, 60, 50, 255)
    if 0.66 <= y <= 0.80 and abs(x - 0.27) <= (0.80 - y) * 0.9:
        return (200, 60, 50, 255)
    return (0, 0, 0, 0)


def dbp(x, y):
    """A stack of records with a quotation mark on the top one (unit square)."""
    for top in (0.58, 0.38, 0.18):                               # bottom record first
        if rounded_rect(x, y, 0.12, top, 0.88, top + 0.24, 0.05):
            if not rounded_rect(x, y, 0.14, top + 0.02, 0.86, top + 0.22, 0.04):
                return (60, 50, 40, 255)
            if top == 0.18:
                for qx in (0.42, 0.56):                          # quotation mark
                    if (x - qx) ** 2 + (y - 0.27) ** 2 <= 0.045 ** 2 or (
                            qx - 0.045 <= x <= qx - 0.01 and 0.27 <= y <= 0.36):
                        return (150, 40, 40, 255)
                return (250, 240, 215, 255)
            return (225, 205, 165, 255)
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


def png_image(rows):
    """RGBA rows as an 8-bit RGBA PNG, each row unfiltered."""
    size = len(rows)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    raw = b''.join(b'\0' + b''.join(bytes(p) for p in row) for row in rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def write_icon(draw, path, sizes=SIZES):
    images = [(png_image if s >= PNG_FROM else icon_image)(render(draw, s)) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b''.join(images)
    with open(path, 'wb') as f:
        f.write(out)


DRAWINGS = {'strendal': strendal, 'veltrano': veltrano, 'gallery': gallery, 'imgconv': imgconv, 'dbp': dbp}
# Where each icon is committed, from the repository's root.
COMMITTED = {'strendal': 'setup-runner/Strendal.ico', 'veltrano': 'quotation-finder/Veltrano.ico',
             'gallery': 'tools/gallery/Gallery.ico', 'imgconv': 'tools/imgconv.ico', 'dbp': 'tools/dbp.ico'}

if __name__ == '__main__':
    if sys.argv[1:] == ['--all']:
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
        for name, relative in COMMITTED.items():
            write_icon(DRAWINGS[name], os.path.join(root, relative))
    elif len(sys.argv) == 3 and sys.argv[1] in DRAWINGS:
        write_icon(DRAWINGS[sys.argv[1]], sys.argv[2])
    else:
        sys.exit(__doc__)
