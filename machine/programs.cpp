#include "machine/programs.h"

namespace kit {

namespace {

// The Z80 program, by hand (no Z80 assembler among the kit's tools): it
// waits; each command of the 68000 comes as a non-maskable interrupt, which
// reads the command and answers with it.
const std::uint8_t SoundProgram[] = {
    // 0x0000
    0xF3,              // di
    0x31, 0x00, 0xF8,  // ld sp, 0xF800        the top of the Z80's RAM
    0x18, 0xFE,        // jr $                 wait for ever
    0, 0,
    // 0x0008-0x0065: nothing
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x0066: the non-maskable interrupt
    0xF5,        // push af
    0xDB, 0x00,  // in a, (0x00)         the 68000's command
    0xD3, 0x0C,  // out (0x0C), a        answered
    0xF1,        // pop af
    0xED, 0x45,  // retn
};
static_assert(sizeof SoundProgram == 0x66 + 8, "the interrupt's code at 0x66");

}  // namespace

std::span<const std::uint8_t> soundStandInBytes() { return SoundProgram; }

}  // namespace kit
