"""Test fixtures made without the code under test: PNG files written with
zlib, ZIP archives written with Python's zipfile, archives enciphered with
the openssl command and MD5 digests from hashlib.

Usage: image_fixtures.py fixtures.json, the file holding any of
  "pngs":  [{"path", png description}]
  "zip":   {"path", "entries": [{"name", and one of "png": png description,
            "text": str, "file": path, "dir": true, "zeros": byte count,
            "raw_hex": str}]}
  "encipher": {"in", "out", "key", "iv"}  (AES-128-CBC, IV first)
A png description: {"width", "height", "fill": [r, g, b, a], "pixels": [[x, y, r,
g, b, a], ...], "blocks": n (each n x n block its own colour, see
block_colour), "rgb": true (no alpha channel), "header_only": true (a PNG
signature and header, nothing decodable)}. Prints the MD5 digest of the
enciphered file when there is one.
"""
import hashlib
import json
import struct
import subprocess
import sys
import zipfile
import zlib


def block_colour(bx, by):
    return [(bx * 37 + 20) % 256, (by * 53 + 40) % 256, (bx * 11 + by * 29) % 256, 255]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(desc):
    w, h = desc["width"], desc["height"]
    rgb = desc.get("rgb", False)
    channels = 3 if rgb else 4
    header = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2 if rgb else 6, 0, 0, 0))
    if desc.get("header_only"):
        return header + chunk(b"IDAT", b"\x00" * 16) + chunk(b"IEND", b"")
    fill = desc.get("fill", [0, 0, 0, 0])
    rows = [[list(fill) for _ in range(w)] for _ in range(h)]
    n = desc.get("blocks", 0)
    if n:
        for y in range(h):
            for x in range(w):
                rows[y][x] = block_colour(x // n, y // n)
    for x, y, r, g, b, a in desc.get("pixels", []):
        rows[y][x] = [r, g, b, a]
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p[:channels]) for row in rows)
    return header + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def entry_bytes(entry):
    if "png" in entry:
        return png_bytes(entry["png"])
    if "text" in entry:
        return entry["text"].encode("utf-8")
    if "file" in entry:
        with open(entry["file"], "rb") as f:
            return f.read()
    if "zeros" in entry:
        return bytes(entry["zeros"])
    if "raw_hex" in entry:
        return bytes.fromhex(entry["raw_hex"])
    raise ValueError(entry)


def main():
    with open(sys.argv[1]) as f:
        desc = json.load(f)
    for png in desc.get("pngs", []):
        with open(png["path"], "wb") as f:
            f.write(png_bytes(png))
    if "zip" in desc:
        with zipfile.ZipFile(desc["zip"]["path"], "w", zipfile.ZIP_DEFLATED) as z:
            for entry in desc["zip"]["entries"]:
                if entry.get("dir"):
                    z.writestr(zipfile.ZipInfo(entry["name"]), b"")
                else:
                    z.writestr(entry["name"], entry_bytes(entry))
    if "encipher" in desc:
        e = desc["encipher"]
        enciphered = subprocess.run(
            ["openssl", "enc", "-aes-128-cbc", "-K", e["key"], "-iv", e["iv"], "-in", e["in"]],
            check=True, capture_output=True).stdout
        with open(e["out"], "wb") as f:
            f.write(bytes.fromhex(e["iv"]) + enciphered)
        print(hashlib.md5(bytes.fromhex(e["iv"]) + enciphered).hexdigest())


main()
