#!/usr/bin/env bash
# usage: generated_code_test.sh BIN_DIR EXAMPLE_DIR CASES_DIR: builds the
# example project and checks that the code gfxbuild writes builds without a
# warning: the C header included by two C files linked together, and the
# assembler include in both syntaxes (GNU as reads .word and .equ on any
# target; the Motorola form is checked for its shape). The same for the code
# every golden case expects.
set -euo pipefail
bin=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$2" "$work/game"
rm -rf "$work/game/build"
cd "$work/game"
"$bin/gfxbuild" game.toml >/dev/null
cc=${CC:-cc}
printf '#include "gfx.h"\nint first(void) { return hero_frame0[1] + hero_idle_frames[1] + font_cells[0][0]; }\n' >a.c
printf '#include "gfx.h"\nint first(void);\nint main(void) { return first() + gfx_palettes[0][0] + HERO_BREATHE_PHASES + COUNTRY_WIDTH; }\n' >b.c
"$cc" -std=c99 -Wall -Wextra -pedantic -Werror -Ibuild a.c b.c -o linked
# (The example game's show.c is a program for the machine: the MAME test
# builds it for the 68000 and runs it.)
if command -v as >/dev/null; then
  as --fatal-warnings build/gfx.inc -o gfx.o
fi
sed -i 's/^asm_include = .*/asm_include = "build\/gfx.s"\nasm_syntax = "motorola"/' game.toml
"$bin/gfxbuild" game.toml >/dev/null
grep -q '^HERO_WIDTH equ 4$' build/gfx.s
grep -q '^    dc.w \$8000, ' build/gfx.s
motorolaShape() {  # the lines a Motorola include may hold
  grep -v -E '^(; .*|[A-Z0-9_]+ equ -?[0-9]+|[a-z0-9_]+:(  ; .*)?|    dc\.w \$[0-9A-F]{4}(, \$[0-9A-F]{4})*|    dc\.[bwl] -?[0-9]+(, -?[0-9]+)*|    even|)$' "$1"
}
if motorolaShape build/gfx.s; then
  echo "lines of another shape in the Motorola include (above)"
  exit 1
fi

# Every golden case's expected code: the header in two C files linked
# together, the GNU include assembled, the Motorola one of its shape.
for header in "$3"/*/expected/files/*/gfx.h; do
  [ -e "$header" ] || continue
  dir=$(dirname "$header")
  printf '#include "gfx.h"\nint one(void) { return gfx_palettes[0][0]; }\n' >c1.c
  printf '#include "gfx.h"\nint one(void);\nint main(void) { return one() + GFX_PALETTE_COUNT; }\n' >c2.c
  "$cc" -std=c99 -Wall -Wextra -pedantic -Werror -I"$dir" c1.c c2.c -o case || { echo "$header does not build"; exit 1; }
done
for include in "$3"/*/expected/files/*/gfx.inc "$3"/*/expected/files/*/gfx.s; do
  [ -e "$include" ] || continue
  if head -1 "$include" | grep -q '^;'; then  # Motorola's comments begin with ;
    if motorolaShape "$include"; then echo "lines of another shape in $include (above)"; exit 1; fi
  elif command -v as >/dev/null; then
    as --fatal-warnings "$include" -o case.o || { echo "$include does not assemble"; exit 1; }
  fi
done
echo "the generated code builds"
