/* The start of a cartridge program: the vector table, the program header the
 * system ROM reads, USER (which the system jumps to with its requests), and
 * the vertical blank. A program of C links this and provides main(); it may
 * call kit_wait_vblank() and read kit_frames. The host patches the header
 * fields marked so (formats/neogeo_machine.h names their offsets). Before
 * main(), every sprite is hidden and the fix layer empty. */
#include "neogeo.h"

    .section .vectors, "ax"
    .long   STACK_TOP              /* 0x00 initial stack */
    .long   SYSTEM_RESET           /* 0x04 reset: the system ROM's */
    .long   0xC00408               /* 0x08 bus error */
    .long   0xC0040E               /* 0x0C address error */
    .long   0xC00414               /* 0x10 illegal instruction */
    .long   kit_rte                /* 0x14 division by zero */
    .long   kit_rte                /* 0x18 CHK */
    .long   kit_rte                /* 0x1C TRAPV */
    .long   0xC0041A               /* 0x20 privilege */
    .long   0xC00420               /* 0x24 trace */
    .long   0xC00426               /* 0x28 line A */
    .long   0xC00426               /* 0x2C line F */
    .rept   3
    .long   0xC00426               /* 0x30-0x38 reserved */
    .endr
    .long   0xC0042C               /* 0x3C uninitialised interrupt */
    .rept   8
    .long   0xC00426               /* 0x40-0x5C reserved */
    .endr
    .long   0xC00432               /* 0x60 spurious interrupt */
    .long   kit_vblank             /* 0x64 level 1: the vertical blank */
    .long   kit_timer              /* 0x68 level 2: the raster timer */
    .long   kit_reset_irq          /* 0x6C level 3: pending after a cold reset */
    .rept   4
    .long   kit_rte                /* 0x70-0x7C levels 4-7 */
    .endr
    .rept   16
    .long   kit_rte                /* 0x80-0xBC traps */
    .endr
    .rept   16
    .long   0xC00426               /* 0xC0-0xFC reserved */
    .endr

/* A jump to an absolute long address, 6 bytes, as the header's entries
 * must be (written out so that the assembler cannot shorten it). */
    .macro  jump target
    .word   0x4EF9
    .long   \target
    .endm

    .section .header, "a"
    .ascii  "NEO-GEO"              /* 0x100 */
    .byte   0                      /* 0x107 a cartridge */
    .word   0x0999                 /* 0x108 NGH number, BCD (host patched) */
    .long   0x00100000             /* 0x10A program size (host patched) */
    .long   WORK_RAM               /* 0x10E the backup block */
    .word   0x0010                 /* 0x112 its size */
    .byte   2                      /* 0x114 eye-catcher: none (host patched) */
    .byte   0                      /* 0x115 its sprite bank (host patched) */
    .long   kit_dips               /* 0x116 soft DIPs, Japan */
    .long   kit_dips               /* 0x11A USA */
    .long   kit_dips               /* 0x11E Europe */
    jump    kit_user               /* 0x122 USER */
    jump    kit_rts                /* 0x128 PLAYER_START */
    jump    kit_rts                /* 0x12E DEMO_END */
    jump    kit_rts                /* 0x134 COIN_SOUND */
    .org    0x182 - 0x100
    .long   kit_security           /* 0x182 the security code */
    .long   0, 0, 0                /* 0x186-0x191 */
    .org    0x1F0 - 0x100
    .ascii  "KIT!"                 /* 0x1F0 the kit's mark */
    .globl  kit_data_pointer
kit_data_pointer:
    .long   0                      /* 0x1F4 the viewer's data (host patched) */
    .long   0, 0                   /* 0x1F8 */
    /* 0x200: room for the 122-byte security code the real system ROM
     * checks; the kit does not carry it (host patched from the user's own
     * cartridge). */
    .balign 2
kit_security:
    .space  SECURITY_CODE_BYTES, 0
    /* The soft DIPs: the name (host patched), no settings. */
kit_dips:
    .ascii  "KIT VIEWER      "
    .word   0xFFFF, 0xFFFF
    .byte   0xFF, 0xFF
    .space  10, 0

    .text
/* USER: requests 0 (initialise) and 1 (eye-catcher) return at once; 2 (demo)
 * and 3 (title) start the program, which never returns. */
    .globl  kit_user
kit_user:
    move.b  %d0, REG_DIPSW
    move.b  BIOS_USER_REQUEST, %d0
    cmpi.b  #2, %d0
    bcc.s   1f
    jmp     SYSTEM_RETURN
1:  move.w  #0x2700, %sr
    lea     STACK_TOP, %sp
    move.b  #2, BIOS_USER_MODE
    move.b  #0x80, BIOS_SYSTEM_MODE
    /* Initialised data from the ROM, the rest of the RAM cleared. */
    lea     kit_data_load, %a0
    lea     kit_data_start, %a1
    lea     kit_data_end, %a2
2:  cmpa.l  %a2, %a1
    bcc.s   3f
    move.l  (%a0)+, (%a1)+
    bra.s   2b
3:  lea     kit_bss_start, %a1
    lea     kit_bss_end, %a2
    moveq   #0, %d0
4:  cmpa.l  %a2, %a1
    bcc.s   5f
    move.l  %d0, (%a1)+
    bra.s   4b
    /* Every sprite hidden (height 0) and at full size, sprite 0's tiles the
     * blank tile 0xFF (the hardware draws sprite 0 on every line), and the
     * fix layer empty (tile 0xFF, which the kit keeps blank). */
5:  move.w  #VRAM_SCB1, REG_VRAMADDR
    move.w  #1, REG_VRAMMOD
    moveq   #32 - 1, %d1
6:  move.w  #0x00FF, REG_VRAMRW
    move.w  #0, REG_VRAMRW
    dbf     %d1, 6b
    move.w  #VRAM_SCB2, REG_VRAMADDR
    move.w  #512 - 1, %d1
7:  move.w  #0x0FFF, REG_VRAMRW
    dbf     %d1, 7b
    move.w  #512 - 1, %d1
8:  move.w  #0, REG_VRAMRW
    dbf     %d1, 8b
    move.b  %d0, REG_DIPSW
    move.w  #VRAM_FIX, REG_VRAMADDR
    move.w  #40 * 32 - 1, %d1
9:  move.w  #0x00FF, REG_VRAMRW
    dbf     %d1, 9b
    move.w  #7, REG_IRQACK
    move.w  #0x2000, %sr
    jsr     main
10: bra.s   10b

/* The vertical blank: the system's own routine while it owns the machine,
 * else acknowledged, the watchdog kicked, the controllers read into the
 * system's variables, and the frame counted. */
kit_vblank:
    btst    #7, BIOS_SYSTEM_MODE
    bne.s   1f
    jmp     SYSTEM_INT1
1:  movem.l %d0-%d1/%a0-%a1, -(%sp)
    move.w  #4, REG_IRQACK
    move.b  %d0, REG_DIPSW
    jsr     SYSTEM_IO
    addq.l  #1, kit_frames
    movem.l (%sp)+, %d0-%d1/%a0-%a1
    rte

kit_timer:
    move.w  #2, REG_IRQACK
    rte

kit_reset_irq:
    move.w  #1, REG_IRQACK
kit_rte:
    rte

kit_rts:
    rts

/* Waits for the next vertical blank. */
    .globl  kit_wait_vblank
kit_wait_vblank:
    move.l  kit_frames, %d0
1:  cmp.l   kit_frames, %d0
    beq.s   1b
    rts

    .bss
    .globl  kit_frames
    .balign 4
kit_frames:
    .space  4
