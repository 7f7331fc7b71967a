/* The cartridge's program, as the system expects it: the vector table at 0,
 * the program header at 0x100, room for the security code, then the code and
 * the constant data; initialised data is copied to work RAM and the rest of
 * the game's RAM cleared by the start (cart_start.S). */
MEMORY
{
  rom (rx) : ORIGIN = 0x000000, LENGTH = 0x100000
  /* 0x100000-0x1000FF: the backup block the header names; the system ROM's
   * own RAM begins at 0x10F300, and the stack grows down from there. */
  ram (rw) : ORIGIN = 0x100100, LENGTH = 0xF000
}

ENTRY(kit_user)

SECTIONS
{
  .text : {
    KEEP(*(.vectors))
    . = 0x100;
    KEEP(*(.header))
    . = 0x300;
    *(.text .text.*)
    *(.rodata .rodata.*)
    . = ALIGN(4);
  } > rom

  /* The viewer's state, first in RAM where a debugger or a test script
   * finds it (see README.md). */
  .state (NOLOAD) : {
    KEEP(*(.state))
    . = ALIGN(4);
  } > ram

  .data : {
    kit_data_start = .;
    *(.data .data.*)
    . = ALIGN(4);
    kit_data_end = .;
  } > ram AT > rom
  kit_data_load = LOADADDR(.data);

  .bss (NOLOAD) : {
    kit_bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(4);
    kit_bss_end = .;
  } > ram

  kit_rom_end = LOADADDR(.data) + SIZEOF(.data);

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
