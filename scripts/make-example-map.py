#!/usr/bin/env python3
"""Writes examples/level.map: a 20 x 14 Mapmaker map whose cells number the
tiles of examples/country_tiles.pcx (0 to 239) along a small landscape."""
import struct
from pathlib import Path

WIDTH, HEIGHT = 20, 14
header = bytearray(308)
header[0:12] = b"MAPMAKER-EX\0"
struct.pack_into("<ii", header, 12, WIDTH, HEIGHT)
records = bytearray()
for y in range(HEIGHT):
    for x in range(WIDTH):
        value = 0 if y < 8 else (y - 8) * 20 + x  # sky above, ground tiles below
        records += struct.pack("<H", value) + bytes(18)
Path(__file__).resolve().parent.parent.joinpath("examples", "level.map").write_bytes(bytes(header) + bytes(records))
