#!/usr/bin/env python3
"""Writes examples/game/art/hero.aseprite from examples/game/art/hero_idle.png
(the 8 frames of 64x64 of the hero's idle animation, one below the other,
indexed): an indexed Aseprite file of a 64x64 canvas with those 8 frames on
one layer "body", as the editor saves one (zlib-compressed cels, the PNG's
palette, its transparent entry as the transparent index), each frame held
120 ms but the last, 360 ms, and two tags: "idle", frames 0-7 forward, and
"breath", frames 0-3 ping-pong. The file's layout is written out here from
the format's notes, not through the kit."""
import struct
import zlib
from pathlib import Path

art = Path(__file__).resolve().parent.parent / "examples" / "game" / "art"


def read_indexed_png(path):
    """The width, height, rows of indices and palette (RGBA) of an 8-bit
    indexed, non-interlaced PNG."""
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, plte, trns = 8, b"", b"", b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour == 3 and interlace == 0
        elif kind == b"PLTE":
            plte = body
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(width)
    for y in range(height):
        line = raw[y * (width + 1):(y + 1) * (width + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(width):
            a = row[x - 1] if x else 0
            b = previous[x]
            c = previous[x - 1] if x else 0
            if kind == 1:
                row[x] = (row[x] + a) & 255
            elif kind == 2:
                row[x] = (row[x] + b) & 255
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        previous = row
    palette = []
    for i in range(len(plte) // 3):
        alpha = trns[i] if i < len(trns) else 255
        palette.append(plte[3 * i:3 * i + 3] + bytes([alpha]))
    return width, height, rows, palette


def chunk(kind, body):
    return struct.pack("<IH", len(body) + 6, kind) + body


def text(s):
    return struct.pack("<H", len(s)) + s.encode()


width, height, rows, palette = read_indexed_png(art / "hero_idle.png")
side, frames = 64, 8
assert (width, height) == (side, side * frames)
transparent = next((i for i, c in enumerate(palette) if c[3] == 0), 0)
durations = [120] * (frames - 1) + [360]

out = bytearray()
for f in range(frames):
    chunks = []
    if f == 0:
        pal = struct.pack("<III", len(palette), 0, len(palette) - 1) + bytes(8)
        for c in palette:
            pal += struct.pack("<H", 0) + bytes(c)
        chunks.append(chunk(0x2019, pal))
        # Layer: visible and editable, an image layer at the top level, normal
        # blend, full opacity.
        chunks.append(chunk(0x2004, struct.pack("<HHHHHHB3x", 3, 0, 0, 0, 0, 0, 255) + text("body")))
        tags = struct.pack("<H8x", 2)
        for name, first, last, direction in (("idle", 0, 7, 0), ("breath", 0, 3, 2)):
            tags += struct.pack("<HHBH6x3xx", first, last, direction, 0) + text(name)
        chunks.append(chunk(0x2018, tags))
    pixels = b"".join(rows[f * side:(f + 1) * side])
    cel = struct.pack("<HhhBHh5x", 0, 0, 0, 255, 2, 0) + struct.pack("<HH", side, side) + zlib.compress(pixels, 9)
    chunks.append(chunk(0x2005, cel))
    body = b"".join(chunks)
    out += struct.pack("<IHHH2xI", 16 + len(body), 0xF1FA, len(chunks), durations[f], len(chunks)) + body

header = struct.pack("<IHHHHHIH", 128 + len(out), 0xA5E0, frames, side, side, 8, 1, 100)
header += bytes(8) + bytes([transparent]) + bytes(3) + struct.pack("<HBB", len(palette), 1, 1)
header += bytes(128 - len(header))
(art / "hero.aseprite").write_bytes(header + bytes(out))

# The same frames side by side, as the editor exports a strip: the golden
# case of the example game checks every frame the build made against it.
case = art.parent.parent.parent / "tests" / "gfxbuild" / "cases" / "example-game" / "art"
(case / "hero.aseprite").write_bytes(header + bytes(out))
strip = b"".join(b"\0" + b"".join(rows[f * side + y] for f in range(frames)) for y in range(side))


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


png = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", side * frames, side, 8, 3, 0, 0, 0))
png += png_chunk(b"PLTE", b"".join(bytes(c[:3]) for c in palette))
png += png_chunk(b"tRNS", bytes(c[3] for c in palette))
png += png_chunk(b"IDAT", zlib.compress(strip, 9)) + png_chunk(b"IEND", b"")
(case / "hero.png").write_bytes(png)
print(f"wrote {art / 'hero.aseprite'} and the golden case's copy and strip: {frames} frames of {side}x{side}, {len(palette)} colours, "
      f"transparent index {transparent}")
