/* Made by gfxbuild from game.toml; do not edit. */
#ifndef GFXBUILD_GFX_H
#define GFXBUILD_GFX_H
#include <stdint.h>

#define GFX_PALETTE_COUNT 2  /* palettes */
static const uint16_t gfx_palettes[2][16] = {
  {
    0x8000, 0x40F0, 0x31E0, 0x51E0, 0x32D0, 0x42D1, 0x23C1, 0x53C1,
    0x34B1, 0x54B1, 0x25A2, 0x45A2, 0x2692, 0x5692, 0x3782, 0x5782},
  {
    0x0000, 0x40F0, 0x31E0, 0x51E0, 0x32D0, 0x42D1, 0x23C1, 0x53C1,
    0x34B1, 0x54B1, 0x25A2, 0x45A2, 0x2692, 0x5692, 0x3782, 0x5782},
};

/* sprite hero: sheet.pcx; each frame a word pair per tile, strip by strip */
#define HERO_FIRST_TILE 0  /* the lowest tile it added */
#define HERO_TILE_COUNT 1  /* tiles it added to the sprite ROM */
#define HERO_FRAME_COUNT 1  /* frames in the map */
#define HERO_WIDTH 1  /* strips per frame */
#define HERO_HEIGHT 1  /* tiles per strip */
#define HERO_FRAME_TICKS_COUNT 4  /* data */
#define HERO_HITBOX_COUNT 4  /* data */
#define HERO_SPEED (-3)  /* data */
#define HERO_FAR_COUNT 2  /* data */
static const int8_t hero_frame_ticks[4] = {5, 5, 10, 96};
static const int8_t hero_hitbox[4] = {-4, 8, 24, 56};
static const char hero_title[] = "Hero \"one\"\011\303\251";
static const int32_t hero_far[2] = {70000, -2};
static const uint8_t hero_palettes[] = {0x01};
static const uint16_t hero_frame0[2] = {
  0x0000, 0x0100};
static const uint16_t* const hero_frames[1] = {hero_frame0};

/* fix icons: icons.pcx; each cell's words row by row */
#define ICONS_FIRST_TILE 0  /* the lowest tile it added */
#define ICONS_TILE_COUNT 3  /* tiles it added to the fix ROM */
#define ICONS_CELL_COUNT 5  /* cells */
#define ICONS_WIDTH 1  /* tiles across a cell */
#define ICONS_HEIGHT 1  /* tiles down a cell */
#define ICONS_CODES_COUNT 3  /* data */
#define ICONS_FIRST 32  /* data */
static const int16_t icons_codes[3] = {0, 255, 256};
static const uint16_t icons_cells[5][1] = {
  {0x0000},
  {0x0001},
  {0x0000},
  {0x00FF},
  {0x0002},
};

#endif
