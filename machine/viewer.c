/* The viewer: shows a graphics set on the machine, page by page, from the
 * data the kit puts in the program ROM (its address at 0x1F4). The kit lays
 * out every page on the host; this program only copies words into the video
 * and palette memories, steps the animations and answers the buttons:
 *   A: the next page (after the last, the first); C: the page before;
 *   B: the next palette variant;  the joystick: scrolls a tile map.
 * The data, all 16-bit words high byte first, addresses as two words:
 *   header:  'KV', 1, palettes, variants, pages, the fix layer's empty word,
 *            the auto-animation speed
 *   palettes: 256 x 16 words
 *   variants: count; an address each: (palette, 16 words)... 0xFFFF, then
 *            a write list (the variant's label)
 *   pages:   count; an address each: write list, flags (bit 0: it shows
 *            auto-animated tiles), track count, view (0: none), tracks
 *   track:   steps; (video frames, write list) each
 *   view:    kind (0 sprite strips, 1 fix layer), map width, height, window
 *            width, height, first sprite or fix column, first tile of the
 *            strips or first fix row, 0, the map's words column by column
 *   write list: (count, video memory address, modulo, count words)...,
 *            then 0
 * The host's side (viewer/viewer_rom.cpp) writes the same layout, and
 * viewer/viewer_screen.cpp draws what these steps show. */
#include "neogeo.h"

typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned long u32;

#define WORD(a) (*(volatile u16*)(a))
#define BYTE(a) (*(volatile u8*)(a))

extern volatile u32 kit_frames;
extern const u16 kit_data_pointer[2]; /* in the header, at 0x1F4 */
void kit_wait_vblank(void);

/* What a test script or a debugger reads: first in RAM (cart.ld). */
struct state {
  u16 page;
  u16 variant;
  u32 frame;   /* video frames since the page was shown */
  u16 view_x;  /* the tile map's first cell shown */
  u16 view_y;
  u16 ready;   /* the page is shown */
};
__attribute__((section(".state"))) volatile struct state kit_state;

static const u16* data;

static const u16* address(const u16* p) { return (const u16*)(((u32)p[0] << 16) | p[1]); }

struct track {
  const u16* steps;
  u16 count, step, left;
};
#define MOST_TRACKS 64
static struct track tracks[MOST_TRACKS];
static u16 track_count;
static const u16* view;

static const u16* write_list(const u16* p) {
  for (;;) {
    u16 n = *p++;
    if (n == 0) return p;
    WORD(REG_VRAMADDR) = p[0];
    WORD(REG_VRAMMOD) = p[1];
    p += 2;
    while (n--) WORD(REG_VRAMRW) = *p++;
  }
}

static void fill(u16 at, u16 count, u16 word) {
  WORD(REG_VRAMADDR) = at;
  WORD(REG_VRAMMOD) = 1;
  while (count--) WORD(REG_VRAMRW) = word;
}

static void apply_variant(void) {
  const u16* list = address(address(data + 4) + 1 + 2 * kit_state.variant);
  while (*list != 0xFFFF) {
    volatile u16* to = (volatile u16*)(PALETTE_RAM + 32 * (u32)*list++);
    for (int c = 0; c < 16; ++c) to[c] = *list++;
  }
  write_list(list + 1);
}

/* The tile map's window from cell (view_x, view_y). */
static void draw_view(void) {
  const u16 kind = view[0], height = view[2], across = view[3], down = view[4];
  const u16* words = address(view + 8);
  for (u16 x = 0; x < across; ++x) {
    const u32 column = (u32)(kit_state.view_x + x) * height + kit_state.view_y;
    if (kind == 0) {
      WORD(REG_VRAMADDR) = VRAM_SCB1 + 64 * (view[5] + x) + 2 * view[6];
      WORD(REG_VRAMMOD) = 1;
      const u16* from = words + 2 * column;
      for (u16 y = 0; y < 2 * down; ++y) WORD(REG_VRAMRW) = from[y];
    } else {
      WORD(REG_VRAMADDR) = VRAM_FIX + 32 * (view[5] + x) + view[6];
      WORD(REG_VRAMMOD) = 1;
      const u16* from = words + column;
      for (u16 y = 0; y < down; ++y) WORD(REG_VRAMRW) = from[y];
    }
  }
}

static void open_page(void) {
  kit_state.ready = 0;
  const u16* page = address(address(data + 6) + 1 + 2 * kit_state.page);
  kit_wait_vblank();
  fill(VRAM_SCB3, 512, 0);
  fill(VRAM_FIX, 40 * 32, data[8]);
  write_list(address(page));
  apply_variant();
  view = (page[4] | page[5]) ? address(page + 4) : 0;
  kit_state.view_x = kit_state.view_y = 0;
  if (view) draw_view();
  track_count = page[3] < MOST_TRACKS ? page[3] : MOST_TRACKS;
  for (u16 t = 0; t < track_count; ++t) {
    tracks[t].steps = address(page + 6 + 2 * t);
    tracks[t].count = tracks[t].steps[0];
    tracks[t].step = 0;
    tracks[t].left = tracks[t].steps[1];
  }
  if (page[2] & 1) {
    /* The hardware's auto-animation from its first phase: stepped every
     * frame until the counter shows 7, then at its speed, so that it shows
     * 0 from the next frame on, the page's first. */
    WORD(REG_LSPCMODE) = 0;
    do kit_wait_vblank();
    while ((WORD(REG_LSPCMODE) & 7) != 7);
    WORD(REG_LSPCMODE) = (u16)(data[9] << 8);
  } else {
    kit_wait_vblank();
  }
  kit_state.frame = 0;
  kit_state.ready = 1;
}

static void step_tracks(void) {
  for (u16 t = 0; t < track_count; ++t) {
    struct track* k = &tracks[t];
    if (k->count < 2 || --k->left != 0) continue;
    if (++k->step == k->count) k->step = 0;
    const u16* step = k->steps + 1 + 3 * k->step;
    k->left = step[0];
    write_list(address(step + 1));
  }
}

int main(void) {
  data = address(kit_data_pointer);
  const volatile u16* colours = address(data + 2);
  for (u32 i = 0; i < 256 * 16; ++i) WORD(PALETTE_RAM + 2 * i) = colours[i];
  const u16 pages = address(data + 6)[0];
  const u16 variants = address(data + 4)[0];
  kit_state.page = 0;
  kit_state.variant = 0;
  open_page();
  for (;;) {
    kit_wait_vblank();
    ++kit_state.frame;
    step_tracks();
    const u8 pressed = BYTE(BIOS_P1CHANGE), repeated = BYTE(BIOS_P1REPEAT);
    if (pressed & (JOY_A | JOY_C)) {
      if (pressed & JOY_A) kit_state.page = kit_state.page + 1 < pages ? kit_state.page + 1 : 0;
      else kit_state.page = kit_state.page > 0 ? kit_state.page - 1 : pages - 1;
      open_page();
      continue;
    }
    if (pressed & JOY_B) {
      kit_state.variant = kit_state.variant + 1 < variants ? kit_state.variant + 1 : 0;
      apply_variant();
    }
    if (view && (repeated & (JOY_UP | JOY_DOWN | JOY_LEFT | JOY_RIGHT))) {
      u16 x = kit_state.view_x, y = kit_state.view_y;
      if ((repeated & JOY_LEFT) && x > 0) --x;
      if ((repeated & JOY_RIGHT) && x + view[3] < view[1]) ++x;
      if ((repeated & JOY_UP) && y > 0) --y;
      if ((repeated & JOY_DOWN) && y + view[4] < view[2]) ++y;
      if (x != kit_state.view_x || y != kit_state.view_y) {
        kit_state.view_x = x;
        kit_state.view_y = y;
        draw_view();
      }
    }
  }
}
