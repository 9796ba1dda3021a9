#!/usr/bin/env python3
"""Writes the crafted size-bomb files of this folder (see README.md).

Each is about a kilobyte at most and declares a picture far larger than
its data can hold; the loaders must refuse them quickly without allocating
what they declare.

    make-bombs.py             the small files, into this folder
    make-bombs.py --large DIR the large ones (about 1 MB each, and a genuine
                              16384 x 16384 picture), made when replayed
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, depth, colour, interlace, idat, extra=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", idat) +
            chunk(b"IEND", b""))


class Bits:
    def __init__(self):
        self.out, self.acc, self.n = bytearray(), 0, 0

    def put(self, value, count):  # LSB first
        self.acc |= value << self.n
        self.n += count
        while self.n >= 8:
            self.out.append(self.acc & 0xFF)
            self.acc >>= 8
            self.n -= 8

    def put_code(self, code, length):  # Huffman codes go MSB first
        for i in range(length - 1, -1, -1):
            self.put((code >> i) & 1, 1)

    def done(self):
        if self.n:
            self.out.append(self.acc & 0xFF)
        return bytes(self.out)


def repeating_match_stream(matches):
    """A zlib stream: one literal 0, then `matches` length-258 matches at
    distance 1, each coded in two bits (a dynamic block with one-bit codes
    for literal 0 / length 285 / end... kept complete)."""
    b = Bits()
    b.put(0x78, 8)
    b.put(0x01, 8)
    b.put(1, 1)  # last block
    b.put(2, 2)  # dynamic
    # Literal/length code: symbols 0 (len 2), 256 (len 2), 285 (len 1).
    hlit, hdist, hclen = 286 - 257, 1 - 1, 19 - 4
    b.put(hlit, 5)
    b.put(hdist, 5)
    b.put(hclen, 4)
    order = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15]
    # Code-length code: lengths 0, 1, 2 and 18 used.
    cl_lengths = {0: 2, 1: 2, 2: 2, 18: 2}
    for sym in order:
        b.put(cl_lengths.get(sym, 0), 3)
    # Canonical codes for the code-length alphabet: 0->00, 1->01, 2->10, 18->11
    cl_code = {0: (0, 2), 1: (1, 2), 2: (2, 2), 18: (3, 2)}
    lengths = [0] * 286 + [1]  # 286 lit/len + 1 distance
    lengths[0] = 2
    lengths[256] = 2
    lengths[285] = 1
    lengths[286] = 1  # distance code 0
    i = 0
    while i < len(lengths):
        if lengths[i] == 0:
            run = 1
            while i + run < len(lengths) and lengths[i + run] == 0 and run < 138:
                run += 1
            if run >= 11:
                b.put_code(*cl_code[18])
                b.put(run - 11, 7)
                i += run
                continue
            b.put_code(*cl_code[0])
            i += 1
            continue
        b.put_code(*cl_code[lengths[i]])
        i += 1
    # Lit/len codes: 285 -> 0 (1 bit), 0 -> 10, 256 -> 11. Distance 0 -> 0.
    b.put_code(0b10, 2)  # literal 0
    for _ in range(matches):
        b.put_code(0, 1)  # length 258
        b.put_code(0, 1)  # distance 1
    return b.done()


def write(name, data, folder=HERE):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def deflate_repeated(piece, count, level=9):
    """A zlib stream of `piece` repeated `count` times, made a slice at a time."""
    z = zlib.compressobj(level)
    out = []
    block = piece * max(1, (16 << 20) // len(piece))
    per_block = len(block) // len(piece)
    while count > 0:
        n = min(count, per_block)
        out.append(z.compress(block[:n * len(piece)]))
        count -= n
    out.append(z.flush())
    return b"".join(out)


def empty_stored_blocks(count):
    """A zlib stream of `count` empty stored blocks (5 bytes each) and a last
    one: it inflates to nothing at all."""
    return b"\x78\x01" + b"\x00\x00\x00\xff\xff" * count + b"\x01\x00\x00\xff\xff" + struct.pack(">I", 1)


def emf(frame_pixels):
    """An enhanced metafile of a header and an end record only, whose frame
    is `frame_pixels` square at 96 dots per inch (0.01 mm units)."""
    himetric = frame_pixels * 2540 // 96
    header = struct.pack("<II4i4iIIIIHHIII2i2i", 1, 88, 0, 0, frame_pixels - 1, frame_pixels - 1,
                         0, 0, himetric, himetric, 0x464D4520, 0x10000, 108, 2, 1, 0, 0, 0, 0,
                         1024, 768, 320, 240)
    eof = struct.pack("<IIIII", 14, 20, 0, 16, 20)
    return header + eof


def placeable_wmf(units, inch):
    """A placeable metafile whose box is `units` square at `inch` units an
    inch, holding two harmless records."""
    words = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, units, units, inch, 0)
    checksum = 0
    for (w,) in struct.iter_unpack("<H", words):
        checksum ^= w
    records = struct.pack("<IHH", 4, 0x0102, 1) * 2 + struct.pack("<IH", 3, 0)
    header = struct.pack("<HHHIHIH", 1, 9, 0x300, (18 + len(records)) // 2, 0, 4, 0)
    return words + struct.pack("<H", checksum) + header + records


def icon_directory(entries, image):
    """An icon of `entries` directory entries: the first holds `image`, the
    others are empty."""
    head = struct.pack("<HHH", 0, 1, entries)
    first = struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(image), 6 + 16 * entries)
    return head + first + b"\0" * 16 * (entries - 1) + image


def large(folder):
    os.makedirs(folder, exist_ok=True)
    # 65535 icon entries (a count that reads as -1 when taken as signed), all
    # pointing at one PNG of 23170 x 23170.
    entry_png = png(23170, 23170, 8, 6, 0, zlib.compress(b"\0" * 32))
    write("ico-65535-entries.ico", icon_directory(65535, entry_png), folder)
    # One pixel, and a text chunk that inflates to 1 GiB.
    text = deflate_repeated(b"\0", 1 << 30)
    write("png-1x1-ztxt-1gib.png", png(1, 1, 8, 6, 0, zlib.compress(b"\0\0\0\0\0"),
                                       chunk(b"zTXt", b"comment\0\0" + text)), folder)
    write("png-1x1-itxt-1gib.png", png(1, 1, 8, 6, 0, zlib.compress(b"\0\0\0\0\0"),
                                       chunk(b"iTXt", b"comment\0\1\0\0\0" + text)), folder)
    # 16384 x 16384 grey whose 1 MB of image data are empty deflate blocks:
    # long enough for 1032:1, yet it inflates to nothing.
    write("png-16384-empty-blocks.png", png(16384, 16384, 8, 0, 0, empty_stored_blocks(200000)), folder)
    # Genuine pictures within the limit whose decoders need more than the
    # picture: 16-bit RGBA 16384 x 16383, and Adam7 RGBA 16384 x 16384 (all
    # zero, so they are small).
    write("png-16bit-rgba-16384x16383.png",
          png(16384, 16383, 16, 6, 0, deflate_repeated(b"\0" * (1 + 16384 * 8), 16383)), folder)
    adam7 = sum((16384 // 8 * 8 // step_x) * (16384 // step_y) for step_x, step_y in
                [(8, 8), (8, 8), (4, 8), (4, 4), (2, 4), (2, 2), (1, 2)])
    rows = 16384 // 8 * 1 + 16384 // 8 + 16384 // 8 + 16384 // 4 + 16384 // 4 + 16384 // 2 + 16384 // 2
    write("png-adam7-rgba-16384.png",
          png(16384, 16384, 8, 6, 1, deflate_repeated(b"\0", adam7 * 4 + rows)), folder)
    # A genuine flat picture: 16384 x 16384 RGBA of one colour, about 1 MB.
    row = b"\0" + b"\x80\x60\x40\xff" * 16384
    write("genuine-flat-16384.png", png(16384, 16384, 8, 6, 0, deflate_repeated(row, 16384)), folder)


def main():
    # 46000 x 46000 grey: a stream of repeated 258-byte matches that ends
    # without an end-of-block code.
    write("png-46000-grey-repeated-match.png", png(46000, 46000, 8, 0, 0, repeating_match_stream(40)))
    # 23170 x 23170 at one bit per pixel: 67 MB of image data declared for a
    # stream of a few bytes; 2.1 GB of host pixels.
    write("png-23170-1bit.png", png(23170, 23170, 1, 0, 0, zlib.compress(b"\0" * 64)))
    # 4000 x 4000 RGBA: within the size limit, but 64 MB of data declared for
    # a stream of 2 KB that could give at most about 2 MB.
    write("png-4000-rgba-short-stream.png", png(4000, 4000, 8, 6, 0, repeating_match_stream(8000)))
    # A one-bit Adam7 picture of 16449540 x 4: within the scanline limit but
    # 263 MB of host pixels from 20 bytes of data.
    write("png-adam7-16449540x4.png", png(16449540, 4, 1, 0, 1, zlib.compress(b"\0" * 16)))
    # A chunk after IHDR whose length claims 1 GB.
    ihdr = chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 0, 0, 0, 0))
    write("png-huge-chunk-length.png",
          b"\x89PNG\r\n\x1a\n" + ihdr + struct.pack(">I", 0x40000000) + b"zTXt" + b"\0" * 24)
    # 23170 x 20000 RGB with a broken iCCP chunk (its profile is no zlib stream).
    iccp = chunk(b"iCCP", b"icc\0\0" + b"\xff" * 200)
    write("png-bad-iccp-23170x20000.png", png(23170, 20000, 8, 2, 0, zlib.compress(b"\0" * 32), iccp))
    # 23170 x 23170 RLE4 bitmap: one run, then the end of the bitmap.
    rle = bytes([0xFF, 0x11, 0, 0, 0, 1])
    palette = b"\0\0\0\0" + b"\xff\xff\xff\0" + b"\0" * (14 * 4)
    info = struct.pack("<IiiHHIIiiII", 40, 23170, 23170, 1, 4, 2, len(rle), 0, 0, 16, 0)
    offset = 14 + len(info) + len(palette)
    write("bmp-rle4-23170.bmp",
          b"BM" + struct.pack("<IHHI", offset + len(rle), 0, 0, offset) + info + palette + rle)
    # 65535 x 65535 GIF frame (and screen) with a two-colour table.
    comment = b"\x21\xfe\x20" + b"a size bomb, padded past 56 bytes" [:32] + b"\0"
    gif = (b"GIF89a" + struct.pack("<HHBBB", 65535, 65535, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff" + comment +
           b"\x2c" + struct.pack("<HHHHB", 0, 0, 65535, 65535, 0) + b"\x02\x02\x44\x01\x00" + b"\x3b")
    write("gif-65535.gif", gif)
    # A JPEG whose frame header declares 65500 x 65500 (no scan follows).
    sof = b"\xff\xc0" + struct.pack(">HBHHB", 11, 8, 65500, 65500, 1) + b"\x01\x11\x00"
    jpeg = b"\xff\xd8" + b"\xff\xe0" + struct.pack(">H", 16) + b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0" + sof + \
        b"\xff\xd9" + b"\0" * 40
    write("jpeg-65500.jpg", jpeg)
    # An icon whose one entry is a PNG declaring 23170 x 23170.
    entry_png = png(23170, 23170, 8, 6, 0, zlib.compress(b"\0" * 32))
    ico = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(entry_png), 22)
    write("ico-png-entry-23170.ico", ico + entry_png)
    # A 16384 x 16384 RLE8 bitmap whose pixel data ends at once (1080 bytes).
    palette = b"".join(struct.pack("<BBBB", i, i, i, 0) for i in range(256))
    rle = b"\0\1"
    info = struct.pack("<IiiHHIIiiII", 40, 16384, 16384, 1, 8, 1, len(rle), 0, 0, 256, 0)
    offset = 14 + len(info) + len(palette)
    write("bmp-rle8-16384-ends-at-once.bmp",
          b"BM" + struct.pack("<IHHI", offset + len(rle), 0, 0, offset) + info + palette + rle)
    # Metafiles of a header and an end record: frames of 16384 and 200000
    # pixels square (108 bytes each), and a placeable one of 32767 inches.
    write("emf-16384.emf", emf(16384))
    write("emf-200000.emf", emf(200000))
    write("wmf-32767-inches.wmf", placeable_wmf(32767, 1))
    # An 8192 x 8192 GIF frame whose only LZW code is the end code.
    comment = b"\x21\xfe\x24" + b"a frame that holds nothing but its end" [:36] + b"\0"
    gif = (b"GIF89a" + struct.pack("<HHBBB", 8192, 8192, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff" + comment +
           b"\x2c" + struct.pack("<HHHHB", 0, 0, 8192, 8192, 0) + b"\x02\x01\x05\x00" + b"\x3b")
    write("gif-8192-end-code-only.gif", gif)
    # A 1 x 1 PNG with a second IHDR of 16384 x 16384 after the first.
    second = chunk(b"IHDR", struct.pack(">IIBBBBB", 16384, 16384, 8, 6, 0, 0, 0))
    write("png-second-ihdr.png", png(1, 1, 8, 6, 0, zlib.compress(b"\0" * 5), second + chunk(b"tEXt", b"a\0" + b"b" * 8)))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--large":
        large(sys.argv[2])
    elif len(sys.argv) == 1:
        main()
    else:
        sys.exit("usage: make-bombs.py [--large FOLDER]")
