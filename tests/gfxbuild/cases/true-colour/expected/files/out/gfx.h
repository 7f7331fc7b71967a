/* Made by gfxbuild from game.toml; do not edit. */
#ifndef GFXBUILD_GFX_H
#define GFXBUILD_GFX_H
#include <stdint.h>

#define GFX_PALETTE_COUNT 3  /* palettes */
static const uint16_t gfx_palettes[3][16] = {
  {
    0x8000, 0x2387, 0x3BB1, 0x575F, 0x66E9, 0x74ED, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000},
  {
    0x0000, 0x0A54, 0x1480, 0x2387, 0x27E2, 0x2B4D, 0x3117, 0x3DBC,
    0x3EAE, 0x4111, 0x47EB, 0x4DB6, 0x502E, 0x66E9, 0x695B, 0x7479},
  {
    0x0000, 0x2B4D, 0x3209, 0x3572, 0x38D4, 0x3EAE, 0x4111, 0x49CF,
    0x4B46, 0x4EA8, 0x566D, 0x73FB, 0x0000, 0x0000, 0x0000, 0x0000},
};

/* sprite scene: scene.png; each frame a word pair per tile, strip by strip */
#define SCENE_FIRST_TILE 0  /* the lowest tile it added */
#define SCENE_TILE_COUNT 6  /* tiles it added to the sprite ROM */
#define SCENE_FRAME_COUNT 1  /* frames in the map */
#define SCENE_WIDTH 6  /* strips per frame */
#define SCENE_HEIGHT 1  /* tiles per strip */
static const uint8_t scene_palettes[] = {0x01, 0x02};
static const uint16_t scene_frame0[12] = {
  0x0000, 0x0100, 0x0001, 0x0100, 0x0002, 0x0100, 0x0003, 0x0200,
  0x0004, 0x0100, 0x0005, 0x0200};
static const uint16_t* const scene_frames[1] = {scene_frame0};

/* fix text: text.png; each cell's words row by row */
#define TEXT_FIRST_TILE 0  /* the lowest tile it added */
#define TEXT_TILE_COUNT 3  /* tiles it added to the fix ROM */
#define TEXT_CELL_COUNT 3  /* cells */
#define TEXT_WIDTH 1  /* tiles across a cell */
#define TEXT_HEIGHT 1  /* tiles down a cell */
static const uint16_t text_cells[3][1] = {
  {0x0000},
  {0x0001},
  {0x0002},
};

#endif
