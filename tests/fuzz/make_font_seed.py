#!/usr/bin/env python3
"""Writes tiny TrueType fonts (five glyphs, one a composite of two others;
a format 4 character map with a glyph id array, and in one of them a format
12 map besides, which readers prefer; OS/2 asking for its typographic
metrics; a PostScript name) as the seeds of the TrueType reader's fuzz
target, which starts from nothing else.

  make_font_seed.py OUT_FOLDER
"""

import os

import struct
import sys


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def simple_glyph(x_offset):
    # One triangle, three on-curve points with 16-bit coordinates.
    xs, ys = [x_offset, x_offset + 300, x_offset + 150], [0, 0, 600]
    body = struct.pack(">hhhhh", 1, min(xs), 0, max(xs), 600)
    body += struct.pack(">HH", 2, 0) + bytes([0x01, 0x01, 0x01])
    previous = 0
    for x in xs:
        body += struct.pack(">h", x - previous)
        previous = x
    previous = 0
    for y in ys:
        body += struct.pack(">h", y - previous)
        previous = y
    return body


def composite_glyph():
    body = struct.pack(">hhhhh", -1, 0, 0, 600, 600)
    body += struct.pack(">HHhh", 0x0001 | 0x0020, 1, 0, 0)  # words, more components
    body += struct.pack(">HHhh", 0x0001, 2, 300, 0)
    return body


def font(with_format12):
    glyphs = [b"", simple_glyph(0), simple_glyph(50), composite_glyph(), simple_glyph(10)]
    glyf, loca = b"", []
    for glyph in glyphs:
        loca.append(len(glyf) // 2)
        glyf += glyph + b"\0" * (len(glyph) % 2)
    loca.append(len(glyf) // 2)

    tables = {}
    tables[b"head"] = struct.pack(">IIIIHH16shhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5,
                                  0, 1000, b"\0" * 16, 0, -200, 600, 800, 0, 8, 2, 0, 0)
    tables[b"hhea"] = struct.pack(">Ihhhhhhhhhhhhhhh H".replace(" ", ""), 0x00010000, 800, -200,
                                  90, 600, 0, 0, 600, 1, 0, 0, 0, 0, 0, 0, 0, 3)
    tables[b"maxp"] = struct.pack(">IH", 0x00005000, len(glyphs))
    tables[b"hmtx"] = struct.pack(">HhHhHhhh", 500, 0, 600, 0, 650, 0, 0, 10)
    tables[b"loca"] = b"".join(struct.pack(">H", entry) for entry in loca)
    tables[b"glyf"] = glyf

    # Format 4: A-C by delta, a-b through the glyph id array, the end mark.
    seg_ends, seg_starts = [0x43, 0x62, 0xFFFF], [0x41, 0x61, 0xFFFF]
    deltas, range_offsets = [(1 - 0x41) & 0xFFFF, 0, 1], [0, 4, 0]
    glyph_ids = [3, 4]
    body = struct.pack(">HHHH", 6, 4, 1, 2)
    body += b"".join(struct.pack(">H", v) for v in seg_ends) + b"\0\0"
    body += b"".join(struct.pack(">H", v) for v in seg_starts)
    body += b"".join(struct.pack(">H", v) for v in deltas)
    body += b"".join(struct.pack(">H", v) for v in range_offsets)
    body += b"".join(struct.pack(">H", v) for v in glyph_ids)
    format4 = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    groups = [(0x41, 0x42, 1), (0x10000, 0x10001, 3)]
    format12 = struct.pack(">HHIII", 12, 0, 16 + 12 * len(groups), 0, len(groups))
    format12 += b"".join(struct.pack(">III", *group) for group in groups)
    if with_format12:
        header_size = 4 + 8 * 2
        tables[b"cmap"] = (struct.pack(">HH", 0, 2) + struct.pack(">HHI", 3, 1, header_size) +
                           struct.pack(">HHI", 3, 10, header_size + len(format4)) + format4 +
                           format12)
    else:
        tables[b"cmap"] = struct.pack(">HH", 0, 1) + struct.pack(">HHI", 3, 1, 12) + format4

    name = "Tiny-Seed".encode("utf-16-be")
    tables[b"name"] = struct.pack(">HHH", 0, 1, 18) + struct.pack(">HHHHHH", 3, 1, 0x409, 6,
                                                                   len(name), 0) + name
    os2 = bytearray(78)
    struct.pack_into(">HhH", os2, 0, 0, 500, 400)
    struct.pack_into(">H", os2, 62, 0x80)
    struct.pack_into(">hhh", os2, 68, 750, -250, 0)
    tables[b"OS/2"] = bytes(os2)
    tables[b"post"] = struct.pack(">I", 0x00030000) + b"\0" * 28

    tags = sorted(tables)
    offset = 12 + 16 * len(tags)
    directory = struct.pack(">IHHHH", 0x00010000, len(tags), 128, 3, 16 * len(tags) - 128)
    data = b""
    for tag in tags:
        table = tables[tag]
        directory += struct.pack(">4sIII", tag, 0, offset + len(data), len(table))
        data += pad4(table)
    return directory + data


def main():
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, with_format12 in (("seed-4-12.ttf", True), ("seed-4.ttf", False)):
        with open(os.path.join(sys.argv[1], name), "wb") as out:
            out.write(font(with_format12))


if __name__ == "__main__":
    main()
