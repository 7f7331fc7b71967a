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

/* sprite flips: sheet.pcx; each frame a word pair per tile, strip by strip */
#define FLIPS_FIRST_TILE 0  /* the lowest tile it added */
#define FLIPS_TILE_COUNT 3  /* tiles it added to the sprite ROM */
#define FLIPS_FRAME_COUNT 1  /* frames in the map */
#define FLIPS_WIDTH 7  /* strips per frame */
#define FLIPS_HEIGHT 1  /* tiles per strip */
static const uint8_t flips_palettes[] = {0x00};
static const uint16_t flips_frame0[14] = {
  0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0001, 0x0000, 0x0002,
  0x0000, 0x0003, 0x0001, 0x0000, 0x0002, 0x0000};
static const uint16_t* const flips_frames[1] = {flips_frame0};

/* sprite exact: sheet.pcx; each frame a word pair per tile, strip by strip */
#define EXACT_FIRST_TILE 3  /* the lowest tile it added */
#define EXACT_TILE_COUNT 3  /* tiles it added to the sprite ROM */
#define EXACT_FRAME_COUNT 1  /* frames in the map */
#define EXACT_WIDTH 7  /* strips per frame */
#define EXACT_HEIGHT 1  /* tiles per strip */
static const uint8_t exact_palettes[] = {0x00};
static const uint16_t exact_frame0[14] = {
  0x0000, 0x0000, 0x0000, 0x0000, 0x0003, 0x0000, 0x0004, 0x0000,
  0x0005, 0x0000, 0x0001, 0x0000, 0x0002, 0x0000};
static const uint16_t* const exact_frames[1] = {exact_frame0};

/* sprite none: sheet.pcx; each frame a word pair per tile, strip by strip */
#define NONE_FIRST_TILE 6  /* the lowest tile it added */
#define NONE_TILE_COUNT 6  /* tiles it added to the sprite ROM */
#define NONE_FRAME_COUNT 1  /* frames in the map */
#define NONE_WIDTH 7  /* strips per frame */
#define NONE_HEIGHT 1  /* tiles per strip */
static const uint8_t none_palettes[] = {0x00};
static const uint16_t none_frame0[14] = {
  0x0006, 0x0000, 0x0007, 0x0000, 0x0008, 0x0000, 0x0009, 0x0000,
  0x000A, 0x0000, 0x0001, 0x0000, 0x000B, 0x0000};
static const uint16_t* const none_frames[1] = {none_frame0};

#endif
