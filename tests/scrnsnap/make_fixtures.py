#!/usr/bin/env python3
"""Writes the saved screens of the scrnsnap tests and the output expected of them.

Each screen is in the layout of the console's memory device: rows, columns,
cursor column, cursor row, then a character byte and an attribute byte per
cell. The expected outputs come from this file's own copy of the region
table and printable form of the characters, written apart from the program's, so that a
slip in either shows as a difference. Run it from anywhere; it rewrites
fixtures/ beside it.
"""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")

REGIONS = [
    (6, 8, 42, 8, "\nMain type of graph\n"),
    (6, 18, 42, 23, "\nSeries Override Graph types\n"),
    (6, 12, 50, 17, "\nGraph titles\n"),
    (6, 19, 50, 22, "\n"),
    (5, 5, 53, 10, "\nGraph Axes Scaling\n"),
    (5, 15, 53, 16, "\n"),
    (5, 18, 53, 19, ""),
    (5, 22, 53, 22, ""),
    (4, 10, 29, 10, "\nGrid and Frame lines\n"),
    (5, 11, 29, 11, ""),
    (6, 22, 21, 23, "\n"),
    (6, 5, 23, 5, "\nGraph layout for printing\n      "),
    (6, 7, 23, 8, ""),
    (6, 10, 23, 11, ""),
    (6, 19, 30, 19, ""),
    (6, 21, 30, 21, ""),
    (6, 23, 30, 23, ""),
    (6, 8, 40, 14, "\nSeries legends and labels\n"),
    (6, 18, 40, 23, "\n"),
    (5, 5, 26, 13, "\nFills and Markers\n"),
    (5, 16, 31, 23, "\n"),
    (6, 6, 30, 6, "\nPie graph options\n"),
    (4, 9, 45, 23, "\n"),
    (15, 2, 70, 2, "     Print device: "),
]


class Screen:
    def __init__(self, rows, columns, fill=0x20, attribute=0x07):
        self.rows, self.columns = rows, columns
        self.chars = [[fill] * columns for _ in range(rows)]
        self.attrs = [[attribute] * columns for _ in range(rows)]

    def put(self, x, y, codes, attribute=None):
        for i, code in enumerate(codes):
            self.chars[y - 1][x - 1 + i] = code if isinstance(code, int) else ord(code)
            if attribute is not None:
                self.attrs[y - 1][x - 1 + i] = attribute

    def image(self, cursor=(0, 0)):
        data = bytearray([self.rows % 256, self.columns % 256, cursor[0], cursor[1]])
        for y in range(self.rows):
            for x in range(self.columns):
                data += bytes([self.chars[y][x], self.attrs[y][x]])
        return bytes(data)


def ruler(rows, columns, attribute=lambda x, y: 0x07):
    """Each cell tells where it is: the last digit of its column, and every
    tenth column the letter of its row (A for row 1)."""
    screen = Screen(rows, columns)
    for y in range(1, rows + 1):
        for x in range(1, columns + 1):
            screen.chars[y - 1][x - 1] = ord("A") + y - 1 if x % 10 == 0 else ord("0") + x % 10
            screen.attrs[y - 1][x - 1] = attribute(x, y)
    return screen


def mapped(code):
    if code == 0xC4:
        return "-"
    return chr(code) if 0x20 <= code <= 0x7E else " "


def capture(screen, options):
    out = ""
    for option in options:
        if not 0 <= option < len(REGIONS):
            continue
        left, top, right, bottom, title = REGIONS[option]
        out += title
        fits = right <= screen.columns and bottom <= min(screen.rows, 25)
        for y in range(top, bottom + 1):
            row = "".join(mapped(screen.chars[y - 1][x - 1]) if fits else " " for x in range(left, right + 1))
            out += "    " + row + "\n"
    return out.replace("\n", "\r\n").encode("ascii")


def graph_screen():
    """A graph-definition screen drawn with the PC box-drawing set, arrows,
    shades, control codes, 0x7F and high bytes, in several colours."""
    s = Screen(25, 80, attribute=0x1F)
    s.put(15, 2, "Printer: ", 0x1E)
    s.put(24, 2, [0x10] + list(b"HP LaserJet") + [0x11, 0x7F, 0xFF, 0x00, 0x1B], 0x70)
    # A single-line frame around the type of graph, its top line on row 7.
    s.put(5, 7, [0xDA] + [0xC4] * 38 + [0xBF])
    s.put(5, 8, [0xB3] + list(b" Type: Stacked Bar ") + [0xC4, 0xC4, 0xC2, 0xC5, 0xC1] + [0x20] * 14 + [0xB3], 0x9F)
    s.put(5, 9, [0xC0] + [0xC4] * 38 + [0xD9])
    # A double-line frame with series rows inside it.
    s.put(5, 17, [0xC9] + [0xCD] * 38 + [0xBB])
    rows = [
        b"Series 1  Bar",
        b"Series 2  Line",
        [0x18, 0x19, 0x1A, 0x1B] + list(b" Series 3"),
        [0xB0, 0xB1, 0xB2, 0xDB] + list(b" fill"),
        [0x80, 0x9F, 0xA0, 0xC3, 0xC4, 0xC5, 0xFE] + list(b"~!"),
        [0x07, 0x09, 0x0A, 0x0D] + list(b"tab"),
    ]
    for i, text in enumerate(rows):
        s.put(5, 18 + i, [0xBA] + list(text) + [0x20] * (37 - len(text)) + [0xBA], 0x1F + (i << 4) & 0xFF)
    s.put(5, 24, [0xC8] + [0xCD] * 38 + [0xBC])
    return s


def all_codes():
    """Every character code 0 to 255 in order, from column 4 of row 9 across
    the 42 columns of the largest region, with attributes that change."""
    s = Screen(25, 80)
    for code in range(256):
        x, y = 4 + code % 42, 9 + code // 42
        s.put(x, y, [code], (code * 7) & 0xFF)
    return s


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(HERE, exist_ok=True)
    every = list(range(24))

    plain = ruler(25, 80)
    write("ruler80.img", plain.image(cursor=(17, 4)))
    write("ruler80-all.out", capture(plain, every))
    coloured = ruler(25, 80, attribute=lambda x, y: (x * 37 + y * 11) & 0xFF)
    write("ruler80-colour.img", coloured.image(cursor=(79, 24)))

    narrow = ruler(25, 40)
    write("ruler40.img", narrow.image())
    write("ruler40-all.out", capture(narrow, every))

    large = ruler(48, 128)
    write("ruler128x48.img", large.image())
    write("ruler128x48-all.out", capture(large, every))

    low = ruler(10, 80)
    write("ruler80x10.img", low.image())
    write("ruler80x10-all.out", capture(low, every))

    graph = graph_screen()
    write("graph.img", graph.image(cursor=(10, 8)))
    write("graph-all.out", capture(graph, every))

    codes = all_codes()
    write("codes.img", codes.image())

    good = plain.image()
    write("empty.img", b"")
    write("header-only.img", good[:4])
    write("three-bytes.img", good[:3])
    write("short.img", good[:-1])
    write("long.img", good + b"\x20")
    write("no-columns.img", bytes([25, 0, 0, 0]))


if __name__ == "__main__":
    main()
