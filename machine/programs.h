#pragma once
#include <cstdint>
#include <span>

// The kit's programs for the machine, as bytes the host writes into ROM
// files: the 68000 programs built from this folder (see README.md), and the
// sound CPU's stand-in.
namespace kit {

// The viewer cartridge from address 0, each word high byte first as the
// 68000 reads it: vector table, header, code; its data goes after it, at an
// even address written at 0x1F4.
std::span<const std::uint8_t> viewerBytes();

// The stand-in system ROM, as the 68000 reads it from 0xC00000, up to its
// last byte that is not zero: the rest of its 128 KiB is zeros.
std::span<const std::uint8_t> sysromBytes();

// The Z80 sound program of the stand-in's board and of the kit's
// cartridges: it plays nothing, and answers each command of the 68000.
std::span<const std::uint8_t> soundStandInBytes();

}  // namespace kit
