#!/usr/bin/env python3
"""Writes the Tiled maps the tests read (tests/fixtures/tiled/): one source
map per layer data encoding, written here from Tiled's published format,
which the Tiled editor then saves again as it writes maps, in XML (.tmx) and
JSON (.tmj). The tests read the editor's files; the sources stay beside them
in source/. Needs the editor (Debian: apt-get install tiled); runs it with
no display. Usage: make-tiled-fixtures.py [TILED]"""
import base64
import gzip
import os
import struct
import subprocess
import sys
import zlib
from pathlib import Path

out = Path(__file__).resolve().parent.parent / "tests" / "fixtures" / "tiled"
source = out / "source"
source.mkdir(parents=True, exist_ok=True)
tiled = sys.argv[1] if len(sys.argv) > 1 else "tiled"

H, V, D = 0x80000000, 0x40000000, 0x20000000
WIDTH, HEIGHT = 5, 4
# Global ids, row by row: tileset "tiles" (external) has ids 1-8, "extra"
# (embedded) 9-10; some flipped.
GROUND = [1, 2, 3, 4, 0,
          5 | H, 6 | V, 7 | H | V, 8, 9,
          10, 0, 0, 1, 2,
          3, 4, 5, 6, 7]
FRONT = [0] * 20
FRONT[7] = 2
FRONT[12] = 10 | H


def png(width, height, rgb):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(v for x in range(width) for v in rgb(x, y)) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# Tile t of a picture: colour (40t, 255 - 30t, 32 ((x + y) mod 8)) with a
# mark in its top left corner, so that every tile and every mirror of it is
# another, and magenta where x - y + t is a multiple of 7 (the colour the
# tileset "extra" names transparent): 10 colours a tile.
def tile_colour(t, x, y):
    if x < 3 and y < 2:
        return (255, 255, 255)
    if (x - y + t) % 7 == 0:
        return (255, 0, 255)
    return ((40 * t) % 256, (255 - 30 * t) % 256, 32 * ((x + y) % 8))


def sheet(across, down):
    return png(16 * across, 16 * down, lambda x, y: tile_colour((y // 16) * across + x // 16, x % 16, y % 16))


(source / "tiles.png").write_bytes(sheet(4, 2))
(source / "extra.png").write_bytes(sheet(2, 1))
tsx = """<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" name="tiles" tilewidth="16" tileheight="16" tilecount="8" columns="4">
 <image source="tiles.png" width="64" height="32"/>
</tileset>
"""
(source / "tiles.tsx").write_text(tsx)


def encoded(cells, encoding):
    raw = struct.pack("<%dI" % len(cells), *cells)
    if encoding == "csv":
        return ' encoding="csv">\n' + ",\n".join(",".join(str(c) for c in cells[r * WIDTH:(r + 1) * WIDTH])
                                                for r in range(len(cells) // WIDTH)) + "\n"
    if encoding == "xml":
        return ">\n" + "".join('   <tile gid="%d"/>\n' % c for c in cells)
    if encoding == "zstd":  # Python has no zstd of its own: the zstd program (Debian: zstd)
        data = subprocess.run(["zstd", "-q", "-c"], input=raw, check=True, stdout=subprocess.PIPE).stdout
    else:
        data = {"base64": raw, "zlib": zlib.compress(raw), "gzip": gzip.compress(raw, mtime=0)}[encoding]
    compression = "" if encoding == "base64" else ' compression="%s"' % encoding
    return ' encoding="base64"%s>\n   %s\n' % (compression, base64.b64encode(data).decode())


OBJECTS = """ <objectgroup id="4" name="spawns">
  <object id="1" name="hero" type="player" x="16" y="32" width="16" height="16">
   <properties>
    <property name="hp" type="int" value="3"/>
    <property name="say" value="hello"/>
    <property name="speed" type="float" value="1.5"/>
   </properties>
  </object>
  <object id="2" name="coin" type="item" gid="2" x="48.4" y="64" width="16" height="16"/>
 </objectgroup>
"""


def finite(encoding, tileset="tiles.tsx", ground=GROUND):
    return """<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="5" height="4" tilewidth="16" tileheight="16" infinite="0" nextlayerid="5" nextobjectid="3">
 <tileset firstgid="1" source="%s"/>
 <tileset firstgid="9" name="extra" tilewidth="16" tileheight="16" tilecount="2" columns="2">
  <image source="extra.png" trans="ff00ff" width="32" height="16"/>
 </tileset>
 <layer id="1" name="ground" width="5" height="4">
  <data%s  </data>
 </layer>
 <group id="2" name="deco">
  <layer id="3" name="front" width="5" height="4">
   <data%s   </data>
  </layer>
 </group>
%s</map>
""" % (tileset, encoded(ground, encoding), encoded(FRONT, encoding), OBJECTS)


def infinite():
    # Two chunks of 16x16 cells: one from (-16, 0) and one from (0, 16), each
    # with a few tiles; the layer spans 32 x 32 cells from (-16, 0). Its
    # tileset is the JSON one, which every build reads.
    def chunk(x, y, marks):
        cells = [0] * 256
        for at, gid in marks.items():
            cells[at] = gid
        rows = ",\n".join(",".join(str(c) for c in cells[r * 16:(r + 1) * 16]) for r in range(16))
        return '   <chunk x="%d" y="%d" width="16" height="16">\n%s\n   </chunk>\n' % (x, y, rows)
    return """<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="30" height="20" tilewidth="16" tileheight="16" infinite="1" nextlayerid="2" nextobjectid="1">
 <tileset firstgid="1" source="tiles.tsj"/>
 <layer id="1" name="ground" width="30" height="20">
  <data encoding="csv">
%s%s  </data>
 </layer>
</map>
""" % (chunk(-16, 0, {0: 1, 17: 2 | H, 255: 8}), chunk(0, 16, {0: 3, 5: 4 | V}))


env = dict(os.environ, QT_QPA_PLATFORM="offscreen")


def run(*args):
    subprocess.run([tiled, *map(str, args)], check=True, env=env, stderr=subprocess.DEVNULL)


# The tileset in JSON too, for a map all in JSON (a build with no XML reader
# reads only those).
run("--export-tileset", "json", source / "tiles.tsx", source / "tiles.tsj")
for encoding in ("csv", "xml", "base64", "zlib", "gzip", "zstd"):
    (source / (encoding + ".tmx")).write_text(finite(encoding))
(source / "json.tmx").write_text(finite("zlib", "tiles.tsj"))
(source / "infinite.tmx").write_text(infinite())
(source / "csv-tsj.tmx").write_text(finite("csv", "tiles.tsj"))


# A fix layer's map: 8x8 tiles, 45 x 3 cells (wider than the screen's 40),
# some cells flipped, its tileset embedded.
def hud(width=45, turns=False):
    cells = [0] * (width * 3)
    for x in range(width):
        cells[x] = 1 + x % 4
        cells[2 * width + x] = (1 + (x + 2) % 4) | (H if x % 3 == 1 else 0) | (V if x % 5 == 2 else 0)
        if turns:  # every turn of every tile, a rotation twice
            cells[width + x] = (1 + x % 4) | [0, H, V, H | V, D, D | H, D | V, D | H | V][(x // 4) % 8]
    if not turns:
        cells[width + 20] = 2
    return one_layer_map(cells, width, 3, 8, "hud")


# A map of one layer (of LAYER), its tileset "NAME" of NAME.png (4 tiles of
# side x side) embedded.
def one_layer_map(cells, width, height, side, name, layer="hud"):
    rows = ",\n".join(",".join(str(c) for c in cells[r * width:(r + 1) * width]) for r in range(height))
    return """<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="%d" height="%d" tilewidth="%d" tileheight="%d" infinite="0" nextlayerid="2" nextobjectid="1">
 <tileset firstgid="1" name="%s" tilewidth="%d" tileheight="%d" tilecount="4" columns="4">
  <image source="%s.png" width="%d" height="%d"/>
 </tileset>
 <layer id="1" name="%s" width="%d" height="%d">
  <data encoding="csv">
%s
  </data>
 </layer>
</map>
""" % (width, height, side, side, name, side, side, name, 4 * side, side, layer, width, height, rows)


(source / "hud.png").write_bytes(png(32, 8, lambda x, y: (255, 255, 255) if (x % 8) < 2 and y < 1 else
                                     ((60 * (x // 8)) % 256, 200, 16 * ((x + 2 * y) % 8))))
(source / "hud.tmx").write_text(hud())
# Cells flipped diagonally (Tiled's rotations, alone and with the other
# flips), which the hardware cannot show: each stored turned; one turn of
# tile 1 twice.
ROTATED = list(GROUND)
ROTATED[10:15] = [1 | D, 2 | D | H, 3 | D | V, 4 | D | H | V, 1 | D]
ROTATED[15:20] = [3, 4 | D, 5 | D | H, 6 | H, 7 | D | H | V]
(source / "rotated.tmx").write_text(finite("csv", "tiles.tsj", ROTATED))
(source / "hud-rotated.tmx").write_text(hud(40, True))
# Tiles that Tiled animates: tile 0 in 4 frames of 250 ms (the hardware's
# auto-animation), tile 7 in 4 of 500 ms (the same, at the one speed the
# hardware has, with a note), tile 5 in 3 frames (a table for the game); on the fix
# layer, tile 0 of the status bar's in 4 frames (a table: the fix layer has
# no auto-animation).
ANIMATIONS = """ <tile id="0">
  <animation>
   <frame tileid="0" duration="250"/>
   <frame tileid="2" duration="250"/>
   <frame tileid="4" duration="250"/>
   <frame tileid="6" duration="250"/>
  </animation>
 </tile>
 <tile id="5">
  <animation>
   <frame tileid="5" duration="100"/>
   <frame tileid="1" duration="200"/>
   <frame tileid="3" duration="100"/>
  </animation>
 </tile>
 <tile id="7">
  <animation>
   <frame tileid="7" duration="500"/>
   <frame tileid="5" duration="500"/>
   <frame tileid="3" duration="500"/>
   <frame tileid="1" duration="500"/>
  </animation>
 </tile>
"""
# Water: 8 tiles of one set of 6 colours (so that a tile's frames share a
# palette, as an auto-animation's phases must), a wave moving from tile to
# tile, a mark in the top left corner.
WATER = [(255, 255, 255), (16, 40, 120), (24, 72, 168), (40, 112, 200), (96, 160, 232), (200, 232, 248)]
(source / "water.png").write_bytes(png(64, 32, lambda x, y: WATER[0] if x % 16 < 3 and y % 16 < 2 else
                                       WATER[1 + (x % 16 + 2 * (y % 16) + 3 * ((y // 16) * 4 + x // 16)) // 4 % 5]))
(source / "tiles-animated.tsx").write_text(
    tsx.replace("</tileset>", ANIMATIONS + "</tileset>").replace('name="tiles"', 'name="water"')
    .replace("tiles.png", "water.png"))
ANIMATED = [1, 1 | H, 6, 2, 8,
            1 | V, 3, 6 | H, 1, 9,
            0, 0, 0, 0, 0,
            1, 1, 1, 1, 6]
run("--export-tileset", "json", source / "tiles-animated.tsx", source / "tiles-animated.tsj")
(source / "animated.tmx").write_text(finite("csv", "tiles-animated.tsj", ANIMATED))
(source / "hud-animated.tmx").write_text(hud(40).replace(
    '  <image source="hud.png" width="32" height="8"/>\n',
    '  <image source="hud.png" width="32" height="8"/>\n  <tile id="0">\n   <animation>\n'
    '    <frame tileid="0" duration="500"/>\n    <frame tileid="1" duration="500"/>\n'
    '    <frame tileid="2" duration="500"/>\n    <frame tileid="3" duration="500"/>\n   </animation>\n  </tile>\n'))
# A fix map of 16x16 cells, each a block of 2 x 2 fix tiles, flipped and
# rotated: its tileset hud16.png of 4 such tiles.
(source / "hud16.png").write_bytes(png(64, 16, lambda x, y: (255, 255, 255) if (x % 16) < 3 and y < 2 else
                                       ((60 * (x // 16)) % 256, 200, 20 * ((x % 16 + 5 * y) % 12))))
BLOCKS = [1, 2 | H, 3 | V, 4 | D, 1 | D | H, 2 | D | V, 3 | H | V, 0, 4, 1,
          2, 2, 3 | D | H | V, 4 | H, 0, 1 | V, 2 | D, 3, 4 | D | H, 1]
(source / "hud-blocks.tmx").write_text(one_layer_map(BLOCKS, 10, 2, 16, "hud16"))
# Sprite maps of 32x32 and 48x48 cells, each a block of 2 x 2 (3 x 3) tiles,
# flipped and rotated: tilesets of 4 such tiles in the water's colours, a
# pattern that repeats nowhere within a tile, a mark in its top left corner.
def blocks(side, name):
    (source / (name + ".png")).write_bytes(png(4 * side, side, lambda x, y: WATER[0] if x % side < 3 and y < 2 else
                                               WATER[1 + ((x % side) ** 2 + 5 * y * y // 3 + 11 * (x // side)) // 6 % 5]))
    cells = [1, 2 | H, 3 | V, 4 | H | V, 1 | D, 2 | D | H,
             3 | D | V, 4 | D | H | V, 0, 2, 2 | D, 1 | H]
    return one_layer_map(cells, 6, 2, side, name, "ground")


(source / "blocks32.tmx").write_text(blocks(32, "blocks32"))
(source / "blocks48.tmx").write_text(blocks(48, "blocks48"))
# A map of 24x24 cells: not a block of whole 16x16 tiles.
(source / "tiles24.tmx").write_text(blocks(24, "tiles24"))
# A cell rotated by 120 degrees, which only a hexagonal map does.
(source / "rotated120.tmx").write_text(finite("csv", "tiles.tsj").replace("%d," % (5 | H), "%d," % (5 | 0x10000000), 1))
for name in ("csv", "xml", "base64", "zlib", "gzip", "zstd", "infinite"):
    run("--export-map", "tmx", source / (name + ".tmx"), out / (name + ".tmx"))
for name in ("csv", "json", "zstd", "infinite", "csv-tsj", "hud", "rotated", "hud-rotated", "rotated120", "animated",
             "hud-animated", "hud-blocks", "blocks32", "blocks48", "tiles24"):
    run("--export-map", "json", source / (name + ".tmx"), out / (name + ".tmj"))

# The golden cases of gfxbuild that read these maps: each gets its map and
# the files the map names, as the editor saved them.
cases = out.parent.parent / "gfxbuild" / "cases"
LEVEL = ["tiles.tsj", "tiles.png", "extra.png"]
for case, (name, made, sources) in {
    "tilemap-sprites": ("level.tmj", "csv-tsj.tmj", LEVEL),
    "tilemap-fix": ("hud.tmj", "hud.tmj", ["hud.png"]),
    "refuse-tilemap-rotated": ("level.tmj", "rotated120.tmj", LEVEL),
    "tilemap-rotated": ("level.tmj", "rotated.tmj", LEVEL),
    "tilemap-rotated-fix": ("hud.tmj", "hud-rotated.tmj", ["hud.png"]),
    "tilemap-animated": ("level.tmj", "animated.tmj", ["tiles-animated.tsj", "water.png", "extra.png"]),
    "tilemap-animated-fix": ("hud.tmj", "hud-animated.tmj", ["hud.png"]),
    "tilemap-blocks-fix": ("hud.tmj", "hud-blocks.tmj", ["hud16.png"]),
    "tilemap-blocks-32": ("level.tmj", "blocks32.tmj", ["blocks32.png"]),
    "tilemap-blocks-48": ("level.tmj", "blocks48.tmj", ["blocks48.png"]),
    "refuse-tilemap-grid": ("level.tmj", "tiles24.tmj", ["tiles24.png"]),
    "refuse-tilemap-tileset": ("level.tmj", "csv-tsj.tmj", LEVEL),
    "refuse-tilemap-screen": ("hud.tmj", "hud.tmj", ["hud.png"]),
}.items():
    folder = cases / case
    (folder / "source").mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes((out / made).read_bytes())
    for file in sources:
        (folder / "source" / file).write_bytes((source / file).read_bytes())
