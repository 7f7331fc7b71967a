#!/usr/bin/env python3
"""Writes examples/country_tiles.pcx, the small tools' example sheet: the
part (0,16)-(320,208) of examples/game/art/country_tiles.png (ansimuz's
country-platform-tiles-example.png, CC0) as a PCX of 256 colours (version 5,
8 bits in one plane), 16 of them used: colour 0 the background, wherever the
picture is transparent (whatever colour its transparent pixels hide), and
its opaque colours reduced to 15 by median cut, without dither."""
import struct
import zlib
from pathlib import Path

root = Path(__file__).resolve().parent.parent
LEFT, TOP, WIDTH, HEIGHT = 0, 16, 320, 192
BACKGROUND = (255, 255, 255)


def read_rgba_png(path):
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, header = 8, b"", None
    while at < len(data):
        (size,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + size]
        at += 12 + size
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour_type, _, _, interlace = header
    assert depth == 8 and colour_type == 6 and interlace == 0, "an RGBA PNG of 8 bits a channel"
    raw, stride, rows, previous, i = zlib.decompress(idat), width * 4, [], bytes(width * 4), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = previous[x]
            c = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = bytes(line)
        rows.append([tuple(line[4 * x:4 * x + 4]) for x in range(width)])
    return rows


def median_cut(counts, boxes_wanted):
    """The colours of `counts` ({rgb: pixels}) in at most `boxes_wanted`
    boxes, each split at its median along its longest side; each box's
    colour the mean of its pixels."""
    boxes = [list(counts.items())]
    while len(boxes) < boxes_wanted:
        def extent(box):
            return max(max(c[k] for c, _ in box) - min(c[k] for c, _ in box) for k in range(3))
        splittable = [b for b in boxes if len(b) > 1]
        if not splittable:
            break
        box = max(splittable, key=extent)
        boxes.remove(box)
        side = max(range(3), key=lambda k: max(c[k] for c, _ in box) - min(c[k] for c, _ in box))
        box.sort(key=lambda item: item[0][side])
        half, seen, cut = sum(n for _, n in box) / 2, 0, 1
        for i, (_, n) in enumerate(box):
            seen += n
            if seen >= half:
                cut = min(max(i + 1, 1), len(box) - 1)
                break
        boxes += [box[:cut], box[cut:]]
    colours = []
    for box in boxes:
        total = sum(n for _, n in box)
        colours.append(tuple(round(sum(c[k] * n for c, n in box) / total) for k in range(3)))
    return colours


def pcx(width, height, pixels, palette):
    header = bytearray(128)
    header[0:4] = bytes([10, 5, 1, 8])
    struct.pack_into("<HHHHHH", header, 4, 0, 0, width - 1, height - 1, 72, 72)
    header[65] = 1
    struct.pack_into("<HH", header, 66, width + (width & 1), 1)
    body = bytearray()
    for y in range(height):
        line = pixels[y * width:(y + 1) * width] + ([0] if width & 1 else [])
        x = 0
        while x < len(line):
            run = 1
            while x + run < len(line) and line[x + run] == line[x] and run < 63:
                run += 1
            if run > 1 or line[x] >= 0xC0:
                body += bytes([0xC0 | run, line[x]])
            else:
                body.append(line[x])
            x += run
    flat = bytearray(768)
    for i, c in enumerate(palette):
        flat[3 * i:3 * i + 3] = bytes(c)
    return bytes(header) + bytes(body) + b"\x0c" + bytes(flat)


rows = read_rgba_png(root / "examples" / "game" / "art" / "country_tiles.png")
part = [row[LEFT:LEFT + WIDTH] for row in rows[TOP:TOP + HEIGHT]]
counts = {}
for row in part:
    for r, g, b, a in row:
        if a != 0:
            counts[(r, g, b)] = counts.get((r, g, b), 0) + 1
colours = median_cut(counts, 15)
nearest = {}
pixels = []
for row in part:
    for r, g, b, a in row:
        if a == 0:
            pixels.append(0)
            continue
        if (r, g, b) not in nearest:
            nearest[(r, g, b)] = 1 + min(range(len(colours)),
                                         key=lambda i: sum((colours[i][k] - (r, g, b)[k]) ** 2 for k in range(3)))
        pixels.append(nearest[(r, g, b)])
(root / "examples" / "country_tiles.pcx").write_bytes(pcx(WIDTH, HEIGHT, pixels, [BACKGROUND] + colours))
