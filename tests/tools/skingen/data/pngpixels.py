"""Size and pixels of PNG files, decoded with zlib alone (no code of ours).

  pngpixels.py <requests>

Request lines:
  "<key> size <file>"          answers "<key> <width> <height>"
  "<key> pixel <file> <x> <y>" answers "<key> <red> <green> <blue> <alpha>"
Handles what the skin generator writes: 8-bit RGB or RGBA, not interlaced.
"""
import struct
import sys
import zlib

decoded = {}


def load(path):
    if path in decoded:
        return decoded[path]
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    at, idat = 8, b''
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, (path, depth, colour, interlace)
        elif kind == b'IDAT':
            idat += body
    bpp = 4 if colour == 6 else 3
    stride = width * bpp
    raw = zlib.decompress(idat)
    rows, previous, p = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[p], bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                estimate = a + b - c
                pa, pb, pc = abs(estimate - a), abs(estimate - b), abs(estimate - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    decoded[path] = (width, height, bpp, rows)
    return decoded[path]


def header(path):
    """Width and height from the IHDR chunk alone: no decoding."""
    with open(path, 'rb') as f:
        data = f.read(33)
    assert data[:8] == b'\x89PNG\r\n\x1a\n' and data[12:16] == b'IHDR', path
    return struct.unpack('>II', data[16:24])


for request in open(sys.argv[1]):
    words = request.split()
    if not words:
        continue
    key, what, path = words[0], words[1], words[2]
    if what == 'size':
        print(key, *header(path))
    else:
        width, height, bpp, rows = load(path)
        x, y = int(words[3]), int(words[4])
        p = rows[y][x * bpp:x * bpp + bpp]
        print(key, p[0], p[1], p[2], p[3] if bpp == 4 else 255)
