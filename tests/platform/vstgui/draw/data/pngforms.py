"""PNG files of every colour form, written with zlib alone (no code of ours).

  pngforms.py <requests>

Each request line is "<form> <folder>": the script writes <folder>/<form>.png
and prints "<form>" followed by the straight red, green, blue and alpha of
every pixel, row by row, as a PNG decoder must read them (16-bit samples
keep their high byte). The broken forms (truncated, huge, notpng, badcrc)
print "<form> 0".
"""
import struct
import sys
import zlib

W, H = 4, 3


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))


def png(width, height, depth, colour_type, rows, extra=b'', interlace=0):
    header = struct.pack('>IIBBBBB', width, height, depth, colour_type, 0, 0, interlace)
    raw = b''.join(b'\0' + row for row in rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + extra
            + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def pixel(x, y):
    """The test picture: every pixel different; alpha 255, 200, 128 or 0."""
    return (30 + 50 * x, 20 + 70 * y, 200 - 40 * x, (255, 200, 128, 0)[(x + y) % 4])


def straight(p):
    return p if p[3] else (0, 0, 0, 0)


def form(name):
    pixels = [[pixel(x, y) for x in range(W)] for y in range(H)]
    if name == 'rgba8':
        rows = [bytes(c for p in row for c in p) for row in pixels]
        return png(W, H, 8, 6, rows), [straight(p) for row in pixels for p in row]
    if name == 'rgb8':
        rows = [bytes(c for p in row for c in p[:3]) for row in pixels]
        return png(W, H, 8, 2, rows), [p[:3] + (255,) for row in pixels for p in row]
    if name == 'gray8':
        rows = [bytes(p[0] for p in row) for row in pixels]
        return png(W, H, 8, 0, rows), [(p[0], p[0], p[0], 255) for row in pixels for p in row]
    if name == 'grayalpha8':
        rows = [bytes(c for p in row for c in (p[1], p[3])) for row in pixels]
        return png(W, H, 8, 4, rows), [straight((p[1], p[1], p[1], p[3])) for row in pixels for p in row]
    if name == 'palette':
        colours = [p for row in pixels for p in row]
        plte = b''.join(bytes(p[:3]) for p in colours)
        trns = bytes(p[3] for p in colours)
        rows = [bytes(range(y * W, y * W + W)) for y in range(H)]
        extra = chunk(b'PLTE', plte) + chunk(b'tRNS', trns)
        return png(W, H, 8, 3, rows, extra), [straight(p) for p in colours]
    if name == 'rgba16':
        rows = [b''.join(struct.pack('>HHHH', *(c * 256 + 3 for c in p)) for p in row) for row in pixels]
        return png(W, H, 16, 6, rows), [straight(p) for row in pixels for p in row]
    if name == 'interlaced':
        # Adam7: seven passes of sub-images, each filtered on its own.
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
        raw = b''
        for x0, y0, dx, dy in passes:
            for y in range(y0, H, dy):
                row = bytes(c for x in range(x0, W, dx) for c in pixels[y][x][:3])
                if row:
                    raw += b'\0' + row
        header = struct.pack('>IIBBBBB', W, H, 8, 2, 0, 0, 1)
        data = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw))
                + chunk(b'IEND', b''))
        return data, [p[:3] + (255,) for row in pixels for p in row]
    if name == 'truncated':
        whole, _ = form('rgba8')
        return whole[:len(whole) - 30], []
    if name == 'huge':
        header = struct.pack('>IIBBBBB', 100000, 100000, 8, 6, 0, 0, 0)
        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
                + chunk(b'IDAT', zlib.compress(b'\0' * 64)) + chunk(b'IEND', b'')), []
    if name == 'notpng':
        return b'GIF89a this is not a picture of any kind\n', []
    if name == 'badcrc':
        whole = bytearray(form('rgba8')[0])
        whole[8 + 8 + 13] ^= 0xFF   # the IHDR chunk's CRC
        return bytes(whole), []
    raise SystemExit('unknown form ' + name)


for line in open(sys.argv[1]):
    words = line.split()
    if not words:
        continue
    name, folder = words
    data, expected = form(name)
    with open(folder + '/' + name + '.png', 'wb') as out:
        out.write(data)
    print(name, ' '.join(str(c) for p in expected for c in p) if expected else '0')
