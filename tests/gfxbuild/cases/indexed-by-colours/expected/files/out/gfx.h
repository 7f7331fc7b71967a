/* Made by gfxbuild from game.toml; do not edit. */
#ifndef GFXBUILD_GFX_H
#define GFXBUILD_GFX_H
#include <stdint.h>

#define GFX_PALETTE_COUNT 1  /* palettes */
static const uint16_t gfx_palettes[1][16] = {
  {
    0x8000, 0x1434, 0x1F91, 0x23DB, 0x3E33, 0x446B, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000},
};

/* sprite knight: knight.aseprite; each frame a word pair per tile, strip by strip */
#define KNIGHT_FIRST_TILE 0  /* the lowest tile it added */
#define KNIGHT_TILE_COUNT 14  /* tiles it added to the sprite ROM */
#define KNIGHT_FRAME_COUNT 1  /* frames in the map */
#define KNIGHT_WIDTH 4  /* strips per frame */
#define KNIGHT_HEIGHT 4  /* tiles per strip */
static const uint8_t knight_palettes[] = {0x00};
static const uint16_t knight_frame0[32] = {
  0x0000, 0x0000, 0x0001, 0x0000, 0x0002, 0x0000, 0x0003, 0x0000,
  0x0004, 0x0000, 0x0005, 0x0000, 0x0006, 0x0000, 0x0007, 0x0000,
  0x0008, 0x0000, 0x0009, 0x0000, 0x000A, 0x0000, 0x000B, 0x0000,
  0x000B, 0x0000, 0x000C, 0x0000, 0x000D, 0x0000, 0x000B, 0x0000};
static const uint16_t* const knight_frames[1] = {knight_frame0};

#endif
