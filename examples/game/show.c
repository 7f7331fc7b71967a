/* The example game on the machine: a Neo Geo program that shows what
 * gfxbuild made of the example's pictures and maps. It draws a screen of
 * the level drawn in Tiled as sprite strips, the hero's idle animation
 * (an Aseprite tag) at its speed in both players' palettes, the status bar
 * drawn in Tiled on the fix layer, and a line of text in the font.
 *
 * `make game` builds it with Debian's gcc-m68k-linux-gnu on the kit's
 * cartridge start (machine/cart_start.S, which calls main() once the system
 * has started the cartridge), and gfxbuild puts it with the set into a ROM
 * set for MAME and a .neo file. Every name of the graphics comes from gfx.h;
 * the machine's registers from the kit's neogeo.h. */
#include <stdint.h>

#include "gfx.h"
#include "neogeo.h"

#define VRAM_ADDRESS (*(volatile uint16_t*)REG_VRAMADDR)
#define VRAM_DATA (*(volatile uint16_t*)REG_VRAMRW)
#define VRAM_MODULO (*(volatile uint16_t*)REG_VRAMMOD)
#define PALETTE_MEMORY ((volatile uint16_t*)PALETTE_RAM)

/* From the cartridge start: waits for the next vertical blank. */
void kit_wait_vblank(void);

/* Where everything stands: the screen is 320 x 224; a sprite whose top is
 * on line y has 496 - y in its y field. */
#define LEVEL_SPRITE 1        /* sprites 1 to 20: the level, one strip a column */
#define HERO_SPRITE 21        /* the first player's strips, then the second's */
#define HERO_X 64
#define HERO2_X 192
#define HERO_Y 112
#define HUD_ROW 2             /* the first row of the fix layer the screen shows */
#define TEXT_COLUMN 6
#define TEXT_ROW 26           /* a character is two rows of the fix layer */
#define BACKDROP 0x7ADF       /* the sky behind the level: palette 255, colour 15 */

/* Frames shown since the screen was set up: 1 for the first. */
volatile uint32_t frame_shown;

static void vram_at(uint16_t address, uint16_t modulo) {
  VRAM_ADDRESS = address;
  VRAM_MODULO = modulo;
}

/* A column of sprites: `count` strips from sprite `first`, their top left
 * at (x, y), each `height` tiles tall; the strips after the first follow it
 * 16 pixels to the right (the sticky bit). */
static void place_strips(unsigned first, unsigned count, int x, int y, unsigned height) {
  vram_at(VRAM_SCB2 + first, 1);
  for (unsigned s = 0; s < count; ++s) VRAM_DATA = 0x0FFF; /* full size */
  vram_at(VRAM_SCB3 + first, 1);
  VRAM_DATA = (uint16_t)((496 - y) << 7 | height);
  for (unsigned s = 1; s < count; ++s) VRAM_DATA = SCB3_STICKY;
  vram_at(VRAM_SCB4 + first, 1);
  VRAM_DATA = (uint16_t)(x << 7);
}

static void load_palettes(void) {
  for (unsigned p = 0; p < GFX_PALETTE_COUNT; ++p) {
    for (unsigned c = 0; c < 16; ++c) PALETTE_MEMORY[16 * p + c] = gfx_palettes[p][c];
  }
  PALETTE_MEMORY[255 * 16 + 15] = BACKDROP;
}

/* The level's first 20 columns, each a strip of LEVEL1_HEIGHT tiles (its
 * words pairs top to bottom), from the top of the screen. */
static void show_level(void) {
  for (unsigned column = 0; column < 20; ++column) {
    vram_at(VRAM_SCB1 + 64 * (LEVEL_SPRITE + column), 1);
    const uint16_t* words = &level1_words[2 * LEVEL1_HEIGHT * column];
    for (unsigned i = 0; i < 2 * LEVEL1_HEIGHT; ++i) VRAM_DATA = words[i];
  }
  place_strips(LEVEL_SPRITE, 20, 0, 0, LEVEL1_HEIGHT);
}

/* A frame of the hero into its strips: a word pair per tile, strip after
 * strip. The second player is the same tiles in the palette swap: the
 * palette, bits 15-8 of a tile's second word, is HERO_PALETTE_P2. */
static void show_hero(unsigned first, unsigned frame, unsigned palette) {
  const uint16_t* words = hero_frames[frame];
  for (unsigned strip = 0; strip < HERO_WIDTH; ++strip) {
    vram_at(VRAM_SCB1 + 64 * (first + strip), 1);
    for (unsigned tile = 0; tile < HERO_HEIGHT; ++tile) {
      const unsigned at = 2 * (strip * HERO_HEIGHT + tile);
      VRAM_DATA = words[at];
      VRAM_DATA = (uint16_t)((words[at + 1] & 0x00FF) | palette << 8);
    }
  }
}

/* The status bar drawn in Tiled: its words column by column, HUD_HEIGHT to
 * a column, into the fix layer's columns of 32 words. */
static void show_hud(void) {
  for (unsigned x = 0; x < HUD_WIDTH; ++x) {
    vram_at(VRAM_FIX + 32 * x + HUD_ROW, 1);
    for (unsigned y = 0; y < HUD_HEIGHT; ++y) VRAM_DATA = hud_words[x * HUD_HEIGHT + y];
  }
}

/* A line in the font: character c is cell c - 32, FONT_WIDTH x FONT_HEIGHT
 * fix tiles, row by row. */
static void print(unsigned column, unsigned row, const char* text) {
  for (; *text != '\0'; ++text, column += FONT_WIDTH) {
    const uint16_t* cell = font_cells[(unsigned char)*text - 32];
    for (unsigned x = 0; x < FONT_WIDTH; ++x) {
      vram_at(VRAM_FIX + 32 * (column + x) + row, 1);
      for (unsigned y = 0; y < FONT_HEIGHT; ++y) VRAM_DATA = cell[y * FONT_WIDTH + x];
    }
  }
}

int main(void) {
  load_palettes();
  show_level();
  show_hud();
  print(TEXT_COLUMN, TEXT_ROW, "Made with the graphics kit");
  /* The animation "idle": step s shows frame hero_idle_frames[s] for
   * hero_idle_ticks[s] video frames. */
  unsigned step = 0, left = (unsigned)hero_idle_ticks[0];
  show_hero(HERO_SPRITE, (unsigned)hero_idle_frames[0], HERO_PALETTE);
  show_hero(HERO_SPRITE + HERO_WIDTH, (unsigned)hero_idle_frames[0], HERO_PALETTE_P2);
  place_strips(HERO_SPRITE, HERO_WIDTH, HERO_X, HERO_Y, HERO_HEIGHT);
  place_strips(HERO_SPRITE + HERO_WIDTH, HERO_WIDTH, HERO2_X, HERO_Y, HERO_HEIGHT);
  kit_wait_vblank();
  frame_shown = 1;
  for (;;) {
    kit_wait_vblank();
    if (--left == 0) {
      step = (step + 1) % HERO_IDLE_LENGTH;
      left = (unsigned)hero_idle_ticks[step];
      show_hero(HERO_SPRITE, (unsigned)hero_idle_frames[step], HERO_PALETTE);
      show_hero(HERO_SPRITE + HERO_WIDTH, (unsigned)hero_idle_frames[step], HERO_PALETTE_P2);
    }
    ++frame_shown;
  }
}
