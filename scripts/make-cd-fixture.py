#!/usr/bin/env python3
"""Writes tests/fixtures/cd3.spr and the cartridge pair of the same three
tiles, tests/fixtures/cd3-c1.rom and cd3-c2.rom, straight from the layouts as
written out in words, so that the kit's own code is checked against them:

  cartridge: tile n is 64 bytes at 64n of each image; row r of the right
  half (columns 8-15) at slice bytes 2r and 2r+1, of the left half at 32+2r
  and 33+2r; c1 holds bitplanes 0 and 1, c2 bitplanes 2 and 3; bit k of a
  byte is column k of its half.
  CD: tile n is 128 bytes at 128n; for each byte pair r of the slices, the
  four bytes c1[2r+1], c1[2r], c2[2r+1], c2[2r]."""
from pathlib import Path

out = Path(__file__).resolve().parent.parent / "tests" / "fixtures"


def pixel(tile, x, y):
    return (x * (tile + 1) + y * 3 + tile * 5 + (x * y) % 7) % 16


c1, c2, cd = bytearray(), bytearray(), bytearray()
for tile in range(3):
    s1, s2 = bytearray(64), bytearray(64)
    for y in range(16):
        for x in range(16):
            v = pixel(tile, x, y)
            base = 0 if x >= 8 else 32
            k = x % 8
            s1[base + 2 * y] |= (v & 1) << k
            s1[base + 2 * y + 1] |= ((v >> 1) & 1) << k
            s2[base + 2 * y] |= ((v >> 2) & 1) << k
            s2[base + 2 * y + 1] |= ((v >> 3) & 1) << k
    c1 += s1
    c2 += s2
    for r in range(32):
        cd += bytes((s1[2 * r + 1], s1[2 * r], s2[2 * r + 1], s2[2 * r]))
(out / "cd3-c1.rom").write_bytes(bytes(c1))
(out / "cd3-c2.rom").write_bytes(bytes(c2))
(out / "cd3.spr").write_bytes(bytes(cd))
