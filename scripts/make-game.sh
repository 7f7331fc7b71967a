#!/usr/bin/env bash
# Builds the example game (examples/game) for the machine: its graphics with
# gfxbuild, show.c for the 68000 on the kit's cartridge start, and a ROM set
# for MAME and a .neo file for flash carts around them, all in
# examples/game/build/: usage: make-game.sh BIN_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v m68k-linux-gnu-gcc >/dev/null || ! command -v m68k-linux-gnu-objcopy >/dev/null; then
  echo "make game builds show.c for the 68000 with Debian's m68k tools; install them first:" >&2
  echo "  apt-get install gcc-m68k-linux-gnu binutils-m68k-linux-gnu" >&2
  exit 1
fi
game="$root/examples/game"
cd "$game"
"$bin/gfxbuild" game.toml
make -s -C "$root/machine" cartridge PROGRAM="$game/show.c" INCLUDE="$game/build" OUT="$game/build" NAME=show
"$bin/gfxbuild" game.toml --romset build/roms --neo build/game.neo
echo
echo "The example game is in examples/game/build/: roms/ for MAME, game.neo for flash carts. Run it:"
echo "  mame puzzledp -rompath $game/build/roms     (Debian's mame, in /usr/games)"
