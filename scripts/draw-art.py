#!/usr/bin/env python3
"""Draws Postlet's pictures and icons, and the system's own icons and cursors.

Everything is drawn here with simple geometry in the sixteen colours of a VGA display and written
as the files that the build embeds:

  resources/NOMAIL.BMP, resources/MAIL.BMP    the 96 x 96 pictures of the main window
  resources/NOMAIL.ICO, resources/MAIL.ICO    the 32 x 32 icons of the main window
  platform/user/art/*.ICO, *.CUR              the system icons and cursors of USER

The pictures keep a pure white background (0xFFFFFF) that reaches every edge, so that the program
can flood it with a colour from the pixel (0, 0). MAIL.BMP also has one enclosed patch of
background, the gap behind the envelope that leans on the post, which holds the pixel (32, 77);
the program floods it a second time from there. The script checks both properties before it
writes anything.

Usage: draw-art.py [--preview DIR]   (--preview also writes enlarged PNG views of every picture)

Standard library only.
"""

import argparse
import math
import os
import struct
import sys
import zlib

# The sixteen colours of a VGA display, in the order of the Windows palette.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)

# ---- Shapes: predicates over pixel centres -----------------------------------------------------


def rect(x0, y0, x1, y1):
    """The pixels x0 <= x < x1, y0 <= y < y1."""
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def polygon(points):
    """Even-odd rule over the polygon's edges."""

    def inside(x, y):
        result = False
        n = len(points)
        for i in range(n):
            (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
            if (y0 > y) != (y1 > y):
                cross = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                if x < cross:
                    result = not result
        return result

    return inside


def rotated_rect(cx, cy, w, h, degrees):
    a = math.radians(degrees)
    ca, sa = math.cos(a), math.sin(a)
    corners = []
    for ux, uy in ((-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)):
        corners.append((cx + ux * ca - uy * sa, cy + ux * sa + uy * ca))
    return polygon(corners), corners


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


# ---- The canvas --------------------------------------------------------------------------------


class Canvas:
    """A picture of palette indices; None stands for a transparent pixel (icons only)."""

    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.pixels = [[background] * width for _ in range(height)]

    def mask(self, shape):
        return {(x, y) for y in range(self.height) for x in range(self.width)
                if shape(x + 0.5, y + 0.5)}

    def paint(self, shape, fill, outline=BLACK):
        """Fills a shape; with an outline, every pixel of the shape that has a side on the outside
        takes the outline colour, so that the outline is closed."""
        area = self.mask(shape)
        for x, y in area:
            edge = any((x + dx, y + dy) not in area
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            colour = outline if (edge and outline is not None) else fill
            if colour is not None:
                self.pixels[y][x] = colour
        return area

    def stroke(self, area, colour=BLACK):
        """Draws an area's outline again, over details that were painted across it."""
        for x, y in area:
            if any((x + dx, y + dy) not in area for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                self.pixels[y][x] = colour

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def line(self, x0, y0, x1, y1, colour):
        """A one-pixel line, end points included."""
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.put(x0, y0, colour)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def glyph(self, x, y, rows, colours):
        """Puts a small pixel map: each character of `rows` is a key of `colours` or a blank."""
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch in colours:
                    self.put(x + i, y + j, colours[ch])

    def recolour(self, area, old, new):
        for x, y in area:
            if self.pixels[y][x] == old:
                self.pixels[y][x] = new

    def rgb(self, x, y):
        p = self.pixels[y][x]
        return None if p is None else PALETTE[p]


def white_region(canvas, start):
    """The 4-connected white pixels around `start`, as a flood fill from there reaches them."""
    sx, sy = start
    if canvas.pixels[sy][sx] != WHITE:
        return set()
    seen, stack = {start}, [start]
    while stack:
        x, y = stack.pop()
        for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if (0 <= nx < canvas.width and 0 <= ny < canvas.height and (nx, ny) not in seen
                    and canvas.pixels[ny][nx] == WHITE):
                seen.add((nx, ny))
                stack.append((nx, ny))
    return seen


# ---- The mailbox pictures (96 x 96) ------------------------------------------------------------

# A tunnel-shaped rural mailbox seen from the side, its door (the arch) on the right and its flag
# on the near side, on a wooden post that stands in a strip of grass.
BOX_TOP, BOX_BOTTOM = 18, 47
ARCH_R = 12
BACK_CX, FRONT_CX = 26, 68
POST_X0, POST_X1 = 43, 54
GROUND_Y = 87


def grass():
    return both(ellipse(48, GROUND_Y + 5, 46, 6), rect(0, 0, 96, GROUND_Y + 6))


def draw_grass(c, blades):
    c.paint(grass(), GREEN)
    for x, h in blades:
        c.line(x, GROUND_Y + 3, x + 1, GROUND_Y + 3 - h, LIME)


def draw_post(c):
    c.paint(rect(POST_X0, BOX_BOTTOM, POST_X1, GROUND_Y + 3), OLIVE)
    c.line(POST_X0 + 3, BOX_BOTTOM + 8, POST_X0 + 3, BOX_BOTTOM + 19, BLACK)
    c.line(POST_X0 + 7, BOX_BOTTOM + 23, POST_X0 + 7, GROUND_Y - 3, BLACK)
    # The board that the box sits on.
    c.paint(rect(30, BOX_BOTTOM - 1, 68, BOX_BOTTOM + 4), OLIVE)


def arch(cx, top, bottom, r):
    return union(rect(cx - r, top + r, cx + r, bottom),
                 both(circle(cx, top + r, r), rect(0, 0, 96, top + r)))


def draw_box(c, open_door):
    body = union(arch(BACK_CX, BOX_TOP, BOX_BOTTOM, ARCH_R),
                 rect(BACK_CX, BOX_TOP, FRONT_CX, BOX_BOTTOM))
    area = c.paint(body, SILVER)
    # A shadow along the bottom and the ribs of the rolled steel.
    c.recolour(area & c.mask(rect(0, BOX_BOTTOM - 6, 96, BOX_BOTTOM)), SILVER, GRAY)
    for x in (30, 42, 54):
        c.line(x, BOX_TOP + 2, x, BOX_BOTTOM - 7, GRAY)
    door = arch(FRONT_CX, BOX_TOP, BOX_BOTTOM, ARCH_R)
    if open_door:
        # The door has dropped open and hangs below the front, seen a little from above; the dark
        # inside shows through the arch.
        c.paint(door, BLACK)
        hanging = c.paint(union(rect(FRONT_CX - ARCH_R, BOX_BOTTOM - 1, FRONT_CX + ARCH_R, 59),
                                both(ellipse(FRONT_CX, 59, ARCH_R, 8), rect(0, 59, 96, 96))),
                          GRAY)
        c.paint(rect(FRONT_CX - 3, 56, FRONT_CX + 4, 60), SILVER)
        c.stroke(hanging)
    else:
        c.paint(door, GRAY)
        c.paint(rect(FRONT_CX - 3, BOX_BOTTOM - 17, FRONT_CX + 4, BOX_BOTTOM - 12), SILVER)


def draw_flag(c, up):
    # The flag's arm turns on a pivot on the near side of the box: up, it stands above the box;
    # down, it lies along the side with the flag hanging past the back.
    px, py = 34, 35
    if up:
        c.paint(rect(px - 2, 4, px + 2, py + 2), RED)
        c.paint(rect(px - 16, 3, px - 1, 15), RED)
    else:
        c.paint(union(rect(5, py - 2, px + 3, py + 2), rect(5, py - 2, 16, py + 11)), RED)
    c.paint(circle(px, py, 3), MAROON)


def draw_letter(c, x0, y0, x1, y1, stamp):
    face = c.paint(rect(x0, y0, x1, y1), WHITE)
    c.paint(rect(x1 - 8, y0 + 2, x1 - 2, y0 + 7), stamp, None)
    c.line(x0 + 8, y0 + 7, x1 - 12, y0 + 7, GRAY)
    c.line(x0 + 8, y0 + 10, x1 - 14, y0 + 10, GRAY)
    c.stroke(face)


def draw_letters_in_box(c):
    # Letters sticking out of the open door.
    draw_letter(c, 60, 24, 91, 37, BLUE)
    draw_letter(c, 64, 32, 94, 45, RED)


def draw_leaning_envelope(c):
    # A large envelope that did not fit stands on its end in the grass and leans on the post. The
    # patch of background behind it, between its edge, the post and the grass, holds the pixel
    # (32, 77).
    fx, fy = 18.0, GROUND_Y + 2.0        # the corner that stands in the grass
    tx, ty = POST_X0 + 1.5, 60.0         # the corner that rests on the post
    length = math.hypot(tx - fx, ty - fy)
    ax, ay = (tx - fx) / length, (ty - fy) / length   # up along the edge at the post
    nx, ny = ay, -ax                                  # across the face, to the upper left
    depth = 17.0

    def at(u, v):  # a point of the face: u up along the edge, v across, both 0..1
        return fx + ax * length * u + nx * depth * v, fy + ay * length * u + ny * depth * v

    face = c.paint(polygon([at(0, 0), at(1, 0), at(1, 1), at(0, 1)]), WHITE)
    # Its front: a stamp in the upper corner and three lines of address along its length.
    sx, sy = at(0.84, 0.76)
    c.paint(rotated_rect(sx, sy, 5, 6, math.degrees(math.atan2(ay, ax)) + 90)[0], RED, None)
    for v, u0, u1 in ((0.28, 0.22, 0.62), (0.46, 0.22, 0.7), (0.64, 0.22, 0.55)):
        x0, y0 = at(u0, v)
        x1, y1 = at(u1, v)
        c.line(round(x0), round(y0), round(x1), round(y1), GRAY)
    c.stroke(face)


def draw_picture(mail):
    c = Canvas(96, 96, WHITE)
    blades = ((12, 3), (20, 4), (29, 3), (62, 3), (71, 4), (80, 3), (86, 2))
    draw_grass(c, blades)
    draw_post(c)
    draw_box(c, open_door=mail)
    draw_flag(c, up=mail)
    if mail:
        draw_letters_in_box(c)
        draw_leaning_envelope(c)
        # The grass in front of the envelope's foot, so that it stands in the strip.
        c.paint(both(grass(), rect(0, GROUND_Y + 2, 24, 96)), GREEN)
        for x, h in blades[:2]:
            c.line(x, GROUND_Y + 3, x + 1, GROUND_Y + 3 - h, LIME)
    return c


# ---- The mailbox icons (32 x 32) ---------------------------------------------------------------


def draw_icon(mail):
    # The picture's mailbox, simplified for 32 x 32 pixels: door on the right, flag on the near
    # side, on a short post.
    c = Canvas(32, 32, None)
    c.paint(rect(12, 20, 18, 30), OLIVE)
    c.paint(both(ellipse(15, 32, 13, 3.5), rect(0, 0, 32, 32)), GREEN)
    top, bottom, r = 7, 21, 6
    body = union(rect(2, top + r, 14, bottom), both(circle(8, top + r, r), rect(0, 0, 8, top + r)),
                 rect(8, top, 23, bottom))
    area = c.paint(body, SILVER)
    c.recolour(area & c.mask(rect(0, bottom - 3, 32, bottom)), SILVER, GRAY)
    door = union(rect(17, top + r, 30, bottom),
                 both(circle(23.5, top + r, 6.4), rect(0, 0, 32, top + r)))
    if mail:
        c.paint(door, BLACK)
        hanging = c.paint(union(rect(17, bottom - 1, 30, 24), both(ellipse(23.5, 24, 6.5, 3),
                                                                   rect(0, 24, 32, 32))), GRAY)
        c.stroke(hanging)
        for x0, y0, x1, y1, stamp in ((19, 8, 32, 14, BLUE), (21, 13, 32, 19, RED)):
            face = c.paint(rect(x0, y0, x1, y1), WHITE)
            c.paint(rect(x1 - 4, y0 + 1, x1 - 1, y0 + 3), stamp, None)
            c.line(x0 + 3, y0 + 3, x1 - 6, y0 + 3, GRAY)
            c.stroke(face)
        c.paint(rect(9, 0, 13, 16), RED)
        c.paint(rect(2, 0, 10, 6), RED)
    else:
        c.paint(door, GRAY)
        c.paint(rect(22, 14, 26, 16), SILVER, None)
        c.paint(union(rect(0, 12, 14, 16), rect(0, 12, 5, 20)), RED)
    c.paint(circle(11, 14, 1.8), MAROON, None)
    return c


# ---- The system's icons and cursors (32 x 32) --------------------------------------------------

QUESTION_MARK = [
    "  #####  ",
    " ####### ",
    "###   ###",
    "###   ###",
    "     ### ",
    "    ###  ",
    "   ###   ",
    "   ###   ",
    "         ",
    "   ###   ",
    "   ###   ",
]
EXCLAMATION_MARK = [
    "###",
    "###",
    "###",
    "###",
    "###",
    "###",
    " # ",
    "   ",
    "###",
    "###",
]
INFORMATION_MARK = [
    " ### ",
    " ### ",
    "     ",
    "#### ",
    " ### ",
    " ### ",
    " ### ",
    " ### ",
    "#####",
]
HAND = [
    "      ##      ",
    "   ## ## ##   ",
    "   ## ## ##   ",
    "   ## ## ## ##",
    "   ## ## ## ##",
    "   ## ## ## ##",
    "   ## ## ## ##",
    "   ## ## ## ##",
    "#  ###########",
    "## ###########",
    " #############",
    "  ############",
    "   ########## ",
    "    ######### ",
    "    ########  ",
    "    ########  ",
]


def balloon(c):
    """A speech balloon with its tail at the lower left."""
    shape = union(ellipse(16.5, 13.5, 14.5, 11.5), polygon([(7, 19), (13, 23), (4, 30)]))
    c.paint(shape, WHITE)


def icon_application():
    c = Canvas(32, 32, None)
    c.paint(rect(2, 3, 30, 29), WHITE)
    c.paint(rect(2, 3, 30, 9), NAVY)
    c.paint(rect(2, 3, 7, 9), SILVER)
    c.paint(rect(25, 3, 30, 9), SILVER)
    c.line(3, 6, 5, 6, BLACK)
    return c


def icon_hand():
    c = Canvas(32, 32, None)

    def octagon(r):
        return polygon([(16 + r * math.cos(math.radians(22.5 + 45 * i)),
                         16 + r * math.sin(math.radians(22.5 + 45 * i))) for i in range(8)])

    c.paint(octagon(15.2), RED)
    c.paint(minus(octagon(13.2), octagon(12.2)), WHITE, None)
    c.glyph(9, 8, HAND, {"#": WHITE})
    return c


def icon_balloon(mark, colour, x, y):
    c = Canvas(32, 32, None)
    balloon(c)
    c.glyph(x, y, mark, {"#": colour})
    return c


def cursor_arrow():
    c = Canvas(32, 32, None)
    c.paint(polygon([(0, 0), (0, 17), (4, 13), (7, 20), (10, 19), (7, 12.5), (12, 12.5)]), WHITE)
    return c


def cursor_ibeam():
    c = Canvas(32, 32, None)
    for x0, y0, x1, y1 in ((12, 8, 15, 8), (17, 8, 20, 8), (16, 9, 16, 23), (12, 24, 15, 24),
                           (17, 24, 20, 24), (15, 9, 15, 9), (17, 9, 17, 9), (15, 23, 15, 23),
                           (17, 23, 17, 23)):
        c.line(x0, y0, x1, y1, BLACK)
    return c


def cursor_wait():
    c = Canvas(32, 32, None)
    c.paint(rect(8, 3, 24, 6), BLACK)
    c.paint(rect(8, 26, 24, 29), BLACK)
    glass = polygon([(10, 6), (22, 6), (22, 9), (17, 16), (22, 23), (22, 26), (10, 26), (10, 23),
                     (15, 16), (10, 9)])
    c.paint(glass, WHITE)
    c.paint(polygon([(12, 8.5), (20, 8.5), (16, 14)]), GRAY, None)
    c.paint(polygon([(16, 19), (20.5, 24.5), (11.5, 24.5)]), GRAY, None)
    return c


# ---- File formats ------------------------------------------------------------------------------


def dib_rows_4bpp(canvas, transparent_index=BLACK):
    """Bottom-up rows of 4-bit indices, each padded to four bytes."""
    rows = []
    for y in reversed(range(canvas.height)):
        row = bytearray()
        for x in range(0, canvas.width, 2):
            hi = canvas.pixels[y][x]
            lo = canvas.pixels[y][x + 1] if x + 1 < canvas.width else None
            hi = transparent_index if hi is None else hi
            lo = transparent_index if lo is None else lo
            row.append((hi << 4) | lo)
        while len(row) % 4:
            row.append(0)
        rows.append(bytes(row))
    return b"".join(rows)


def and_mask_rows(canvas):
    """Bottom-up rows of the 1-bit AND mask: set where the picture is transparent."""
    rows = []
    for y in reversed(range(canvas.height)):
        row = bytearray((canvas.width + 31) // 32 * 4)
        for x in range(canvas.width):
            if canvas.pixels[y][x] is None:
                row[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(row))
    return b"".join(rows)


def palette_bytes():
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)


def info_header(width, height, bits, image_bytes):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_bytes, 0, 0, 16, 0)


def bmp_file(canvas):
    bits = dib_rows_4bpp(canvas)
    offset = 14 + 40 + 64
    header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    return header + info_header(canvas.width, canvas.height, 4, len(bits)) + palette_bytes() + bits


def icon_file(canvas, kind=1, hotspot=(0, 0)):
    """An .ICO (kind 1) or .CUR (kind 2) file with one 16-colour image."""
    xor = dib_rows_4bpp(canvas)
    mask = and_mask_rows(canvas)
    image = info_header(canvas.width, canvas.height * 2, 4, len(xor) + len(mask)) + \
        palette_bytes() + xor + mask
    planes, bits = (1, 4) if kind == 1 else hotspot
    entry = struct.pack("<BBBBHHII", canvas.width, canvas.height, 16, 0, planes, bits, len(image),
                        6 + 16)
    return struct.pack("<HHH", 0, kind, 1) + entry + image


def png_file(canvas, scale, backdrop=(0x00, 0x80, 0x80)):
    """An enlarged view for a person to look at; transparent pixels show the backdrop."""
    raw = bytearray()
    for y in range(canvas.height):
        row = bytearray()
        for x in range(canvas.width):
            rgb = canvas.rgb(x, y) or backdrop
            row += bytes(rgb) * scale
        for _ in range(scale):
            raw += b"\x00" + row
    w, h = canvas.width * scale, canvas.height * scale

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + \
            struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# ---- Checks and output -------------------------------------------------------------------------


def check_picture(name, canvas, enclosed):
    """The background must reach every edge; `enclosed`, when given, must be white and apart."""
    outside = white_region(canvas, (0, 0))
    last = canvas.width - 1
    edges = [(i, j) for i in range(canvas.width) for j in (0, last)]
    if not all(p in outside and (p[1], p[0]) in outside for p in edges):
        sys.exit(f"draw-art: {name}: the white background does not reach every edge")
    if enclosed is not None and (not white_region(canvas, enclosed) or enclosed in outside):
        sys.exit(f"draw-art: {name}: {enclosed} is not an enclosed white area")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--preview", metavar="DIR", help="also write enlarged PNG views here")
    args = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

    nomail, mail = draw_picture(False), draw_picture(True)
    check_picture("NOMAIL.BMP", nomail, None)
    check_picture("MAIL.BMP", mail, (32, 77))

    outputs = {
        "resources/NOMAIL.BMP": (bmp_file(nomail), nomail),
        "resources/MAIL.BMP": (bmp_file(mail), mail),
        "resources/NOMAIL.ICO": (icon_file(draw_icon(False)), None),
        "resources/MAIL.ICO": (icon_file(draw_icon(True)), None),
    }
    icons = {
        "NOMAIL_ICON": draw_icon(False),
        "MAIL_ICON": draw_icon(True),
        "APPLICATION": icon_application(),
        "HAND": icon_hand(),
        "QUESTION": icon_balloon(QUESTION_MARK, BLUE, 12, 8),
        "EXCLAMATION": icon_balloon(EXCLAMATION_MARK, BLACK, 15, 8),
        "ASTERISK": icon_balloon(INFORMATION_MARK, BLUE, 14, 8),
    }
    for name in ("APPLICATION", "HAND", "QUESTION", "EXCLAMATION", "ASTERISK"):
        outputs[f"platform/user/art/{name}.ICO"] = (icon_file(icons[name]), None)
    cursors = {"ARROW": (cursor_arrow(), (0, 0)), "IBEAM": (cursor_ibeam(), (16, 16)),
               "WAIT": (cursor_wait(), (16, 16))}
    for name, (canvas, hotspot) in cursors.items():
        outputs[f"platform/user/art/{name}.CUR"] = (icon_file(canvas, 2, hotspot), None)

    for relative, (data, _) in outputs.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
        views = {"NOMAIL_BMP": nomail, "MAIL_BMP": mail}
        views.update(icons)
        views.update({name: canvas for name, (canvas, _) in cursors.items()})
        for name, canvas in views.items():
            scale = 4 if canvas.width == 96 else 8
            with open(os.path.join(args.preview, name + ".png"), "wb") as f:
                f.write(png_file(canvas, scale))


if __name__ == "__main__":
    main()
