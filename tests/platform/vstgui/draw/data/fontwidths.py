"""Advance widths of texts from a TrueType file's own tables (no FreeType).

  fontwidths.py <requests>

Each request line is "<key> <font file> <size in pixels> <text as UTF-8 hex>";
the answer is "<key> <width>": the sum over the text's characters (through
the Unicode cmap) of each glyph's advance: from the font's embedded bitmap
strike of that size when it has one (EBLC/EBDT metrics), else from hmtx
scaled to the size and rounded to whole pixels, as a renderer with
whole-pixel advances lays it out.
"""
import struct
import sys


def tables(data):
    count = struct.unpack('>H', data[4:6])[0]
    out = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack('>4sIII', data[12 + 16 * i:28 + 16 * i])
        out[tag.decode()] = data[offset:offset + length]
    return out


def unicode_map(cmap):
    count = struct.unpack('>H', cmap[2:4])[0]
    for i in range(count):
        platform, encoding, offset = struct.unpack('>HHI', cmap[4 + 8 * i:12 + 8 * i])
        if (platform, encoding) in ((3, 1), (0, 3)) and struct.unpack('>H', cmap[offset:offset + 2])[0] == 4:
            return format4(cmap[offset:])
    raise SystemExit('no format 4 Unicode cmap')


def format4(sub):
    segments = struct.unpack('>H', sub[6:8])[0] // 2
    ends = struct.unpack('>%dH' % segments, sub[14:14 + 2 * segments])
    base = 16 + 2 * segments
    starts = struct.unpack('>%dH' % segments, sub[base:base + 2 * segments])
    deltas = struct.unpack('>%dh' % segments, sub[base + 2 * segments:base + 4 * segments])
    range_at = base + 4 * segments
    ranges = struct.unpack('>%dH' % segments, sub[range_at:range_at + 2 * segments])

    def glyph(code):
        for i in range(segments):
            if starts[i] <= code <= ends[i]:
                if ranges[i] == 0:
                    return (code + deltas[i]) & 0xFFFF
                at = range_at + 2 * i + ranges[i] + 2 * (code - starts[i])
                g = struct.unpack('>H', sub[at:at + 2])[0]
                return (g + deltas[i]) & 0xFFFF if g else 0
        return 0
    return glyph


def advance_table(t):
    metrics = struct.unpack('>H', t['hhea'][34:36])[0]
    hmtx = t['hmtx']

    def advance(g):
        g = min(g, metrics - 1)
        return struct.unpack('>H', hmtx[4 * g:4 * g + 2])[0]
    return advance


def strike_advances(t, size):
    """Glyph -> advance in pixels of the bitmap strike of that size ({} without one)."""
    if 'EBLC' not in t or 'EBDT' not in t:
        return {}
    eblc, ebdt = t['EBLC'], t['EBDT']
    advances = {}
    for i in range(struct.unpack('>I', eblc[4:8])[0]):
        record = eblc[8 + 48 * i:56 + 48 * i]
        array_at, _, tables = struct.unpack('>III', record[0:12])
        if record[44] != size or record[45] != size:
            continue
        for k in range(tables):
            first, last, extra = struct.unpack('>HHI', eblc[array_at + 8 * k:array_at + 8 * k + 8])
            sub = array_at + extra
            index_format, image_format, image_at = struct.unpack('>HHI', eblc[sub:sub + 8])
            body = sub + 8
            glyphs = {}   # glyph -> offset of its image in EBDT, or None with the shared metrics
            shared = None
            if index_format in (1, 3):
                width = 4 if index_format == 1 else 2
                code = '>I' if index_format == 1 else '>H'
                for g in range(first, last + 1):
                    at = body + width * (g - first)
                    start = struct.unpack(code, eblc[at:at + width])[0]
                    end = struct.unpack(code, eblc[at + width:at + 2 * width])[0]
                    if end > start:
                        glyphs[g] = image_at + start
            elif index_format == 2:
                shared = eblc[body + 4:body + 12]
                glyphs = {g: None for g in range(first, last + 1)}
            elif index_format == 4:
                count = struct.unpack('>I', eblc[body:body + 4])[0]
                pairs = [struct.unpack('>HH', eblc[body + 4 + 4 * n:body + 8 + 4 * n]) for n in range(count + 1)]
                for (g, start), (_, end) in zip(pairs, pairs[1:]):
                    if end > start:
                        glyphs[g] = image_at + start
            elif index_format == 5:
                shared = eblc[body + 4:body + 12]
                count = struct.unpack('>I', eblc[body + 12:body + 16])[0]
                ids = struct.unpack('>%dH' % count, eblc[body + 16:body + 16 + 2 * count])
                glyphs = {g: None for g in ids}
            for g, at in glyphs.items():
                if shared is not None or image_format in (5,):
                    advances[g] = shared[4]                       # bigGlyphMetrics.horiAdvance
                elif image_format in (1, 2, 8):
                    advances[g] = ebdt[at + 4]                    # smallGlyphMetrics.advance
                elif image_format in (6, 7, 9):
                    advances[g] = ebdt[at + 4]                    # bigGlyphMetrics.horiAdvance
    return advances


for line in open(sys.argv[1]):
    words = line.split()
    if not words:
        continue
    key, path, size, text = words[0], words[1], int(words[2]), bytes.fromhex(words[3]).decode('utf-8')
    t = tables(open(path, 'rb').read())
    units = struct.unpack('>H', t['head'][18:20])[0]
    glyph = unicode_map(t['cmap'])
    advance = advance_table(t)
    strike = strike_advances(t, size)

    def width_of(g):
        return strike[g] if g in strike else int(advance(g) * size / units + 0.5)
    width = sum(width_of(glyph(ord(c))) for c in text)
    print(key, width)
