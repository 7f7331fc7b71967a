/* Made by gfxbuild from game.toml; do not edit. */
#ifndef GFXBUILD_GFX_H
#define GFXBUILD_GFX_H
#include <stdint.h>

#define GFX_PALETTE_COUNT 1  /* palettes */
static const uint16_t gfx_palettes[1][16] = {
  {
    0x8000, 0x1394, 0x1E33, 0x4034, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000},
};

/* sprite hero: hero.aseprite; each frame a word pair per tile, strip by strip */
#define HERO_FIRST_TILE 0  /* the lowest tile it added */
#define HERO_TILE_COUNT 4  /* tiles it added to the sprite ROM */
#define HERO_FRAME_COUNT 4  /* frames in the map */
#define HERO_WIDTH 1  /* strips per frame */
#define HERO_HEIGHT 1  /* tiles per strip */
#define HERO_T1_LENGTH 2  /* data */
#define HERO_T1_FRAMES_COUNT 2  /* data */
#define HERO_T1_MS_COUNT 2  /* data */
#define HERO_T1_TICKS_COUNT 2  /* data */
#define HERO_T1_REPEAT 0  /* data */
#define HERO_T3_LENGTH 3  /* data */
#define HERO_T3_FRAMES_COUNT 3  /* data */
#define HERO_T3_MS_COUNT 3  /* data */
#define HERO_T3_TICKS_COUNT 3  /* data */
#define HERO_T3_REPEAT 0  /* data */
#define HERO_T2_LENGTH 1  /* data */
#define HERO_T2_FRAMES_COUNT 1  /* data */
#define HERO_T2_MS_COUNT 1  /* data */
#define HERO_T2_TICKS_COUNT 1  /* data */
#define HERO_T2_REPEAT 0  /* data */
static const int8_t hero_t1_frames[2] = {0, 1};
static const int8_t hero_t1_ms[2] = {100, 100};
static const int8_t hero_t1_ticks[2] = {6, 6};
static const int8_t hero_t3_frames[3] = {1, 2, 3};
static const int8_t hero_t3_ms[3] = {100, 100, 100};
static const int8_t hero_t3_ticks[3] = {6, 6, 6};
static const int8_t hero_t2_frames[1] = {3};
static const int8_t hero_t2_ms[1] = {100};
static const int8_t hero_t2_ticks[1] = {6};
static const uint8_t hero_palettes[] = {0x00};
static const uint16_t hero_frame0[2] = {
  0x0000, 0x0000};
static const uint16_t hero_frame1[2] = {
  0x0001, 0x0000};
static const uint16_t hero_frame2[2] = {
  0x0002, 0x0000};
static const uint16_t hero_frame3[2] = {
  0x0003, 0x0000};
static const uint16_t* const hero_frames[4] = {hero_frame0, hero_frame1, hero_frame2, hero_frame3};

#endif
