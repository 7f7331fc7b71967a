#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The data the viewer cartridge (machine/viewer.c) shows a set from, as the
// host lays it out after the program in the program ROM: every page as the
// words to write into video memory, its animations as further writes at
// their video frames, a tile map to scroll, and the palettes with their
// variants. All words high byte first; an address is two words, high first.
namespace kit {

// Words written into video memory from `address` on, the address advancing
// by `modulo` after each.
struct VramWrite {
  std::uint16_t address = 0;
  std::uint16_t modulo = 1;
  std::vector<std::uint16_t> words;
  friend bool operator==(const VramWrite&, const VramWrite&) = default;
};
using WriteList = std::vector<VramWrite>;

// One step of an animation: shown for `frames` video frames.
struct TrackStep {
  std::uint16_t frames = 1;
  WriteList writes;
};

// A tile map the joystick scrolls: a window of `across` x `down` cells of
// the map, written from sprite `first` (the strips' tile `row` on) or fix
// column `first` (from fix row `row`).
struct ViewerView {
  bool fix = false;
  std::uint16_t mapWidth = 0, mapHeight = 0;
  std::uint16_t across = 0, down = 0;
  std::uint16_t first = 0, row = 0;
  std::vector<std::uint16_t> words;  // column by column; a sprite cell's pair, or a fix cell's word
};

struct ViewerPageData {
  WriteList setup;        // what the page shows from its first frame
  bool autoAnimated = false;  // it shows tiles the hardware animates
  std::vector<std::vector<TrackStep>> tracks;  // each animation's steps, the first one's writes in `setup`
  std::optional<ViewerView> view;
};

// A palette variant: palettes replaced (number, 16 words), and its label.
struct ViewerVariant {
  std::vector<std::pair<std::uint16_t, std::array<std::uint16_t, 16>>> palettes;
  WriteList label;
};

struct ViewerData {
  std::array<std::uint16_t, 256 * 16> palettes{};  // palette memory as the viewer starts
  std::vector<ViewerVariant> variants;             // the first: the palettes as they are
  std::vector<ViewerPageData> pages;
  std::uint16_t emptyFixWord = 0x00FF;             // what a fix cell shows when nothing is there
  std::uint16_t autoAnimationSpeed = 7;            // video frames a phase, less one
};

// The most animations a page has, and the viewer's limit.
inline constexpr std::size_t MostTracks = 64;

// The bytes of the data, laid out from the program ROM address `base` (even):
// the header last; `header` receives its address.
std::vector<std::uint8_t> viewerDataBytes(const ViewerData& data, std::uint32_t base, std::uint32_t& header);

}  // namespace kit
