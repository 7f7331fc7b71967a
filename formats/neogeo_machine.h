#pragma once
#include <array>
#include <cstdint>

#include "formats/colour_word.h"

// The Neo Geo's facts that the host's side of the machine code needs: where
// the program header's fields are, the video memory's layout, the screen's
// geometry, and how MAME shows a colour word. The 68000 programs keep the
// same facts in machine/neogeo.h; each names where it comes from: [wiki] the
// NeoGeo Development Wiki, [measured] checked in MAME 0.251 with the kit's
// own cartridge and stand-in system ROM.
namespace kit {

// The cartridge's program header [wiki], and the kit's own fields in the
// room the header leaves (machine/cart_start.S).
inline constexpr std::uint32_t HeaderNgh = 0x108;              // 2 bytes, BCD
inline constexpr std::uint32_t HeaderProgramSize = 0x10A;      // 4 bytes
inline constexpr std::uint32_t HeaderEyecatcher = 0x114;       // 0 the system's, 1 the game's, 2 none
inline constexpr std::uint32_t HeaderEyecatcherBank = 0x115;
inline constexpr std::uint32_t HeaderDipsJapan = 0x116;        // pointer to the soft DIPs: the name first
inline constexpr std::uint32_t HeaderSecurityCode = 0x182;     // pointer to the security code
inline constexpr std::uint32_t SecurityCodeBytes = 122;
inline constexpr std::uint32_t SoftDipNameBytes = 16;
inline constexpr std::uint32_t HeaderKitMark = 0x1F0;          // "KIT!"
inline constexpr std::uint32_t HeaderViewerData = 0x1F4;       // pointer to the viewer's data

// The program ROM as the 68000 sees it from address 0 [measured]: the most a
// program without banking has.
inline constexpr std::uint32_t ProgramWindowBytes = 0x100000;

// Video memory, in words [measured].
// A duration in the system's video frames: 59.19 a second (a 6 MHz pixel
// clock over 384 x 264 pixels), to the nearest, at least 1.
constexpr std::int64_t videoFramesOf(std::int64_t ms) {
  constexpr std::int64_t perSecond = 6000000, perFrame = 384 * 264;
  const std::int64_t frames = (ms * perSecond + perFrame * 500) / (perFrame * 1000);
  return frames < 1 ? 1 : frames;
}

// The sprites the hardware has, and the most it draws on one line [wiki].
inline constexpr std::uint32_t HardwareSprites = 381;
inline constexpr std::uint32_t SpritesOnALine = 96;

// The auto-animation's speed register holds 8 bits: a phase lasts its value
// plus one video frames, 256 at the most [wiki].
inline constexpr std::int64_t AutoAnimationMostTicks = 256;

inline constexpr std::uint16_t VramScb1 = 0x0000;  // 64 words a sprite: a word pair per tile
inline constexpr std::uint16_t VramFix = 0x7000;   // 40 columns of 32 words, column by column
inline constexpr std::uint16_t VramScb2 = 0x8000;  // shrink; 0x0FFF full size
inline constexpr std::uint16_t VramScb3 = 0x8200;  // y << 7 | sticky << 6 | height
inline constexpr std::uint16_t VramScb4 = 0x8400;  // x << 7
inline constexpr std::uint16_t FullSize = 0x0FFF;
inline constexpr int SpriteWords = 64;
inline constexpr int FixColumnWords = 32;

// The screen MAME shows [measured]: 320 x 224; the fix layer's rows 2 to 29
// (row r at y = 8r - 16); a sprite whose y field is Y begins on line 496 - Y.
inline constexpr int ScreenWidth = 320;
inline constexpr int ScreenHeight = 224;
inline constexpr int FixColumns = 40;
inline constexpr int FixFirstRow = 2;
inline constexpr int FixRows = 28;
inline constexpr int SpriteTopY = 496;

// Palette memory: 256 palettes of 16 words; the backdrop is the last word.
inline constexpr int PaletteWordsInRam = 256 * 16;
inline constexpr int BackdropWord = PaletteWordsInRam - 1;

// The viewer's state in work RAM (machine/viewer.c, first in its RAM), for
// a test script: the page, the palette variant, video frames since the page
// was shown (32 bits), the tile map's first cell shown, and 1 once the page
// is shown.
inline constexpr std::uint32_t ViewerStatePage = 0x100100;
inline constexpr std::uint32_t ViewerStateVariant = 0x100102;
inline constexpr std::uint32_t ViewerStateFrame = 0x100104;
inline constexpr std::uint32_t ViewerStateViewX = 0x100108;
inline constexpr std::uint32_t ViewerStateViewY = 0x10010A;
inline constexpr std::uint32_t ViewerStateReady = 0x10010C;

// MAME 0.251's level for a 5-bit channel value, without and with the dark
// bit [measured: the viewer's palette pages of the golden case colour-chart,
// every level of every channel, equal to MAME's snapshots].
inline constexpr std::array<std::uint8_t, 32> MameLevels = {
    0,   8,   14,  22,  30,  38,  44,  52,  65,  73,  79,  86,  95,  103, 109, 117,
    138, 146, 152, 160, 169, 176, 182, 190, 203, 211, 217, 225, 233, 241, 247, 255};
inline constexpr std::array<std::uint8_t, 32> MameDarkLevels = {
    0,   8,   14,  21,  30,  38,  44,  51,  64,  71,  77,  85,  94,  101, 107, 115,
    136, 144, 150, 158, 166, 174, 180, 188, 200, 208, 214, 221, 230, 238, 244, 251};

// The red, green and blue MAME shows for a colour word.
constexpr std::array<std::uint8_t, 3> mameRgbOf(ColourWord word) {
  const std::array<std::uint8_t, 3> c = channelsOf(word);
  const std::array<std::uint8_t, 32>& levels = (word.bits & 0x8000) ? MameDarkLevels : MameLevels;
  return {levels[c[0]], levels[c[1]], levels[c[2]]};
}

}  // namespace kit
