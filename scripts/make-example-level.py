#!/usr/bin/env python3
"""Writes the example game's level as the Tiled editor saves it: a source
map for each (written here from Tiled's published format) is saved again by
the editor, with no display, as JSON (.tmj) into examples/game/maps/, and
the copies the golden case builds. Needs the editor (Debian: apt-get
install tiled). Usage: make-example-level.py [TILED]

level1.tmj: 32 x 14 cells of 16x16 from the tiles of art/country_tiles.png
(24 x 14 tiles, a scene): its ground repeated along the bottom, its tree
twice, the second mirrored (Tiled's horizontal flip), and an object layer
"spawns" with the hero's start and two coins.
hud.tmj: 40 x 4 cells of 8x8 from the tiles of art/font_8x16.png (each
character two tiles, one above the other): "SCORE 000000" and "HERO x3"."""
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

root = Path(__file__).resolve().parent.parent
tiled = sys.argv[1] if len(sys.argv) > 1 else "tiled"
H = 0x80000000


def csv(cells, width):
    return ",\n".join(",".join(str(c) for c in cells[r:r + width]) for r in range(0, len(cells), width))


def level():
    width, height = 32, 14
    cells = [0] * (width * height)
    # The ground: columns 0-10 of the scene's rows 10-13, over and over.
    for y in range(10, 14):
        for x in range(width):
            cells[y * width + x] = 1 + y * 24 + x % 11
    # The tree: columns 11-17, rows 5-10 of the scene (its trunk in the
    # ground's first row); again at 20, mirrored.
    for y in range(5, 11):
        for dx in range(7):
            cells[y * width + 3 + dx] = 1 + y * 24 + 11 + dx
            cells[y * width + 20 + (6 - dx)] = (1 + y * 24 + 11 + dx) | H
    return """<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="%d" height="%d" tilewidth="16" tileheight="16" infinite="0" nextlayerid="3" nextobjectid="4">
 <tileset firstgid="1" name="country" tilewidth="16" tileheight="16" tilecount="336" columns="24">
  <image source="../art/country_tiles.png" width="384" height="224"/>
 </tileset>
 <layer id="1" name="background" width="%d" height="%d">
  <data encoding="csv">
%s
  </data>
 </layer>
 <objectgroup id="2" name="spawns">
  <object id="1" name="hero" type="player" x="32" y="96" width="64" height="64">
   <properties>
    <property name="lives" type="int" value="3"/>
   </properties>
  </object>
  <object id="2" name="coin" type="pickup" x="200" y="128" width="16" height="16">
   <properties>
    <property name="value" type="int" value="10"/>
   </properties>
  </object>
  <object id="3" name="coin" type="pickup" x="264" y="112" width="16" height="16">
   <properties>
    <property name="value" type="int" value="50"/>
   </properties>
  </object>
 </objectgroup>
</map>
""" % (width, height, width, height, csv(cells, width))


def hud():
    width, height = 40, 4
    cells = [0] * (width * height)

    def text(column, row, words):
        for i, c in enumerate(words):
            n = ord(c) - 32
            top = (n // 32) * 2 * 32 + n % 32
            cells[row * width + column + i] = 1 + top
            cells[(row + 1) * width + column + i] = 1 + top + 32

    text(2, 1, "SCORE 000000")
    text(31, 1, "HERO x3")
    return """<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="%d" height="%d" tilewidth="8" tileheight="8" infinite="0" nextlayerid="2" nextobjectid="1">
 <tileset firstgid="1" name="font" tilewidth="8" tileheight="8" tilecount="448" columns="32">
  <image source="../art/font_8x16.png" width="256" height="112"/>
 </tileset>
 <layer id="1" name="hud" width="%d" height="%d">
  <data encoding="csv">
%s
  </data>
 </layer>
</map>
""" % (width, height, width, height, csv(cells, width))


maps = root / "examples" / "game" / "maps"
maps.mkdir(parents=True, exist_ok=True)
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
for name, text in (("level1", level()), ("hud", hud())):
    # The source beside the result, so that the editor keeps the picture's path.
    with tempfile.NamedTemporaryFile("w", suffix=".tmx", dir=maps, delete=False) as source:
        source.write(text)
    try:
        subprocess.run([tiled, "--export-map", "json", source.name, str(maps / (name + ".tmj"))], check=True, env=env,
                       stderr=subprocess.DEVNULL)
    finally:
        os.unlink(source.name)
golden = root / "tests" / "gfxbuild" / "cases" / "example-game" / "maps"
golden.mkdir(parents=True, exist_ok=True)
for name in ("level1.tmj", "hud.tmj"):
    shutil.copyfile(maps / name, golden / name)
