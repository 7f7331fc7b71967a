#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/result.h"
#include "cartridge/host_sets.h"
#include "map/set_description.h"

// A cartridge of the set: the game's own program with the set's tiles (a ROM
// set for MAME, a .neo file for flash carts), or the viewer's. The program
// header says what the description says of the cartridge.
namespace kit {

struct BuiltSet;

// The set's sprite tiles as a cartridge holds them (bitplanes 0-1 and 2-3,
// 64 bytes a tile each), up to `tiles` tiles; and its fix tiles, 4096.
void setSpriteImages(const BuiltSet& set, std::uint32_t tiles, Bytes& low, Bytes& high);
Bytes setFixImage(const BuiltSet& set);

// The 122 bytes of the security code, from a program ROM of a cartridge the
// user owns (its file as MAME or a dump holds it, words in either byte
// order): found through the ROM's own pointer at 0x182, which must be even
// and lead to 122 bytes within the file.
Result<Bytes> securityCodeOf(const std::string& file);

// What the kit writes into a program header; what is empty is left as the
// program has it.
struct HeaderFields {
  std::optional<std::uint16_t> ngh;
  std::string name;                           // into the soft DIPs, 16 characters
  std::optional<std::uint32_t> eyecatcherBank;  // the system draws the startup animation from it
  std::optional<Bytes> securityCode;          // at the header's own pointer
};

// The program header of `program` (words high byte first) with those fields;
// refused, naming `what` ("the program 'build/game.bin'"), when it has no
// header ("NEO-GEO" at 0x100) or a pointer leads outside it.
Status patchHeader(Bytes& program, const HeaderFields& fields, const std::string& what);

// The game's cartridge: its program and sound program (the kit's stand-in
// where the description names none) read, the header patched, beside the
// set's tiles.
Result<CartridgeImages> gameImages(const BuiltSet& set, const SetDescription& description,
                                   const std::optional<Bytes>& securityCode);

// The fields of a game's header that the description gives.
HeaderFields headerFields(const SetDescription& description, const std::optional<Bytes>& securityCode);

// The .neo file of a cartridge: its header (name, maker, year, genre, NGH)
// and parts.
Bytes neoFile(const CartridgeImages& images, const CartridgeDescription& cartridge, const std::string& name);

// What a build that writes a cartridge without a security code notes.
extern const char* const NoSecurityCodeNote;

}  // namespace kit
