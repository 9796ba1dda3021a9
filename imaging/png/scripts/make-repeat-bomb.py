#!/usr/bin/env python3
"""Writes testdata/crafted/png-repeat-bomb.png: a 75-byte PNG of 46000 x 46000
grey pixels whose zlib stream holds one literal and one match of length 258
at distance 1, built so that zero bits decode as that same match again. A
decoder that reads zero bits past the end without bound keeps writing 258
bytes for every two bits it does not have; ours must stop a few bytes past
the end and refuse the file."""
import struct
import sys
import zlib


class Bits:
    def __init__(self):
        self.out, self.acc, self.n = bytearray(), 0, 0

    def put(self, value, count):  # LSB first
        for i in range(count):
            self.acc |= ((value >> i) & 1) << self.n
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                self.acc, self.n = 0, 0

    def code(self, code, length):  # Huffman code, MSB first
        for i in reversed(range(length)):
            self.put((code >> i) & 1, 1)

    def finish(self):
        if self.n:
            self.out.append(self.acc)
        return bytes(self.out)


b = Bits()
b.put(1, 1)   # final block
b.put(2, 2)   # dynamic codes
b.put(29, 5)  # 286 literal/length codes
b.put(1, 5)   # 2 distance codes
b.put(14, 4)  # 18 code-length code lengths
order = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1]
# Code-length code: symbols 0, 1, 2 and 18, two bits each (codes 00 01 10 11).
for symbol in order:
    b.put(2 if symbol in (0, 1, 2, 18) else 0, 3)
cl = {0: 0b00, 1: 0b01, 2: 0b10, 18: 0b11}
# Literal 0 and end of block: 2 bits; symbol 285 (length 258): 1 bit, so
# its code is 0 and zero bits decode to it.
b.code(cl[2], 2)                                  # literal 0
b.code(cl[18], 2); b.put(138 - 11, 7)             # literals 1..138
b.code(cl[18], 2); b.put(117 - 11, 7)             # literals 139..255
b.code(cl[2], 2)                                  # 256
b.code(cl[18], 2); b.put(28 - 11, 7)              # 257..284
b.code(cl[1], 2)                                  # 285
b.code(cl[1], 2); b.code(cl[1], 2)                # distance codes 0 and 1: one bit each
b.code(0b10, 2)                                   # literal 0 (codes: 285=0, 0=10, 256=11)
b.code(0b0, 1); b.code(0b0, 1)                    # length 258, distance 1
stream = b'\x78\x01' + b.finish()


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))


png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 46000, 46000, 8, 0, 0, 0, 0))
       + chunk(b'IDAT', stream) + chunk(b'IEND', b''))
with open(sys.argv[1] if len(sys.argv) > 1 else 'png-repeat-bomb.png', 'wb') as f:
    f.write(png)
print(len(png), 'bytes')
