#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/colour_word.h"
#include "map/set_files.h"

// The Neo Geo's screen as MAME shows it (320 x 224, in MAME's levels for each
// colour word), painted by the kit from a built set: its tiles through their
// entries, as the game or the viewer writes them, over the backdrop; the fix
// layer over the sprites. What is expected of a snapshot of the machine.
namespace kit {

struct ScreenPicture {
  std::vector<std::uint8_t> rgb;  // ScreenWidth x ScreenHeight, red, green and blue
  // What draws each pixel, for a difference to be named: an index into
  // `what` ("the backdrop", "sprite 'hero' frame 3: tile 291, palette 4");
  // and the last tile put over it, which may be transparent there.
  std::vector<std::uint32_t> source, top;
  std::vector<std::string> what;

  // What the kit expects at pixel (x, y), in words.
  std::string expected(int x, int y) const;
  std::vector<std::string> files;  // every file of the set read or named
};

// Paints the screen. A tile that no ROM of the set holds is not painted;
// the first such is the painter's failure.
class ScreenPainter {
 public:
  ScreenPainter(const SetFiles& set, ColourWord backdrop, ScreenPicture& out);

  // Palette `palette` drawn with the words of `with` (a palette swap).
  void swap(std::uint32_t palette, std::uint32_t with) { drawnWith_[palette & 0xFF] = with; }
  // The hardware's auto-animation counter: the phase an auto-animated tile shows.
  void phase(std::uint32_t counter) { phase_ = counter & 7; }

  // A sprite tile with its top left at (x, y) on the screen; `who` names it.
  void sprite(int x, int y, const MapEntry& e, const std::string& who);
  // A fix tile on the fix layer's cell (column, row), rows 2 to 29 shown.
  void fix(int column, int row, const MapEntry& e, const std::string& who);
  // Colour numbers drawn with a palette; colour 0 transparent.
  void block(const std::uint8_t* colours, int side, int x, int y, std::uint32_t palette, const std::string& who,
             std::uint32_t tile);
  // Pixels of one colour word, where `mask` (side x side) is not 0.
  void mask(const std::uint8_t* mask, int side, int x, int y, ColourWord colour, const std::string& who);

  // Every tile painted, or why one was not.
  const Status& status() const { return status_; }

 private:
  std::uint32_t describe(const std::string& what);
  void plot(int x, int y, const std::array<std::uint8_t, 3>& rgb, std::uint32_t what);
  void name(int x, int y, std::uint32_t what);

  const SetFiles& set_;
  ScreenPicture& out_;
  std::array<std::uint32_t, 256> drawnWith_{};
  std::uint32_t phase_ = 0;
  Status status_;
};

}  // namespace kit
