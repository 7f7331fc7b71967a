#!/usr/bin/env python3
"""Writes examples/game/art/logo.pcx: the example game's logo for the system's
startup animation, 58 sprite tiles (29 across, 2 down: 464 x 32 pixels) in
one bank of 16 colours. The letters KIT in blocks, shaded from colour 1 at the
left to colour 15 at the right; colour 0 is transparent."""
import struct
from pathlib import Path

WIDTH, HEIGHT = 464, 32
LETTERS = {  # 5 x 7 blocks, each block 8 x 4 pixels
    "K": ["X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"],
    "I": ["XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "XXXXX"],
    "T": ["XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."],
}
pixels = bytearray(WIDTH * HEIGHT)
left = 92
for n, letter in enumerate("KIT"):
    for row, line in enumerate(LETTERS[letter]):
        for column, block in enumerate(line):
            if block != "X":
                continue
            for y in range(row * 4 + 2, row * 4 + 6):
                for x in range(left + n * 96 + column * 16, left + n * 96 + column * 16 + 14):
                    pixels[y * WIDTH + x] = 1 + 14 * x // WIDTH
# Palette: colour c a blue shade brightening with c.
palette = bytearray(768)
for c in range(16):
    palette[3 * c: 3 * c + 3] = bytes((c * 8, c * 12, 60 + c * 12))
header = struct.pack("<BBBBHHHHHH", 10, 5, 1, 8, 0, 0, WIDTH - 1, HEIGHT - 1, 72, 72)
header += bytes(48) + b"\0\x01" + struct.pack("<HH", WIDTH, 1) + bytes(58)
body = bytearray()
for y in range(HEIGHT):
    row = pixels[y * WIDTH:(y + 1) * WIDTH]
    x = 0
    while x < WIDTH:
        run = 1
        while x + run < WIDTH and row[x + run] == row[x] and run < 63:
            run += 1
        if run > 1 or row[x] >= 0xC0:
            body.append(0xC0 | run)
        body.append(row[x])
        x += run
out = Path(__file__).resolve().parent.parent / "examples" / "game" / "art" / "logo.pcx"
out.write_bytes(header + bytes(body) + b"\x0c" + bytes(palette))
