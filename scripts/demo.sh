#!/usr/bin/env bash
# Runs the kit's main job on the bundled examples: usage: demo.sh BIN_DIR OUT_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
out=$2
examples=$(cd "$(dirname "$0")/../examples" && pwd)
rm -rf "$out"
mkdir -p "$out"
cd "$out"

sizes() { for f in "$@"; do printf '  %s (%s bytes)\n' "$f" "$(wc -c <"$f")"; done; }

echo "== pcxcrom: examples/country_tiles.pcx (320x192, 240 tiles) into a sprite ROM pair, twice"
"$bin/pcxcrom" 0 "$examples/country_tiles.pcx" demo-c1.rom demo-c2.rom demo.pal
echo
"$bin/pcxcrom" 15360 "$examples/country_tiles.pcx" demo-c1.rom demo-c2.rom
echo
sizes demo-c1.rom demo-c2.rom demo.pal


echo
echo "== cromdump, then crompack: the sprite ROM pair to the decoded sprite file out.bin and back"
printf 'demo-c1.rom\ndemo-c2.rom\n' | "$bin/cromdump" >/dev/null
printf 'out.bin\ndemo-c1-packed.rom\ndemo-c2-packed.rom\n' | "$bin/crompack" >/dev/null
sizes out.bin demo-c1-packed.rom demo-c2-packed.rom
cmp demo-c1.rom demo-c1-packed.rom
cmp demo-c2.rom demo-c2-packed.rom
echo "  the sprite ROM pair came back unchanged"

echo
echo "== pcxsrom: examples/unscii8_font.pcx (256x56, 224 characters) into a fix ROM"
"$bin/pcxsrom" 0 "$examples/unscii8_font.pcx" demo-s1.rom demo-font.pal
sizes demo-s1.rom demo-font.pal

echo
echo "== sromdump, then srompack: the fix ROM to a planar tile file and back"
printf 'demo-s1.rom\ndemo-font-planar.bin\n' | "$bin/sromdump" >/dev/null
printf 'demo-font-planar.bin\ndemo-s1-packed.rom\n' | "$bin/srompack" >/dev/null
sizes demo-font-planar.bin demo-s1-packed.rom
# The 65,536-byte ROM fills the first 2048 of the 4096 tiles; the rest repeat its last tile.
cmp -n 65536 demo-s1.rom demo-s1-packed.rom
printf 'demo-s1-packed.rom\ndemo-font-planar2.bin\n' | "$bin/sromdump" >/dev/null
cmp demo-font-planar.bin demo-font-planar2.bin
echo "  the fix ROM came back unchanged"

echo
echo "== romview: the example ROMs drawn as pictures"
"$bin/romview" sprite demo-c1.rom demo-c2.rom --palette demo.pal --columns 20 --count 240 -o demo-sheet.png
"$bin/romview" fix demo-s1.rom --palette demo-font.pal --first 768 --count 224 --columns 32 -o demo-font.png
"$bin/romview" decoded out.bin --columns 20 --count 240 -o demo-decoded.png
sizes demo-sheet.png demo-font.png demo-decoded.png
# The drawing stored again gives the same ROM bytes, and the same palette file.
"$bin/pcxcrom" 0 demo-sheet.png demo-again-c1.rom demo-again-c2.rom demo-again.pal >/dev/null
cmp -n 15360 demo-c1.rom demo-again-c1.rom
cmp -n 15360 demo-c2.rom demo-again-c2.rom
cmp demo.pal demo-again.pal
echo "  demo-sheet.png stored by pcxcrom gives the same tiles and the same palette file again"

echo
echo "== cdsprite: the sprite ROM pair (16,384 tiles) as Neo Geo CD sprite files of 1 MiB, and back"
"$bin/cdsprite" to-cd --split demo-c1.rom demo-c2.rom DEMO.SPR
"$bin/cdsprite" to-cartridge DEMO0.SPR DEMO1.SPR demo-cd-c1.rom demo-cd-c2.rom >/dev/null
cmp demo-c1.rom demo-cd-c1.rom
cmp demo-c2.rom demo-cd-c2.rom
"$bin/romview" cd-sprite DEMO0.SPR --palette demo.pal --columns 20 --count 240 -o demo-cd-sheet.png
cmp demo-sheet.png demo-cd-sheet.png
echo "  the pair came back unchanged, and DEMO0.SPR draws as the pair does"

echo
echo "== lvlconv: examples/level.map (20x14 cells) into map words, tile numbers counted from 256"
"$bin/lvlconv" 256 "$examples/level.map" demo-level.bin
sizes demo-level.bin

echo
echo "== gfxbuild: examples/game (an Aseprite file of 8 frames with two tags and a palette swap, a 4-phase"
echo "   auto-animation, true-colour background tiles, an 8x16 font at fix tile 0x300, a logo for the startup"
echo "   animation, and a level and a status bar drawn in Tiled) built from game.toml"
cp -r "$examples/game" game
rm -rf game/build
"$bin/gfxbuild" game/game.toml --viewer game/viewer
sizes game/build/*.* game/build/palettes/*
echo
echo "== romview gfx: every asset and tile map of the set drawn back from the ROMs through its map"
for asset in hero hero_breathe country logo font level1 hud; do
  "$bin/romview" gfx game/build/gfx.json --asset "$asset" -o "game-drawn-$asset.png"
done
# The second player: the hero drawn with its palette swap.
"$bin/romview" gfx game/build/gfx.json --asset hero --variant p2 -o game-drawn-hero-p2.png
sizes game-drawn-*.png

echo
echo "== romview viewer: the viewer cartridge's first page and its palettes page, as MAME shows them"
pages=$(grep -o '"text": "[0-9]*/[0-9]*' game/viewer/gfx.json | head -1 | sed 's|.*/||')
"$bin/romview" viewer game/viewer --page 1 --frame 30 -o game-viewer-page1.png
"$bin/romview" viewer game/viewer --page "$pages" -o game-viewer-palettes.png
sizes game-viewer-page1.png game-viewer-palettes.png

echo
echo "Demo output is in $(pwd)"
echo "The set as a page to look at (the ROMs' fill, palettes, frames and animations, maps, the hardware's budget):"
echo "  open $(pwd)/game/build/report.html in a browser"
echo "To see the example game's graphics on the machine (MAME: Debian's mame, in /usr/games):"
echo "  mame puzzledp -rompath $(pwd)/game/viewer"
