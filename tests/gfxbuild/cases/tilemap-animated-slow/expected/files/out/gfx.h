/* Made by gfxbuild from game.toml; do not edit. */
#ifndef GFXBUILD_GFX_H
#define GFXBUILD_GFX_H
#include <stdint.h>

#define GFX_PALETTE_COUNT 2  /* palettes */
#define GFX_AUTOANIM_TICKS 256  /* video frames a phase of the tile maps' auto-animated tiles; the display mode register's speed is one less */
static const uint16_t gfx_palettes[2][16] = {
  {
    0x8000, 0x0CEF, 0x20F0, 0x20F2, 0x20F4, 0x20F6, 0x20F8, 0x269E,
    0x30F9, 0x30FB, 0x30FD, 0x3127, 0x427C, 0x614A, 0x7FFF, 0x0000},
  {
    0x0000, 0x62D0, 0x62D2, 0x62D4, 0x62D6, 0x62D8, 0x72D9, 0x72DB,
    0x72DD, 0x7FFF, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000},
};

/* sprite tileset water: source/water.png; each tile's word pair, row by row */
#define WATER_FIRST_TILE 0  /* the lowest tile it added */
#define WATER_TILE_COUNT 16  /* tiles it added to the sprite ROM */
#define WATER_FRAME_COUNT 8  /* frames in the map */
#define WATER_WIDTH 1  /* strips per frame */
#define WATER_HEIGHT 1  /* tiles per strip */
#define WATER_TILE5_FRAMES_COUNT 6  /* data */
#define WATER_TILE5_MS_COUNT 3  /* data */
#define WATER_TILE5_TICKS_COUNT 3  /* data */
static const int8_t water_tile5_frames[6] = {5, 0, 1, 0, 3, 0};
static const uint8_t water_tile5_ms[3] = {100, 200, 100};
static const int8_t water_tile5_ticks[3] = {6, 12, 6};
static const uint16_t water_tiles[8][2] = {
  {0x0000, 0x0000},
  {0x0001, 0x0000},
  {0x0002, 0x0000},
  {0x0003, 0x0000},
  {0x0004, 0x0000},
  {0x0005, 0x0000},
  {0x0006, 0x0000},
  {0x0007, 0x0000},
};

/* sprite tileset extra: source/extra.png; each tile's word pair, row by row */
#define EXTRA_FIRST_TILE 16  /* the lowest tile it added */
#define EXTRA_TILE_COUNT 2  /* tiles it added to the sprite ROM */
#define EXTRA_FRAME_COUNT 2  /* frames in the map */
#define EXTRA_WIDTH 1  /* strips per frame */
#define EXTRA_HEIGHT 1  /* tiles per strip */
static const uint16_t extra_tiles[2][2] = {
  {0x0010, 0x0000},
  {0x0011, 0x0100},
};

/* tilemap level: level.tmj, layer 'ground'; sprite strips: a word pair per cell, column by column, each from the top */
#define LEVEL_WIDTH 5  /* cells across */
#define LEVEL_HEIGHT 4  /* cells down */
#define LEVEL_WORD_COUNT 40  /* words */
static const uint16_t level_words[40] = {
  0x0008, 0x0004, 0x0008, 0x0006, 0x00FF, 0x0000, 0x0008, 0x0004,
  0x0008, 0x0005, 0x0002, 0x0000, 0x00FF, 0x0000, 0x0008, 0x0004,
  0x0005, 0x0000, 0x0005, 0x0001, 0x00FF, 0x0000, 0x0008, 0x0004,
  0x0001, 0x0000, 0x0008, 0x0004, 0x00FF, 0x0000, 0x0008, 0x0004,
  0x000C, 0x0004, 0x0010, 0x0000, 0x00FF, 0x0000, 0x0005, 0x0000};

#endif
