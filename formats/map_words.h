#pragma once
#include <array>
#include <cstdint>

// The words that place tiles on the screen, as the game writes them to the
// video memory: a sprite strip's entries (the pair of words of sprite
// control block 1 for each tile) and the fix layer's words.
namespace kit {

// The most tiles a sprite ROM set addresses: tile numbers have 20 bits.
inline constexpr std::uint32_t SpriteTileNumbers = std::uint32_t{1} << 20;

// The most tiles in one sprite strip.
inline constexpr int StripTiles = 32;

// One tile of a strip. Auto-animation replaces the lowest 2 (of 4 phases) or
// 3 (of 8) bits of the tile number with the hardware's phase counter.
struct SpriteEntry {
  std::uint32_t tile = 0;    // 0 to 2^20 - 1
  std::uint8_t palette = 0;  // 0 to 255
  int autoAnimation = 0;     // 0, 4 or 8 phases
  bool verticalFlip = false;
  bool horizontalFlip = false;
};

// First word: the tile number's low 16 bits. Second word, bit 15 to bit 0:
// the palette (8 bits), tile number bits 19-16, auto-animation of 8, of 4,
// vertical flip, horizontal flip.
constexpr std::array<std::uint16_t, 2> spriteEntryWords(const SpriteEntry& e) {
  return {static_cast<std::uint16_t>(e.tile & 0xFFFF),
          static_cast<std::uint16_t>(e.palette << 8 | ((e.tile >> 16) & 15) << 4 | (e.autoAnimation == 8) << 3 |
                                     (e.autoAnimation == 4) << 2 | e.verticalFlip << 1 | e.horizontalFlip)};
}

constexpr SpriteEntry spriteEntryOf(std::uint16_t first, std::uint16_t second) {
  SpriteEntry e;
  e.tile = first | std::uint32_t{(second >> 4) & 15u} << 16;
  e.palette = static_cast<std::uint8_t>(second >> 8);
  e.autoAnimation = (second & 8) ? 8 : (second & 4) ? 4 : 0;
  e.verticalFlip = (second & 2) != 0;
  e.horizontalFlip = (second & 1) != 0;
  return e;
}

// The fix tile that the system fills the fix layer with: always blank.
inline constexpr std::uint16_t BlankFixTile = 255;

// Palettes that fix tiles can use: 0 to 15.
inline constexpr int FixPalettes = 16;

// A fix layer word: the palette (4 bits) above the tile number (12 bits).
constexpr std::uint16_t fixWord(int palette, std::uint32_t tile) {
  return static_cast<std::uint16_t>((palette & 15) << 12 | (tile & 0xFFF));
}

struct FixEntry {
  std::uint32_t tile = 0;  // 0 to 4095
  int palette = 0;         // 0 to 15
};

constexpr FixEntry fixEntryOf(std::uint16_t word) { return {word & 0xFFFu, word >> 12}; }

}  // namespace kit
