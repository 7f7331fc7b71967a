/* Made by gfxbuild from game.toml; do not edit. */
#ifndef GFXBUILD_GFX_H
#define GFXBUILD_GFX_H
#include <stdint.h>

#define GFX_PALETTE_COUNT 1  /* palettes */
static const uint16_t gfx_palettes[1][16] = {
  {
    0x8000, 0x40F0, 0x31E0, 0x51E0, 0x32D0, 0x42D1, 0x23C1, 0x53C1,
    0x34B1, 0x54B1, 0x25A2, 0x45A2, 0x2692, 0x5692, 0x3782, 0x5782},
};

/* fix icons: icons.pcx; each cell's words row by row */
#define ICONS_FIRST_TILE 0  /* the lowest tile it added */
#define ICONS_TILE_COUNT 3  /* tiles it added to the fix ROM */
#define ICONS_CELL_COUNT 5  /* cells */
#define ICONS_WIDTH 1  /* tiles across a cell */
#define ICONS_HEIGHT 1  /* tiles down a cell */
static const uint16_t icons_cells[5][1] = {
  {0x0000},
  {0x0001},
  {0x0000},
  {0x00FF},
  {0x0002},
};

/* fix font: font.pcx; each cell's words row by row */
#define FONT_FIRST_TILE 250  /* the lowest tile it added */
#define FONT_TILE_COUNT 8  /* tiles it added to the fix ROM */
#define FONT_CELL_COUNT 4  /* cells */
#define FONT_WIDTH 1  /* tiles across a cell */
#define FONT_HEIGHT 2  /* tiles down a cell */
static const uint16_t font_cells[4][2] = {
  {0x00FA, 0x00FB},
  {0x00FC, 0x00FD},
  {0x00FE, 0x00FF},
  {0x0100, 0x0101},
};

#endif
