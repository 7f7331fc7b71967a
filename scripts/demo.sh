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
echo "== pcxsrom: examples/unscii8_font.pcx (256x56, 224 characters) into a fix ROM"
"$bin/pcxsrom" 0 "$examples/unscii8_font.pcx" demo-s1.rom demo-font.pal
sizes demo-s1.rom demo-font.pal

echo
echo "== lvlconv: examples/level.map (20x14 cells) into map words, tile numbers counted from 256"
"$bin/lvlconv" 256 "$examples/level.map" demo-level.bin
sizes demo-level.bin

echo
echo "Demo output is in $(pwd)"
