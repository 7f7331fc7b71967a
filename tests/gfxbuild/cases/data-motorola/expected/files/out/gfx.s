; Made by gfxbuild from game.toml; do not edit.

GFX_PALETTE_COUNT equ 1

gfx_palettes:
    dc.w $8000, $40F0, $31E0, $51E0, $32D0, $42D1, $23C1, $53C1
    dc.w $34B1, $54B1, $25A2, $45A2, $2692, $5692, $3782, $5782

; sprite hero: sheet.pcx, a word pair per tile, strip by strip
HERO_FIRST_TILE equ 0
HERO_TILE_COUNT equ 1
HERO_FRAME_COUNT equ 1
HERO_WIDTH equ 1
HERO_HEIGHT equ 1
HERO_FRAME_TICKS_COUNT equ 4
HERO_HITBOX_COUNT equ 4
HERO_SPEED equ -3
HERO_FAR_COUNT equ 2
hero_frame_ticks:
    dc.b 5, 5, 10, 96
    even
hero_hitbox:
    dc.b -4, 8, 24, 56
    even
hero_title:  ; Hero "one"?é
    dc.b 72, 101, 114, 111, 32, 34, 111, 110
    dc.b 101, 34, 9, 195, 169, 0
    even
hero_far:
    dc.l 70000, -2
hero_palettes:
    dc.w $0000
hero_frame0:
    dc.w $0000, $0000
