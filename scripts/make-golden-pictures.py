#!/usr/bin/env python3
"""Writes the pictures of the golden cases of gfxbuild (tests/gfxbuild/cases/),
each made here from a few lines of arithmetic so that a reader can tell what
every tile holds. Only the standard library: PCX and PNG written by hand.
Run it again after changing a picture below; it writes every picture anew."""
import struct
import sys
import zlib
from pathlib import Path

cases = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent.parent / "tests" / "gfxbuild" / "cases")


# Colour i of the indexed pictures: (8i, 255 - 8i, 3i), each modulo 256, so
# that every index has a colour word of its own.
RAMP = bytes(v % 256 for i in range(256) for v in (8 * i, 255 - 8 * i, 3 * i))


def pcx(width, height, pixels, palette=RAMP):
    """A 256-colour PCX picture, version 5, run-length encoded."""
    line = width + (width & 1)
    header = struct.pack("<BBBBHHHHHH", 10, 5, 1, 8, 0, 0, width - 1, height - 1, 72, 72)
    header += bytes(48) + b"\0\x01" + struct.pack("<HH", line, 1) + bytes(58)
    body = bytearray()
    for y in range(height):
        row = pixels[y * width:(y + 1) * width] + bytes(line - width)
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and row[x + run] == row[x] and run < 63:
                run += 1
            if run > 1 or row[x] >= 0xC0:
                body.append(0xC0 | run)
            body.append(row[x])
            x += run
    return header + bytes(body) + b"\x0c" + palette


def png_rgba(width, height, rgba):
    """A true-colour PNG with alpha, 8 bits a channel."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def sheet(tiles, side, across=None):
    """Square tiles of side x side colour numbers (lists, row by row) laid out
    `across` to a row, left to right and top to bottom; returns width, height
    and the pixels."""
    across = across or len(tiles)
    down = (len(tiles) + across - 1) // across
    width, height = across * side, down * side
    pixels = bytearray(width * height)
    for t, tile in enumerate(tiles):
        ox, oy = (t % across) * side, (t // across) * side
        for y in range(side):
            for x in range(side):
                pixels[(oy + y) * width + ox + x] = tile[y * side + x]
    return width, height, bytes(pixels)


def pattern(side, f):
    return [f(x, y) for y in range(side) for x in range(side)]


def mirror(tile, side, horizontal, vertical):
    return [tile[(side - 1 - y if vertical else y) * side + (side - 1 - x if horizontal else x)]
            for y in range(side) for x in range(side)]


def write(case, name, data):
    folder = cases / case
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def write_pcx(case, name, tiles, side, across=None):
    w, h, p = sheet(tiles, side, across)
    write(case, name, pcx(w, h, p))


BLANK16 = [0] * 256
BLANK8 = [0] * 64
# Drawings with no symmetry, so that each of their mirrors is another tile.
A = pattern(16, lambda x, y: (x * 3 + y * 5 + x * y) % 15 + 1)
B = pattern(16, lambda x, y: (x + 2 * y + (x ^ y)) % 15 + 1)
C = pattern(16, lambda x, y: (7 * x + y * y) % 15 + 1)


def numbered(n, side=16):
    """A drawing whose first row spells n in binary: distinct for each n."""
    tile = drawing(n, side)
    for i in range(10):
        tile[i] = 1 + 14 * ((n >> i) & 1)
    return tile


def drawing(n, side=16, bank=0):
    """A drawing of its own for each n, in palette bank `bank`."""
    return pattern(side, lambda x, y: 16 * bank + (x * (n + 2) + y * (2 * n + 3) + x * y * n + n) % 15 + 1)


# Dedupe: the same tiles under three modes.
write_pcx("dedupe", "sheet.pcx",
          [A, A, mirror(A, 16, True, False), mirror(A, 16, False, True), mirror(A, 16, True, True), BLANK16, B], 16)

# Auto-animation: runs aligned to 4 and 8, the holes filled by later tiles.
write_pcx("autoanim", "lead.pcx", [C], 16)
write_pcx("autoanim", "spin.pcx", [drawing(n) for n in range(4)], 16)
write_pcx("autoanim", "rest.pcx", [drawing(n) for n in range(10, 13)], 16)
write_pcx("autoanim", "flash.pcx", [BLANK16 if n == 3 else drawing(20 + n) for n in range(8)], 16)
# Four frames of 16x32 side by side: frame f is drawing 30 + f above 34 + f.
w, h, p = sheet([drawing(n) for n in range(30, 38)], 16, across=4)
write("autoanim", "tall.pcx", pcx(w, h, p))

# Fix cells: a font at a fixed place (cell 2's bottom half lands on tile 255,
# and is blank), and icons placed around it, shared and blank.
font = []
for n in range(4):
    font.append(drawing(40 + n, 8))
    font.append(BLANK8 if n == 2 else drawing(50 + n, 8))
cells = bytearray(32 * 16)  # cell n: tile 2n on top of tile 2n + 1
for n in range(4):
    for half in range(2):
        tile = font[2 * n + half]
        for y in range(8):
            for x in range(8):
                cells[(half * 8 + y) * 32 + n * 8 + x] = tile[y * 8 + x]
write("fix-cells", "font.pcx", pcx(32, 16, bytes(cells)))
x1, y1, z1 = drawing(60, 8), drawing(61, 8), drawing(62, 8)
write_pcx("fix-cells", "icons.pcx", [x1, y1, x1, BLANK8, z1], 8)

# Banks: indexed tiles keep their bank of 16 colours as a palette; the fix
# layer's banks come first.
write_pcx("banks", "hero.pcx", [drawing(70, 16, 1), drawing(71, 16, 2)], 16)
write_pcx("banks", "copy.pcx", [drawing(72, 16, 1)], 16)
write_pcx("banks", "hud.pcx", [drawing(73, 8, 1), drawing(74, 8, 3)], 8)

# True colour: colour sets packed into palettes; alpha below 128 is
# transparency.
def colour(i):
    return ((i * 53) % 256, (i * 101 + 40) % 256, (i * 29 + 90) % 256)


def rgba_tiles(sets, side):
    """One tile per colour set: pixel (x, y) takes the set's colour
    (x + 2y) mod size, or transparency on the diagonal; the alpha of the
    pixel right of the diagonal is 100 (transparent) and of the one left of
    it 200 (opaque)."""
    width, height = side * len(sets), side
    out = bytearray(width * height * 4)
    for t, s in enumerate(sets):
        for y in range(side):
            for x in range(side):
                at = (y * width + t * side + x) * 4
                if x == y:
                    continue
                r, g, b = colour(s[(x + 2 * y) % len(s)])
                alpha = 100 if x == y + 1 else 200 if x == y - 1 else 255
                out[at:at + 4] = bytes((r, g, b, alpha))
    return width, height, bytes(out)


w, h, p = rgba_tiles([range(1, 9), range(5, 13), range(1, 5), range(13, 21), range(1, 16), range(30, 33)], 16)
write("true-colour", "scene.png", png_rgba(w, h, p))
w, h, p = rgba_tiles([[40, 41], [1, 2], [40, 41, 42]], 8)
write("true-colour", "text.png", png_rgba(w, h, p))

# Placement: 300 distinct sprite tiles placed around a reserved range and
# the tiles kept blank, two frames at a first tile in both orders, and 300
# distinct fix tiles around the startup animation's.
write_pcx("placement", "many.pcx", [numbered(n) for n in range(300)], 16, across=20)
write_pcx("placement", "frames.pcx", [drawing(n) for n in range(400, 408)], 16, across=4)
write_pcx("placement", "text.pcx", [numbered(n, 8) for n in range(300)], 8, across=20)
write_pcx("placement", "maker.pcx", [numbered(700 + n, 8) for n in range(30)], 8, across=10)
write_pcx("refuse-sprite-tile-255", "sheet.pcx", [drawing(n) for n in range(600, 603)], 16)
write_pcx("refuse-reserved-overlap", "sheet.pcx", [drawing(n) for n in range(610, 612)], 16)

# Sheets as artists export them: a 260x58 font of 8x8 characters with a
# margin of 2 pixels left and right and 1 above and below; frames with 2
# pixels between them, a rect around part of a sheet; a picture of 250 x 40
# that pad = true fills out to whole tiles.
def framed(tiles, side, across, margin, spacing, width, height, background=0):
    pixels = bytearray([background]) * (width * height)
    for t, tile in enumerate(tiles):
        ox = margin[0] + (t % across) * (side + spacing[0])
        oy = margin[1] + (t // across) * (side + spacing[1])
        for y in range(side):
            for x in range(side):
                pixels[(oy + y) * width + ox + x] = tile[y * side + x]
    return pixels


write("sheets", "font.pcx", pcx(260, 58, framed([numbered(n, 8) for n in range(224)], 8, 32, (2, 1), (0, 0), 260, 58, 7)))
write("sheets", "spaced.pcx", pcx(70, 36, framed([numbered(800 + n) for n in range(8)], 16, 4, (0, 0), (2, 4), 70, 36, 9)))
write("sheets", "wide.pcx", pcx(250, 40, bytes((x * 3 + y) % 15 + 1 for y in range(40) for x in range(250))))

# What a build notes of true-colour pictures: a sprite with no transparent
# pixel, whose two whites become one colour word, and a font with pixels of
# an alpha below 128.
white = bytearray()
for y in range(16):
    for x in range(16):
        white += bytes((255, 255, 255, 255)) if x < 8 else bytes((252, 252, 252, 255))
write("colour-notes", "opaque.png", png_rgba(16, 16, bytes(white)))
faint = bytearray()
for y in range(8):
    for x in range(8):
        faint += bytes((200, 40, 40, 255 if (x + y) % 3 else 60))
write("colour-notes", "faint.png", png_rgba(8, 8, bytes(faint)))

# Refusals.
mixed = drawing(80)
mixed[17] = 20
write_pcx("refuse-mixed-banks", "sheet.pcx", [drawing(81), mixed], 16)
write_pcx("refuse-fix-tile-255", "font.pcx", [drawing(82, 8), drawing(83, 8)], 8)
write_pcx("refuse-frame-size", "sheet.pcx", [drawing(84), drawing(85), drawing(86)], 16)
write_pcx("refuse-autoanim-frames", "spin.pcx", [drawing(87), drawing(88), drawing(89)], 16)
write_pcx("refuse-output-is-input", "sheet.pcx", [drawing(90)], 16)
w, h, p = rgba_tiles([range(100, 116)], 16)
write("refuse-16-colours", "sheet.png", png_rgba(w, h, p))
w, h, p = rgba_tiles([range(120 + 15 * n, 135 + 15 * n) for n in range(17)], 8)
write("refuse-17-fix-palettes", "text.png", png_rgba(w, h, p))

# The artist's palettes: a hero drawn with its picture's own bank 0 at a
# fixed slot, with two swaps (a GIMP palette and #rrggbb lines, written here
# as their formats are described); a coin drawn with four colours listed in
# the description, its magenta background entry 0; a sign on an opaque
# magenta background made transparent by a colour key; a font of bank 2.
write_pcx("palettes", "hero.pcx", [drawing(130), drawing(131)], 16)
swap = [(0, 0, 0)] + [(255 - 8 * i, 8 * i, 100) for i in range(1, 16)]
write("palettes", "hero_p2.gpl", ("GIMP Palette\nName: hero_p2\nColumns: 4\n#\n" +
                                  "".join("%3d %3d %3d\tcolour %d\n" % (r, g, b, i) for i, (r, g, b) in enumerate(swap))).encode())
write("palettes", "hero_hit.hex", "".join("#%02x%02x%02x\n" % (255, 255, 255 - 4 * i) for i in range(16)).encode())
MAGENTA, GOLD, BROWN, WHITE = (255, 0, 255), (248, 216, 0), (160, 112, 0), (255, 255, 255)


def rgb_picture(width, height, f):
    """An opaque true-colour picture: pixel (x, y) is f(x, y)."""
    return png_rgba(width, height, b"".join(bytes(f(x, y) + (255,)) for y in range(height) for x in range(width)))


def coin(x, y):
    d = (x - 7.5) ** 2 + (y - 7.5) ** 2
    return MAGENTA if d > 49 else BROWN if d > 30 else WHITE if (x, y) in ((5, 5), (6, 5), (5, 6)) else GOLD


write("palettes", "coin.png", rgb_picture(16, 16, coin))
write("palettes", "sign.png", rgb_picture(32, 16, lambda x, y: MAGENTA if y < 4 or x in (0, 31)
                                          else (40, 96, 200) if (x + y) % 5 else WHITE))
write_pcx("palettes", "font.pcx", [drawing(132, 8, 2), drawing(133, 8, 2)], 8)

# Refused: a pixel that its asset's palette does not hold; a set over its
# palette budget.
write("refuse-palette-pixel", "coin.png", rgb_picture(16, 16, lambda x, y: (250, 10, 10) if (x, y) == (9, 3) else coin(x, y)))
write_pcx("refuse-palette-budget", "two.pcx", [drawing(134, 16, 1), drawing(135, 16, 2)], 16)

# The colour chart the MAME test measures MAME's colours with: five palettes
# of colour words (the kit's palette word files, 32 bytes a palette), which
# hold every 5-bit level of grey with and without the dark bit, and levels
# of each channel alone; and a tile that shows colours 1 to 15 of the first,
# its own palette those colours in 8 bits (level c as c << 3 | c >> 2).
def word(r, g, b, dark=0):
    return dark << 15 | (r & 1) << 14 | (g & 1) << 13 | (b & 1) << 12 | (r >> 1) << 8 | (g >> 1) << 4 | (b >> 1)


chart = [word(v, v, v, d) for d in (0, 1) for v in range(32)]
chart += [word(v, 0, 0) for v in (5, 17, 31)] + [word(0, v, 0) for v in (6, 18, 30)] + \
         [word(0, 0, v) for v in (7, 19, 29)] + [word(31, 1, 16, 1), word(3, 27, 9)]
assert len(chart) == 75
words = []
for p in range(5):
    words += [0] + chart[15 * p:15 * p + 15]
write("colour-chart", "chart.bin", b"".join(struct.pack(">H", w) for w in words))
greys = bytes(v for i in range(256) for v in [((i - 1) % 32) << 3 | ((i - 1) % 32) >> 2] * 3)
write("colour-chart", "swatch.pcx", pcx(16, 16, bytes(pattern(16, lambda x, y: 1 + (x + 16 * y) % 15)), greys))

# A program ROM of "a cartridge the user owns", for the security code's
# copy: a made-up one of 4 KiB (no code of anyone's), its words byte-swapped
# as MAME's program files hold them, "NEO-GEO" at 0x100, and at 0x182 the
# address 0x400 of a block of 122 bytes that says where it comes from.
owned = bytearray(4096)
owned[0x100:0x107] = b"NEO-GEO"
owned[0x182:0x186] = struct.pack(">I", 0x400)
block = (b"not a real security code: the kit's test of its copy " * 3)[:122]
owned[0x400:0x400 + 122] = block
for i in range(0, len(owned), 2):
    owned[i], owned[i + 1] = owned[i + 1], owned[i]
write("romset", "owned-p1.p1", bytes(owned))
for case in ("romset", "romset-turfmast", "romset-magdrop3", "romset-mslug2", "refuse-romset-host"):
    write_pcx(case, "hero.pcx", [drawing(130), drawing(131)], 16)
    write_pcx(case, "font.pcx", [drawing(132, 8, 2), drawing(133, 8, 2)], 8)
