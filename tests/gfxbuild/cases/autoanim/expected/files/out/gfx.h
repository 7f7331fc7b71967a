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

/* sprite lead: lead.pcx; each frame a word pair per tile, strip by strip */
#define LEAD_FIRST_TILE 0  /* the lowest tile it added */
#define LEAD_TILE_COUNT 1  /* tiles it added to the sprite ROM */
#define LEAD_FRAME_COUNT 1  /* frames in the map */
#define LEAD_WIDTH 1  /* strips per frame */
#define LEAD_HEIGHT 1  /* tiles per strip */
static const uint8_t lead_palettes[] = {0x00};
static const uint16_t lead_frame0[2] = {
  0x0000, 0x0000};
static const uint16_t* const lead_frames[1] = {lead_frame0};

/* sprite spin: spin.pcx; each frame a word pair per tile, strip by strip */
#define SPIN_FIRST_TILE 4  /* the lowest tile it added */
#define SPIN_TILE_COUNT 4  /* tiles it added to the sprite ROM */
#define SPIN_FRAME_COUNT 1  /* frames in the map */
#define SPIN_WIDTH 1  /* strips per frame */
#define SPIN_HEIGHT 1  /* tiles per strip */
#define SPIN_PHASES 4  /* auto-animation */
static const uint8_t spin_palettes[] = {0x00};
static const uint16_t spin_frame0[2] = {
  0x0004, 0x0004};
static const uint16_t* const spin_frames[1] = {spin_frame0};

/* sprite rest: rest.pcx; each frame a word pair per tile, strip by strip */
#define REST_FIRST_TILE 1  /* the lowest tile it added */
#define REST_TILE_COUNT 3  /* tiles it added to the sprite ROM */
#define REST_FRAME_COUNT 3  /* frames in the map */
#define REST_WIDTH 1  /* strips per frame */
#define REST_HEIGHT 1  /* tiles per strip */
static const uint8_t rest_palettes[] = {0x00};
static const uint16_t rest_frame0[2] = {
  0x0001, 0x0000};
static const uint16_t rest_frame1[2] = {
  0x0002, 0x0000};
static const uint16_t rest_frame2[2] = {
  0x0003, 0x0000};
static const uint16_t* const rest_frames[3] = {rest_frame0, rest_frame1, rest_frame2};

/* sprite flash: flash.pcx; each frame a word pair per tile, strip by strip */
#define FLASH_FIRST_TILE 8  /* the lowest tile it added */
#define FLASH_TILE_COUNT 8  /* tiles it added to the sprite ROM */
#define FLASH_FRAME_COUNT 1  /* frames in the map */
#define FLASH_WIDTH 1  /* strips per frame */
#define FLASH_HEIGHT 1  /* tiles per strip */
#define FLASH_PHASES 8  /* auto-animation */
static const uint8_t flash_palettes[] = {0x00};
static const uint16_t flash_frame0[2] = {
  0x0008, 0x0008};
static const uint16_t* const flash_frames[1] = {flash_frame0};

/* sprite tall: tall.pcx; each frame a word pair per tile, strip by strip */
#define TALL_FIRST_TILE 16  /* the lowest tile it added */
#define TALL_TILE_COUNT 8  /* tiles it added to the sprite ROM */
#define TALL_FRAME_COUNT 1  /* frames in the map */
#define TALL_WIDTH 1  /* strips per frame */
#define TALL_HEIGHT 2  /* tiles per strip */
#define TALL_PHASES 4  /* auto-animation */
static const uint8_t tall_palettes[] = {0x00};
static const uint16_t tall_frame0[4] = {
  0x0010, 0x0004, 0x0014, 0x0004};
static const uint16_t* const tall_frames[1] = {tall_frame0};

#endif
