/* The Neo Geo's facts that the kit's 68000 programs use, in one place, for C
 * and for the assembler (the .S files go through the C preprocessor). Each
 * names where it comes from: [wiki] the NeoGeo Development Wiki, [measured]
 * checked in MAME 0.251 with the kit's own cartridge. The host's side keeps
 * the same facts in formats/neogeo_machine.h. */
#ifndef KIT_NEOGEO_H
#define KIT_NEOGEO_H

/* Work RAM: the game's up to 0x10F2FF, the system ROM's above [wiki]. */
#define WORK_RAM 0x100000
#define WORK_RAM_END 0x10F300
#define STACK_TOP 0x10F300

/* Registers (byte writes unless said). */
#define REG_P1CNT 0x300000    /* read: player 1, active low: up down left right A B C D [measured] */
#define REG_DIPSW 0x300001    /* write: kick the watchdog [wiki] */
#define REG_P2CNT 0x340000    /* read: player 2 [wiki] */
#define REG_STATUS_B 0x380000 /* read: starts and selects, active low; bit 7 set on an MVS [measured] */
#define REG_SWPBIOS 0x3A0003  /* vectors 0x00-0x7F from the system ROM [wiki] */
#define REG_BRDFIX 0x3A000B   /* fix tiles from the board's own ROM [measured] */
#define REG_PALBANK1 0x3A000F /* palette memory bank 1 [wiki] */
#define REG_SWPROM 0x3A0013   /* vectors 0x00-0x7F from the cartridge [measured] */
#define REG_CRTFIX 0x3A001B   /* fix tiles (and the sound CPU's ROM) from the cartridge [measured] */
#define REG_PALBANK0 0x3A001F /* palette memory bank 0 [wiki] */
#define REG_VRAMADDR 0x3C0000 /* word: video memory address [measured] */
#define REG_VRAMRW 0x3C0002   /* word: video memory data [measured] */
#define REG_VRAMMOD 0x3C0004  /* word: added to the address after each access [measured] */
#define REG_LSPCMODE 0x3C0006 /* word: write: auto-animation speed in bits 15-8, its stop in bit 3;
                                 read: the raster line in bits 15-7, the auto-animation counter in 2-0 [wiki] */
#define REG_IRQACK 0x3C000C   /* word: 4 the vertical blank, 2 the timer, 1 the reset interrupt [measured] */
#define PALETTE_RAM 0x400000  /* 256 palettes of 16 words [measured] */

/* Video memory (word addresses) [measured]. */
#define VRAM_SCB1 0x0000 /* 64 words a sprite: a word pair per tile */
#define VRAM_FIX 0x7000  /* 40 columns of 32 words, column by column */
#define VRAM_SCB2 0x8000 /* shrink: 0x0FFF full size */
#define VRAM_SCB3 0x8200 /* y << 7 | sticky << 6 | height */
#define VRAM_SCB4 0x8400 /* x << 7 */
#define SCB3_STICKY 0x40

/* The system ROM's variables [wiki]. */
#define BIOS_SYSTEM_MODE 0x10FD80  /* bit 7 set: the game owns the vertical blank */
#define BIOS_MVS_FLAG 0x10FD82
#define BIOS_COUNTRY_CODE 0x10FD83
#define BIOS_P1STATUS 0x10FD94
#define BIOS_P1PREVIOUS 0x10FD95
#define BIOS_P1CURRENT 0x10FD96    /* positive logic, the bits of REG_P1CNT */
#define BIOS_P1CHANGE 0x10FD97     /* pressed since the last frame */
#define BIOS_P1REPEAT 0x10FD98     /* pressed, or held and repeating */
#define BIOS_P1TIMER 0x10FD99
#define BIOS_P2STATUS 0x10FD9A
#define BIOS_STATCURNT 0x10FDAC    /* starts and selects, positive logic */
#define BIOS_STATCHANGE 0x10FDAD
#define BIOS_USER_REQUEST 0x10FDAE /* 0 initialise, 1 eye-catcher, 2 demo, 3 title */
#define BIOS_USER_MODE 0x10FDAF    /* 2: the game runs */
#define BIOS_FRAME_COUNTER 0x10FDD4

/* The system ROM's entry points, a 6-byte jump each [wiki]. */
#define SYSTEM_RESET 0xC00402
#define SYSTEM_INT1 0xC00438
#define SYSTEM_RETURN 0xC00444
#define SYSTEM_IO 0xC0044A
#define FIX_CLEAR 0xC004C2
#define LSP_1ST 0xC004C8

/* The cartridge's program header [wiki]. */
#define HEADER_NAME 0x100           /* "NEO-GEO" */
#define HEADER_SYSTEM 0x107         /* 0: a cartridge */
#define HEADER_NGH 0x108            /* BCD */
#define HEADER_PROGRAM_SIZE 0x10A
#define HEADER_BACKUP 0x10E
#define HEADER_BACKUP_SIZE 0x112
#define HEADER_EYECATCHER 0x114     /* 0 the system's, 1 the game's, 2 none */
#define HEADER_EYECATCHER_BANK 0x115
#define HEADER_DIPS_JAPAN 0x116
#define HEADER_USER 0x122           /* jmp USER */
#define HEADER_SECURITY 0x182       /* pointer to the security code */
#define SECURITY_CODE_BYTES 122

/* Buttons, as REG_P1CNT and BIOS_P1CURRENT hold them. */
#define JOY_UP 0x01
#define JOY_DOWN 0x02
#define JOY_LEFT 0x04
#define JOY_RIGHT 0x08
#define JOY_A 0x10
#define JOY_B 0x20
#define JOY_C 0x40
#define JOY_D 0x80

#endif
