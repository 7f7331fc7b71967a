/* Made by gfxbuild from game.toml; do not edit. */
#ifndef GFXBUILD_GFX_H
#define GFXBUILD_GFX_H
#include <stdint.h>

#define GFX_PALETTE_COUNT 3  /* palettes */
static const uint16_t gfx_palettes[3][16] = {
  {
    0x8000, 0x4873, 0x3963, 0x3963, 0x5963, 0x2A54, 0x4A54, 0x2B44,
    0x5B44, 0x3C34, 0x5C34, 0x2D25, 0x4D25, 0x3E15, 0x5E15, 0x3F05},
  {
    0x0000, 0x4879, 0x2969, 0x3969, 0x5969, 0x3A59, 0x4A5A, 0x2B4A,
    0x4B4A, 0x3C3A, 0x5C3A, 0x2D2B, 0x4D2B, 0x2E1B, 0x5E1B, 0x3F0B},
  {
    0x0000, 0x40F6, 0x21E6, 0x51E6, 0x32D6, 0x52D6, 0x23C7, 0x43C7,
    0x34B7, 0x54B7, 0x35A7, 0x45A8, 0x2698, 0x4698, 0x3788, 0x5788},
};

/* sprite hero: hero.pcx; each frame a word pair per tile, strip by strip */
#define HERO_FIRST_TILE 0  /* the lowest tile it added */
#define HERO_TILE_COUNT 2  /* tiles it added to the sprite ROM */
#define HERO_FRAME_COUNT 1  /* frames in the map */
#define HERO_WIDTH 2  /* strips per frame */
#define HERO_HEIGHT 1  /* tiles per strip */
static const uint8_t hero_palettes[] = {0x00, 0x02};
static const uint16_t hero_frame0[4] = {
  0x0000, 0x0000, 0x0001, 0x0200};
static const uint16_t* const hero_frames[1] = {hero_frame0};

/* sprite copy: copy.pcx; each frame a word pair per tile, strip by strip */
#define COPY_FIRST_TILE 2  /* the lowest tile it added */
#define COPY_TILE_COUNT 1  /* tiles it added to the sprite ROM */
#define COPY_FRAME_COUNT 1  /* frames in the map */
#define COPY_WIDTH 1  /* strips per frame */
#define COPY_HEIGHT 1  /* tiles per strip */
static const uint8_t copy_palettes[] = {0x00};
static const uint16_t copy_frame0[2] = {
  0x0002, 0x0000};
static const uint16_t* const copy_frames[1] = {copy_frame0};

/* fix hud: hud.pcx; each cell's words row by row */
#define HUD_FIRST_TILE 0  /* the lowest tile it added */
#define HUD_TILE_COUNT 2  /* tiles it added to the fix ROM */
#define HUD_CELL_COUNT 2  /* cells */
#define HUD_WIDTH 1  /* tiles across a cell */
#define HUD_HEIGHT 1  /* tiles down a cell */
static const uint16_t hud_cells[2][1] = {
  {0x0000},
  {0x1001},
};

#endif
