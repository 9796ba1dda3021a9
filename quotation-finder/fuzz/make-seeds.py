#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_quotation into seeds/ (see FuzzQuotationSearch.cpp
for the layout). Run from the repository root: quotation-finder/fuzz/make-seeds.py"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
RECORD = 142
CODE_PAGES = [936, 950, 932, 949, 1252, 65001, 1251, 1250]
CODECS = {936: 'gbk', 1252: 'cp1252', 65001: 'utf-8'}


def record(name, name_length, text, text_length, filler=b' '):
    r = bytearray(filler * RECORD)
    r[0:len(name[:15])] = name[:15]
    r[15:19] = struct.pack('<i', name_length)
    r[19:19 + len(text[:119])] = text[:119]
    r[138:142] = struct.pack('<i', text_length)
    return bytes(r)


def text_record(name, text, code_page=936):
    codec = CODECS[code_page]
    return record(name.encode(codec), len(name), text.encode(codec), len(text))


def header(field, code_page, query_bytes, source):
    return bytes([field | CODE_PAGES.index(code_page) << 1 | query_bytes << 4, source])


def write(name, data):
    with open(os.path.join(HERE, 'seeds', name), 'wb') as f:
        f.write(data)


demo = open(os.path.join(HERE, '..', '..', 'demo', 'Data.dbp'), 'rb').read()
query = '孔子'.encode('gbk')
write('name-given.bin', header(0, 936, len(query), 0xFF) + query + demo[:6 * RECORD])
# The text's bytes from the first record's text field, 4 bytes in.
write('text-from-record.bin', header(1, 936, 6, 4) + demo[20 * RECORD:28 * RECORD])
damaged = b''.join([
    text_record('甲', '一二三'),
    record('x'.encode(), -1, '仁'.encode('gbk'), 1),               # negative length
    record(b'A\x81', 2, b't', 1),                                  # lead byte before filler
    record(b'A\xffB', 3, b'x' * 118 + b'\xb0', 200),               # invalid byte, lead byte cut off
    record('孔子'.encode('gbk'), 3, '仁'.encode('gbk'), 2, b'\0'),  # NUL filler inside the length
]) + b'\x01\x02\x03'                                               # a trailing piece
write('damaged.bin', header(0, 936, 2, 0xFF) + b'\x81 ' + damaged)
latin = b''.join([text_record('Laozi', 'The Tao that can be told is not the eternal Tao.', 1252),
                  text_record('laozi', 'the tao that can be told', 1252),
                  text_record('Café', '€ and é', 1252)])
write('latin.bin', header(1, 1252, 3, 0xFF) + b'Tao' + latin)
utf8 = b''.join([text_record('孔子', '学而时习之', 65001), text_record('老子', '上善若水', 65001)])
write('utf8.bin', header(1, 65001, 3, 0) + utf8)
