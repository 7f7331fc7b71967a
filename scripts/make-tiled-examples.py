#!/usr/bin/env python3
"""Copies maps of the Tiled editor's own examples (Debian's tiled package,
/usr/share/doc/tiled/examples) into the tests: tests/fixtures/tiled-examples/
gets the maps as Tiled saved them and, for each layer the tests build, the
layer drawn by Tiled's own renderer (tmxrasterizer --no-smoothing
--show-layer LAYER MAP PNG, run with no display); the golden cases
tiled-island and tiled-desert get the maps as Tiled exports them in JSON
(tiled --export-map json, --export-tileset json), their layers saved as CSV
(Tiled's "Tile Layer Format" option), which the golden test reads. desert's tileset picture
has more colours in a tile than the hardware's 15: it is reduced first
(convert tmw_desert_spacing.png +dither -colors 15 PNG24:...).
Usage: make-tiled-examples.py [EXAMPLES]"""
import base64
import gzip
import os
import re
import struct
import zlib
import shutil
import subprocess
import sys
from pathlib import Path

root = Path(__file__).resolve().parent.parent
examples = Path(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/doc/tiled/examples")
out = root / "tests" / "fixtures" / "tiled-examples"
cases = root / "tests" / "gfxbuild" / "cases"
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")


def run(*args):
    subprocess.run([*map(str, args)], check=True, env=env, stderr=subprocess.DEVNULL)


out.mkdir(parents=True, exist_ok=True)
for name in ("rpg/island.tmx", "rpg/beach_tileset.tsx", "rpg/beach_tileset.png", "rpg/readme.txt",
             "orthogonal-outside.tmx.gz", "buch-outdoor.png", "desert.tmx", "desert.tsx"):
    shutil.copyfile(examples / name, out / Path(name).name)
run("convert", examples / "tmw_desert_spacing.png", "+dither", "-colors", "15", "PNG24:" + str(out / "tmw_desert_spacing.png"))
# tmxrasterizer reads no .tmx.gz: its layers are drawn from the text within.
(out / "outside.tmx").write_bytes(gzip.decompress((out / "orthogonal-outside.tmx.gz").read_bytes()))
for map_file, layers in {"island.tmx": ("Ground", "Fringe", "Over"), "outside.tmx": ("Ground", "Fringe"),
                         "desert.tmx": ("Ground",)}.items():
    for layer in layers:
        run("tmxrasterizer", "--no-smoothing", "--show-layer", layer, out / map_file,
            out / (Path(map_file).stem + "-" + layer + ".png"))
(out / "outside.tmx").unlink()

for case, map_file, tileset, picture in (("tiled-island", "island.tmx", "beach_tileset.tsx", "beach_tileset.png"),
                                         ("tiled-desert", "desert.tmx", "desert.tsx", "tmw_desert_spacing.png")):
    folder = cases / case
    folder.mkdir(parents=True, exist_ok=True)
    for name in (map_file, tileset, picture):
        shutil.copyfile(out / name, folder / name)
    run("tiled", "--export-tileset", "json", folder / tileset, folder / (Path(tileset).stem + ".tsj"))
    # The JSON map names the JSON tileset, and holds its layers as CSV.
    text = (folder / map_file).read_text().replace(tileset, Path(tileset).stem + ".tsj")

    def csv(match):
        cells = zlib.decompress(base64.b64decode(match.group(1).strip()))
        return '<data encoding="csv">\n' + ",".join(str(c) for c in struct.unpack("<%dI" % (len(cells) // 4), cells)) + "\n</data>"
    text = re.sub(r'<data encoding="base64" compression="zlib">([^<]*)</data>', csv, text)
    (folder / map_file).write_text(text)
    run("tiled", "--export-map", "json", folder / map_file, folder / (Path(map_file).stem + ".tmj"))
    (folder / map_file).unlink()
    (folder / tileset).unlink()
