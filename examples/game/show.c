/* How a game uses what gfxbuild wrote: the palettes copied into palette
 * memory, a frame of the hero written into the sprite control blocks, and a
 * line of text into the fix layer. Here the hardware's memories are plain
 * arrays; on the Neo Geo they are the palette RAM and the video RAM. */
#include <stdint.h>

#include "gfx.h"

static uint16_t palette_ram[256][16];
static uint16_t vram[0x8800];  /* sprite control block 1 from 0, the fix layer from 0x7000 */

void load_palettes(void) {
  for (unsigned p = 0; p < GFX_PALETTE_COUNT; ++p) {
    for (unsigned c = 0; c < 16; ++c) palette_ram[p][c] = gfx_palettes[p][c];
  }
}

/* Sprite control block 1 holds 64 words per sprite: a word pair per tile of
 * its strip, top to bottom. A frame of HERO_WIDTH strips takes as many
 * sprites, chained side by side. Step `step` of the animation "idle" (a tag
 * of the Aseprite file) shows the frame hero_idle_frames[step], for
 * hero_idle_ticks[step] video frames. The second player is the same tiles
 * in the palette swap: the palette, bits 15-8 of a tile's second word, is
 * HERO_PALETTE_P2 instead of HERO_PALETTE. */
unsigned show_hero(unsigned first_sprite, unsigned step, unsigned player) {
  const unsigned frame = (unsigned)hero_idle_frames[step % HERO_IDLE_LENGTH];
  const uint16_t* words = hero_frames[frame];
  for (unsigned strip = 0; strip < HERO_WIDTH; ++strip) {
    uint16_t* block = &vram[(first_sprite + strip) * 64];
    for (unsigned tile = 0; tile < HERO_HEIGHT; ++tile) {
      block[2 * tile] = words[2 * (strip * HERO_HEIGHT + tile)];
      uint16_t second = words[2 * (strip * HERO_HEIGHT + tile) + 1];
      if (player == 2 && second >> 8 == HERO_PALETTE) second = (uint16_t)((second & 0x00FF) | HERO_PALETTE_P2 << 8);
      block[2 * tile + 1] = second;
    }
  }
  return (unsigned)hero_idle_ticks[step % HERO_IDLE_LENGTH];
}

/* The fix layer is 40 columns of 32 words, column by column; a character of
 * the font is a cell of FONT_WIDTH x FONT_HEIGHT tiles, row by row. */
void print(unsigned column, unsigned row, const char* text) {
  for (; *text != '\0'; ++text, column += FONT_WIDTH) {
    const uint16_t* cell = font_cells[(unsigned char)*text - 32];
    for (unsigned y = 0; y < FONT_HEIGHT; ++y) {
      for (unsigned x = 0; x < FONT_WIDTH; ++x) vram[0x7000 + (column + x) * 32 + row + y] = cell[y * FONT_WIDTH + x];
    }
  }
}

/* The status bar drawn in Tiled: its words column by column, HUD_HEIGHT
 * to a column, into the fix layer's columns of 32 from row `row`. */
void show_hud(unsigned row) {
  for (unsigned x = 0; x < HUD_WIDTH; ++x) {
    for (unsigned y = 0; y < HUD_HEIGHT; ++y) vram[0x7000 + x * 32 + row + y] = hud_words[x * HUD_HEIGHT + y];
  }
}

/* The level drawn in Tiled: column `column` of it is one sprite strip, its
 * word pairs top to bottom (LEVEL1_HEIGHT is at most 32, one strip). */
void show_level_column(unsigned sprite, unsigned column) {
  uint16_t* block = &vram[sprite * 64];
  for (unsigned i = 0; i < 2 * LEVEL1_HEIGHT; ++i) block[i] = level1_words[2 * LEVEL1_HEIGHT * column + i];
}

int main(void) {
  load_palettes();
  const unsigned ticks = show_hero(1, 0, 1);
  show_hero(1 + HERO_WIDTH, 0, 2);
  print(2, 2, "HELLO");
  show_hud(26);
  show_level_column(100, 0);
  /* The first player's first strip, and the second player's in its own palette. */
  const uint16_t* p2 = &vram[(1 + HERO_WIDTH) * 64];
  int swapped = 1;
  for (unsigned tile = 0; tile < HERO_HEIGHT; ++tile) {
    if (hero_frame0[2 * tile + 1] >> 8 == HERO_PALETTE) swapped = swapped && p2[2 * tile + 1] >> 8 == HERO_PALETTE_P2;
  }
  /* The hero starts where the level's object "hero" stands. */
  const int start = level1_objects[0].x == 32 && LEVEL1_OBJECT0_LIVES == 3;
  return vram[64] == hero_frame0[0] && ticks > 0 && swapped && start && vram[100 * 64] == level1_words[0] ? 0 : 1;
}
