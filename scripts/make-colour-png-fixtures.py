#!/usr/bin/env python3
"""Writes the small PNG pictures of every colour type that the picture tests
read, each with the RGBA bytes it must decode to (tests/fixtures/*.rgba).
Only the standard library: the PNG bytes are made here, chunk by chunk."""
import struct
import sys
import zlib
from pathlib import Path

W, H = 8, 4
out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent.parent / "tests" / "fixtures")


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(colour_type, depth, rows, extra=b""):
    header = struct.pack(">IIBBBBB", W, H, depth, colour_type, 0, 0, 0)
    raw = b"".join(b"\0" + r for r in rows)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def sample(x, y):
    return ((x * 37 + y * 11) % 256, (x * 5 + y * 70) % 256, (x * 91 + y * 3) % 256, (x * 40 + y * 60) % 256)


def save(name, data, rgba):
    (out / (name + ".png")).write_bytes(data)
    (out / (name + ".rgba")).write_bytes(bytes(rgba))


# RGB, 16 bits per sample: decoded to the nearest 8 bits; opaque.
rows, rgba = [], []
for y in range(H):
    r = b""
    for x in range(W):
        c = sample(x, y)
        # Near v * 257, so that the nearest 8-bit value is v itself.
        off = (x * 13 + y) % 100
        wide = [v * 257 + off if v < 255 else 65535 - off for v in c[:3]]
        r += struct.pack(">HHH", *wide)
        rgba += list(c[:3]) + [255]
    rows.append(r)
save("colour_rgb16", png(2, 16, rows), rgba)

# Grey with alpha, 8 bits.
rows, rgba = [], []
for y in range(H):
    r = b""
    for x in range(W):
        g, _, _, a = sample(x, y)
        r += bytes([g, a])
        rgba += [g, g, g, a]
    rows.append(r)
save("colour_grey_alpha", png(4, 8, rows), rgba)

# Grey of 2 bits: 0, 85, 170, 255.
rows, rgba = [], []
for y in range(H):
    bits = 0
    for x in range(W):
        v = (x + y) % 4
        bits = bits << 2 | v
        rgba += [85 * v] * 3 + [255]
    rows.append(bits.to_bytes(2, "big"))
save("colour_grey2", png(0, 2, rows), rgba)

# RGB, 8 bits, with one colour made transparent by a tRNS chunk.
rows, rgba = [], []
for y in range(H):
    r = b""
    for x in range(W):
        c = (200, 10, 30) if (x + y) % 3 == 0 else sample(x, y)[:3]
        r += bytes(c)
        rgba += list(c) + [0 if c == (200, 10, 30) else 255]
    rows.append(r)
save("colour_rgb_trns", png(2, 8, rows, chunk(b"tRNS", struct.pack(">HHH", 200, 10, 30))), rgba)
