/* The kit's stand-in system ROM: enough of the system's program to start a
 * cartridge as the real one does, so that MAME runs the kit's cartridges
 * with no system ROM from anywhere. It tests nothing and shows nothing: it
 * sets up the machine, checks for "NEO-GEO" at 0x100, hands the machine to
 * the cartridge through USER, and serves the entry points a cartridge calls
 * (SYSTEM_RETURN, SYSTEM_INT1, SYSTEM_IO, FIX_CLEAR, LSP_1ST; the others
 * return at once). It does not check the security code. Linked at 0xC00000
 * (sysrom.ld), 128 KiB. On a failure the backdrop (palette 255, colour 15)
 * shows why: red, no cartridge; magenta, an exception. */
#include "neogeo.h"

#define BACKDROP (PALETTE_RAM + 0x1FFE)
#define RED 0x0F00
#define MAGENTA 0x0F0F

    .text
    .globl  _start
_start:
    .long   STACK_TOP              /* 0x00 */
    .long   reset                  /* 0x04 */
    .rept   23
    .long   exception              /* 0x08-0x60 */
    .endr
    .long   SYSTEM_INT1            /* 0x64 the vertical blank */
    .long   timer                  /* 0x68 */
    .long   reset_irq              /* 0x6C */
    .rept   36
    .long   return_from_exception  /* 0x70-0xFC */
    .endr
    .ascii  "NEO GEO GRAPHICS KIT STAND-IN SYSTEM ROM"

/* The entry points: a 6-byte jump each (jmp to an absolute long address,
 * written out so that the assembler cannot shorten it), at their fixed
 * addresses. */
    .macro  slot target
    .word   0x4EF9
    .long   \target
    .endm
    .org    0x402
    slot    reset                  /* 0xC00402 SYSTEM_RESET */
    .rept   8
    slot    exception              /* 0xC00408-0xC00432 errors and the like */
    .endr
    slot    system_int1            /* 0xC00438 SYSTEM_INT1 */
    slot    return_from_exception  /* 0xC0043E SYSTEM_INT2 */
    slot    system_return          /* 0xC00444 SYSTEM_RETURN */
    slot    system_io              /* 0xC0044A SYSTEM_IO */
    .rept   (0x4C2 - 0x450) / 6
    slot    nothing                /* 0xC00450-0xC004BC: credits, calendar, card, ... */
    .endr
    slot    fix_clear              /* 0xC004C2 FIX_CLEAR */
    slot    lsp_1st                /* 0xC004C8 LSP_1ST */
    slot    nothing                /* 0xC004CE MESS_OUT */
    slot    nothing                /* 0xC004D4 CONTROLLER_SETUP */

reset:
    move.w  #0x2700, %sr
    lea     STACK_TOP, %sp
    move.b  %d0, REG_DIPSW
    move.w  #7, REG_IRQACK
    move.b  %d0, REG_SWPBIOS
    move.b  %d0, REG_BRDFIX
    move.b  %d0, REG_PALBANK0
    move.w  #0, REG_LSPCMODE
    /* All work RAM cleared. */
    lea     WORK_RAM, %a0
    moveq   #0, %d0
    move.w  #0x10000 / 4 - 1, %d1
1:  move.l  %d0, (%a0)+
    dbf     %d1, 1b
    move.b  %d0, REG_DIPSW
    /* Every palette black. */
    lea     PALETTE_RAM, %a0
    move.w  #0x2000 / 4 - 1, %d1
2:  move.l  %d0, (%a0)+
    dbf     %d1, 2b
    bsr     fix_clear
    bsr     lsp_1st
    /* The variables a cartridge reads. */
    move.b  REG_STATUS_B, %d0
    lsr.b   #7, %d0
    move.b  %d0, BIOS_MVS_FLAG
    move.b  #1, BIOS_COUNTRY_CODE
    move.b  #1, BIOS_P1STATUS
    move.b  #1, BIOS_P2STATUS
    /* A cartridge? */
    lea     0x100, %a0
    lea     neo_geo, %a1
    moveq   #7 - 1, %d1
3:  cmpm.b  (%a0)+, (%a1)+
    dbne    %d1, 3b
    beq.s   4f
    move.w  #RED, %d0
    bra     halt
4:  move.b  %d0, REG_SWPROM
    move.b  %d0, REG_CRTFIX
    clr.b   BIOS_SYSTEM_MODE
    clr.b   BIOS_USER_REQUEST
    jmp     HEADER_USER

/* USER has finished a request: the next one. After request 0 comes 1 when
 * the cartridge draws its own eye-catcher, then 2 (the demo), again and
 * again. */
system_return:
    move.w  #0x2700, %sr
    lea     STACK_TOP, %sp
    move.b  %d0, REG_DIPSW
    moveq   #2, %d0
    tst.b   BIOS_USER_REQUEST
    bne.s   1f
    cmpi.b  #1, HEADER_EYECATCHER
    bne.s   1f
    moveq   #1, %d0
1:  move.b  %d0, BIOS_USER_REQUEST
    move.b  #0x80, BIOS_SYSTEM_MODE
    jmp     HEADER_USER

/* The system's vertical blank: acknowledged, the watchdog kicked, the frame
 * counted and the controllers read. */
system_int1:
    movem.l %d0-%d1/%a0, -(%sp)
    move.w  #4, REG_IRQACK
    move.b  %d0, REG_DIPSW
    addq.l  #1, BIOS_FRAME_COUNTER
    bsr.s   system_io
    movem.l (%sp)+, %d0-%d1/%a0
    rte

/* The controllers into the system's variables, in positive logic. */
system_io:
    movem.l %d0-%d1/%a0, -(%sp)
    lea     BIOS_P1STATUS, %a0
    move.b  REG_P1CNT, %d0
    bsr.s   read_pad
    lea     BIOS_P2STATUS, %a0
    move.b  REG_P2CNT, %d0
    bsr.s   read_pad
    move.b  REG_STATUS_B, %d0
    not.b   %d0
    andi.b  #0x0F, %d0
    move.b  BIOS_STATCURNT, %d1
    move.b  %d0, BIOS_STATCURNT
    not.b   %d1
    and.b   %d0, %d1
    move.b  %d1, BIOS_STATCHANGE
    movem.l (%sp)+, %d0-%d1/%a0
    rts

/* a0: a player's block (status, previous, current, change, repeat, timer);
 * d0: the controller's bits, active low. Repeat: a press, then every 8
 * frames while held from the 16th on. */
read_pad:
    not.b   %d0
    move.b  2(%a0), %d1
    move.b  %d1, 1(%a0)
    move.b  %d0, 2(%a0)
    not.b   %d1
    and.b   %d0, %d1
    move.b  %d1, 3(%a0)
    bne.s   1f
    tst.b   %d0
    beq.s   1f
    addq.b  #1, 5(%a0)
    cmpi.b  #16, 5(%a0)
    bcs.s   2f
    move.b  #8, 5(%a0)
    move.b  %d0, 4(%a0)
    rts
1:  clr.b   5(%a0)
    move.b  %d1, 4(%a0)
    rts
2:  clr.b   4(%a0)
    rts

/* Every cell of the fix layer: tile 255, palette 0. */
fix_clear:
    move.w  #VRAM_FIX, REG_VRAMADDR
    move.w  #1, REG_VRAMMOD
    move.w  #40 * 32 - 1, %d1
1:  move.w  #0x00FF, REG_VRAMRW
    dbf     %d1, 1b
    rts

/* Every sprite at full size, height 0 (not shown), at 0; sprite 0, which
 * the hardware draws on every line, all blank tiles (0xFF). */
lsp_1st:
    move.w  #VRAM_SCB1, REG_VRAMADDR
    move.w  #1, REG_VRAMMOD
    moveq   #32 - 1, %d1
1:  move.w  #0x00FF, REG_VRAMRW
    move.w  #0, REG_VRAMRW
    dbf     %d1, 1b
    move.w  #VRAM_SCB2, REG_VRAMADDR
    move.w  #512 - 1, %d1
2:  move.w  #0x0FFF, REG_VRAMRW
    dbf     %d1, 2b
    move.w  #2 * 512 - 1, %d1
3:  move.w  #0, REG_VRAMRW
    dbf     %d1, 3b
    rts

nothing:
    rts

timer:
    move.w  #2, REG_IRQACK
    rte

reset_irq:
    move.w  #1, REG_IRQACK
return_from_exception:
    rte

exception:
    move.w  #MAGENTA, %d0
/* d0: the colour the backdrop shows; the watchdog is kicked for ever. */
halt:
    move.w  #0x2700, %sr
    move.b  %d0, REG_PALBANK0
    move.w  %d0, BACKDROP
1:  move.b  %d0, REG_DIPSW
    bra.s   1b

neo_geo:
    .ascii  "NEO-GEO"
