/* Made by gfxbuild from game.toml; do not edit. */
#ifndef GFXBUILD_GFX_H
#define GFXBUILD_GFX_H
#include <stdint.h>

#define GFX_PALETTE_COUNT 7  /* palettes */
#define HERO_PALETTE 4  /* palette 'hero' */
#define HERO_PALETTE_P2 5  /* palette 'hero', variant 'p2' */
#define HERO_PALETTE_HIT 6  /* palette 'hero', variant 'hit' */
#define COIN_PALETTE 2  /* palette 'coin' */
static const uint16_t gfx_palettes[7][16] = {
  {
    0x8000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000},
  {
    0x0000, 0x40F6, 0x21E6, 0x51E6, 0x32D6, 0x52D6, 0x23C7, 0x43C7,
    0x34B7, 0x54B7, 0x35A7, 0x45A8, 0x2698, 0x4698, 0x3788, 0x5788},
  {
    0x5F0F, 0x0FD0, 0x4970, 0x7FFF, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000},
  {
    0x0000, 0x426C, 0x7FFF, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000},
  {
    0x20F0, 0x40F0, 0x31E0, 0x51E0, 0x32D0, 0x42D1, 0x23C1, 0x53C1,
    0x34B1, 0x54B1, 0x25A2, 0x45A2, 0x2692, 0x5692, 0x3782, 0x5782},
  {
    0x0000, 0x2F06, 0x4E16, 0x2E16, 0x4D26, 0x2D26, 0x4C36, 0x2C36,
    0x4B46, 0x2B46, 0x4A56, 0x2A56, 0x4966, 0x2966, 0x4876, 0x2876},
  {
    0x7FFF, 0x7FFF, 0x6FFF, 0x6FFF, 0x7FFE, 0x7FFE, 0x6FFE, 0x6FFE,
    0x7FFD, 0x7FFD, 0x6FFD, 0x6FFD, 0x7FFC, 0x7FFC, 0x6FFC, 0x6FFC},
};

/* sprite hero: hero.pcx; each frame a word pair per tile, strip by strip */
#define HERO_FIRST_TILE 0  /* the lowest tile it added */
#define HERO_TILE_COUNT 2  /* tiles it added to the sprite ROM */
#define HERO_FRAME_COUNT 2  /* frames in the map */
#define HERO_WIDTH 1  /* strips per frame */
#define HERO_HEIGHT 1  /* tiles per strip */
static const uint8_t hero_palettes[] = {0x04};
static const uint16_t hero_frame0[2] = {
  0x0000, 0x0400};
static const uint16_t hero_frame1[2] = {
  0x0001, 0x0400};
static const uint16_t* const hero_frames[2] = {hero_frame0, hero_frame1};

/* sprite coin: coin.png; each frame a word pair per tile, strip by strip */
#define COIN_FIRST_TILE 2  /* the lowest tile it added */
#define COIN_TILE_COUNT 1  /* tiles it added to the sprite ROM */
#define COIN_FRAME_COUNT 1  /* frames in the map */
#define COIN_WIDTH 1  /* strips per frame */
#define COIN_HEIGHT 1  /* tiles per strip */
static const uint8_t coin_palettes[] = {0x02};
static const uint16_t coin_frame0[2] = {
  0x0002, 0x0200};
static const uint16_t* const coin_frames[1] = {coin_frame0};

/* sprite sign: sign.png; each frame a word pair per tile, strip by strip */
#define SIGN_FIRST_TILE 3  /* the lowest tile it added */
#define SIGN_TILE_COUNT 2  /* tiles it added to the sprite ROM */
#define SIGN_FRAME_COUNT 1  /* frames in the map */
#define SIGN_WIDTH 2  /* strips per frame */
#define SIGN_HEIGHT 1  /* tiles per strip */
static const uint8_t sign_palettes[] = {0x03};
static const uint16_t sign_frame0[4] = {
  0x0003, 0x0300, 0x0004, 0x0300};
static const uint16_t* const sign_frames[1] = {sign_frame0};

/* fix font: font.pcx; each cell's words row by row */
#define FONT_FIRST_TILE 0  /* the lowest tile it added */
#define FONT_TILE_COUNT 2  /* tiles it added to the fix ROM */
#define FONT_CELL_COUNT 2  /* cells */
#define FONT_WIDTH 1  /* tiles across a cell */
#define FONT_HEIGHT 1  /* tiles down a cell */
static const uint16_t font_cells[2][1] = {
  {0x1000},
  {0x1001},
};

#endif
