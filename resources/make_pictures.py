#!/usr/bin/env python3
"""Writes the program's icon and emblem as 16-colour indexed PNG files from the pixel maps below.

Run it after changing a map: python3 resources/make_pictures.py
With --windows DIR it writes the Windows forms instead, velmora.ico (16, 32 and 48 pixels, the
others made from the 32 pixel map) and emblem.bmp, into DIR (the Win32 build does this for its
resource file). With --linux DIR ID it writes the desktop's icon theme forms of the same map
into DIR/hicolor: ID.png at the sizes a menu or an app grid asks for, each pixel of the map a
square of whole pixels where the size allows, and ID.svg, the map as squares, for any size.
"""
import struct
import sys
import zlib
from pathlib import Path

# The 16 colours of the classic VGA palette, one letter each.
PALETTE = {
    "k": (0, 0, 0), "r": (128, 0, 0), "g": (0, 128, 0), "y": (128, 128, 0),
    "b": (0, 0, 128), "m": (128, 0, 128), "c": (0, 128, 128), "s": (192, 192, 192),
    "d": (128, 128, 128), "R": (255, 0, 0), "G": (0, 255, 0), "Y": (255, 255, 0),
    "B": (0, 0, 255), "M": (255, 0, 255), "C": (0, 255, 255), ".": (255, 255, 255),
}
ORDER = list(PALETTE)

# A folded newspaper with a blue V across it.
ICON = """
................................
..kkkkkkkkkkkkkkkkkkkkkkkkkk....
..k........................kk...
..k.kkkkkkkkkkkkkkkkkkkkkk.k.k..
..k.kkkkkkkkkkkkkkkkkkkkkk.kkkk.
..k.......................ssssk.
..k.dddddd.dddddddd.ddddddd...k.
..k...........................k.
..k.BBBB..........BBBB.dddddd.k.
..k.BBBBB........BBBBB........k.
..k..BBBBB......BBBBB..dddddd.k.
..k..bBBBB......BBBBb.........k.
..k...BBBBB....BBBBB...dddddd.k.
..k...bBBBB....BBBBb..........k.
..k....BBBBB..BBBBB....dddddd.k.
..k....bBBBB..BBBBb...........k.
..k.....BBBBBBBBBB.....dddddd.k.
..k.....bBBBBBBBBb............k.
..k......BBBBBBBB......dddddd.k.
..k......bBBBBBBb.............k.
..k.......BBBBBB.......dddddd.k.
..k.......bBBBBb..............k.
..k........BBBB........dddddd.k.
..k...........................k.
..k.RRRRRRRRRRRRRRRRRRRRRRRRR.k.
..k...........................k.
..k.dddddd.dddddd.dddddd.ddd..k.
..k.dddd.dddddd.dddddd.dddddd.k.
..k...........................k.
..kkkkkkkkkkkkkkkkkkkkkkkkkkkkkd
...ddddddddddddddddddddddddddddd
................................
"""

# A shield with a V: the emblem that sits on the news frame's edge.
EMBLEM = """
.............................
...bbbbbbbbbbbbbbbbbbbbbbb...
...bYYYYYYYYYYYYYYYYYYYYYb...
...bYBBBBBBBBBBBBBBBBBBBYb...
...bYB.BB.........BB.BBYb....
...bYB..BB.......BB..BBYb....
...bYBB.BB.......BB.BBBYb....
...bYBB..BB.....BB..BBBYb....
...bYBBB.BB.....BB.BBBBYb....
...bYBBB..BB...BB..BBBBYb....
...bYBBBB.BB...BB.BBBBBYb....
...bYBBBB..BB.BB..BBBBBYb....
....bYBBBB.BB.BB.BBBBBYb.....
....bYBBBBB.BBB.BBBBBBYb.....
.....bYBBBB..B..BBBBBYb......
.....bYBBBBB...BBBBBBYb......
......bYBBBBB.BBBBBBYb.......
.......bYBBBBBBBBBBYb........
........bYBBBBBBBBYb.........
.........bYBBBBBBYb..........
..........bYBBBBYb...........
...........bYBBYb............
............bYYb.............
.............bb..............
.............................
"""


def rows(art, width, height):
    lines = [line for line in art.strip("\n").split("\n")]
    lines = [line.ljust(width, ".")[:width] for line in lines]
    assert len(lines) == height, (len(lines), height)
    return lines


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, art, width, height):
    raw = bytearray()
    for line in rows(art, width, height):
        raw.append(0)  # no filter
        indices = [ORDER.index(ch) for ch in line]
        indices += [0] * (len(indices) % 2)
        for hi, lo in zip(indices[0::2], indices[1::2]):
            raw.append(hi << 4 | lo)
    header = struct.pack(">IIBBBBB", width, height, 4, 3, 0, 0, 0)  # 4-bit indexed colour
    palette = b"".join(bytes(PALETTE[c]) for c in ORDER)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", palette)
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    Path(path).write_bytes(png)


def dib(art, width, height, rows_for_header):
    """A 4-bit BITMAPINFOHEADER, its palette and the rows bottom-up, each padded to 4 bytes."""
    stride = (width * 4 + 31) // 32 * 4
    pixels = bytearray()
    for line in reversed(rows(art, width, height)):
        indices = [ORDER.index(ch) for ch in line]
        indices += [0] * (len(indices) % 2)
        row = bytes(hi << 4 | lo for hi, lo in zip(indices[0::2], indices[1::2]))
        pixels += row.ljust(stride, b"\0")
    header = struct.pack("<IiiHHIIiiII", 40, width, rows_for_header, 1, 4, 0, len(pixels), 0, 0,
                         16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in (PALETTE[c] for c in ORDER))
    return header + palette + bytes(pixels)


def halved(art, width, height):
    """Each 2 x 2 block as one pixel: its commonest colour, a tie going to a colour other than
    white, so that an outline one pixel wide survives."""
    lines = rows(art, width, height)
    out = []
    for y in range(0, height, 2):
        line = ""
        for x in range(0, width, 2):
            block = [lines[y + dy][x + dx] for dy in (0, 1) for dx in (0, 1)]
            # Then the colour met first, reading the block left to right, top to bottom.
            line += max(block, key=lambda c: (block.count(c), c != ".", -block.index(c)))
        out.append(line)
    return "\n".join(out)


def enlarged(art, width, height, new_width, new_height):
    """Nearest-neighbour scaling: every pixel of the larger image takes the colour under it."""
    lines = rows(art, width, height)
    return "\n".join("".join(lines[y * height // new_height][x * width // new_width]
                              for x in range(new_width)) for y in range(new_height))


def write_ico(path, images):
    """An icon file holding each (art, width, height) image; the title bar and the taskbar take
    the 16 and 32 pixel ones, Explorer the larger."""
    encoded = []
    for art, width, height in images:
        # The header counts the colour rows and the mask rows together; a mask of zeros is opaque.
        mask = bytes(((width + 31) // 32 * 4) * height)
        encoded.append((width, height, dib(art, width, height, height * 2) + mask))
    offset = 6 + 16 * len(encoded)
    directory = struct.pack("<HHH", 0, 1, len(encoded))
    data = b""
    for width, height, image in encoded:
        directory += struct.pack("<BBBBHHII", width, height, 16, 0, 1, 4, len(image),
                                 offset + len(data))
        data += image
    Path(path).write_bytes(directory + data)


def write_svg(path, art, width, height):
    """Each run of one colour in a row as one rectangle, edges kept sharp at any scale."""
    rects = []
    for y, line in enumerate(rows(art, width, height)):
        x = 0
        while x < width:
            end = x
            while end < width and line[end] == line[x]:
                end += 1
            r, g, b = PALETTE[line[x]]
            rects.append(f'<rect x="{x}" y="{y}" width="{end - x}" height="1" '
                         f'fill="#{r:02x}{g:02x}{b:02x}"/>')
            x = end
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'viewBox="0 0 {width} {height}" shape-rendering="crispEdges">\n'
           + "\n".join(rects) + "\n</svg>\n")
    Path(path).write_text(svg)


# The hicolor sizes up to 256; 16 is the halved map, the others the map enlarged.
LINUX_SIZES = (16, 24, 32, 48, 64, 128, 256)


def write_linux_icons(out, name):
    for size in LINUX_SIZES:
        apps = out / "hicolor" / f"{size}x{size}" / "apps"
        apps.mkdir(parents=True, exist_ok=True)
        art = halved(ICON, 32, 32) if size == 16 else enlarged(ICON, 32, 32, size, size)
        write_png(apps / f"{name}.png", art, size, size)
    apps = out / "hicolor" / "scalable" / "apps"
    apps.mkdir(parents=True, exist_ok=True)
    write_svg(apps / f"{name}.svg", ICON, 32, 32)


def write_bmp(path, art, width, height):
    image = dib(art, width, height, height)
    offset = 14 + 40 + 16 * 4
    Path(path).write_bytes(struct.pack("<2sIHHI", b"BM", 14 + len(image), 0, 0, offset) + image)


if len(sys.argv) == 3 and sys.argv[1] == "--windows":
    out = Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    write_ico(out / "velmora.ico", [(halved(ICON, 32, 32), 16, 16), (ICON, 32, 32),
                                    (enlarged(ICON, 32, 32, 48, 48), 48, 48)])
    write_bmp(out / "emblem.bmp", EMBLEM, 29, 25)
elif len(sys.argv) == 4 and sys.argv[1] == "--linux":
    write_linux_icons(Path(sys.argv[2]), sys.argv[3])
else:
    here = Path(__file__).resolve().parent
    write_png(here / "velmora.png", ICON, 32, 32)
    write_png(here / "emblem.png", EMBLEM, 29, 25)
