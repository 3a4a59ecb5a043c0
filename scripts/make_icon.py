#!/usr/bin/env python3
"""Draws the game's icon: a red car on a city street in the game's low-poly
palette (pastel blocks with shaded sides and window bands, dark asphalt with a
white lane mark, a warm late-afternoon sun).

Writes dist/talmesa.svg and dist/talmesa-256.png from one list of flat
polygons, so the two always agree; the PNG is rasterised here (4x4 samples a
pixel) with nothing but the standard library. `--check` fails when the files
in dist/ are not what this script writes.
"""
import argparse
import math
import struct
import sys
import zlib
from pathlib import Path

SIZE = 256


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def circle(cx, cy, r, sides, turn=0.0):
    return [(cx + r * math.cos(turn + 2 * math.pi * i / sides), cy + r * math.sin(turn + 2 * math.pi * i / sides))
            for i in range(sides)]


def rounded_square(x0, y0, x1, y1, r, steps=10):
    points = []
    for cx, cy, start in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
        for i in range(steps + 1):
            a = math.radians(start + 90 * i / steps)
            points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return points


def building(x0, x1, top, base, face, side, band, depth=12, rise=6, bands=()):
    """A block seen a little from the right: front face, shaded side, window bands."""
    shapes = [(face, rect(x0, top, x1, base)),
              (side, [(x1, top), (x1 + depth, top + rise), (x1 + depth, base), (x1, base)])]
    for y in bands:
        shapes.append((band, rect(x0 + 5, y, x1 - 5, y + 6)))
        shapes.append((band, [(x1 + 2, y + 1), (x1 + depth - 2, y + 3), (x1 + depth - 2, y + 9), (x1 + 2, y + 7)]))
    return shapes


def shapes():
    """(fill, polygon) in drawing order."""
    s = []
    # A faceted late-afternoon sky and the sun.
    s.append(("#9fd3ea", rect(0, 0, SIZE, SIZE)))
    s.append(("#8cc7e4", [(0, 0), (SIZE, 0), (0, 120)]))
    s.append(("#b7def0", [(SIZE, 40), (SIZE, 170), (120, 170)]))
    s.append(("#ffd98a", circle(194, 58, 24, 8, math.pi / 8)))
    s.append(("#ffe7b0", circle(194, 58, 15, 8, math.pi / 8)))
    # The blocks: pale blue tower, terracotta, sand, mint.
    s += building(24, 70, 46, 176, "#a9c8dc", "#87a7bd", "#6d8ea6", bands=range(60, 170, 18))
    s += building(154, 204, 84, 176, "#e6cf98", "#c6ad77", "#a98f5c", bands=range(96, 170, 20))
    s += building(92, 140, 104, 176, "#d98a6a", "#b86d51", "#8f5440", bands=range(116, 170, 20))
    s += building(216, 262, 118, 176, "#a8d8b9", "#86b898", "#6a9a7c", bands=range(130, 170, 20))
    # A tree in the gap, two greens.
    s.append(("#5f9e4f", circle(82, 150, 14, 6)))
    s.append(("#77b860", [(70, 146), (82, 134), (94, 146), (82, 152)]))
    s.append(("#6b4a33", rect(80, 160, 85, 176)))
    # Pavement, kerb, road and a lane mark.
    s.append(("#d4d8db", rect(0, 172, SIZE, 184)))
    s.append(("#aeb4b8", rect(0, 184, SIZE, 188)))
    s.append(("#4a4f55", rect(0, 188, SIZE, SIZE)))
    for x in (-10, 70, 150, 230):
        s.append(("#f2f2ee", rect(x, 238, x + 44, 244)))
    # The car: boxy but friendly, a distinct cabin, glowing lights.
    s.append(("#34383d", [(44, 232), (212, 232), (204, 238), (52, 238)]))  # its shadow
    s.append(("#e0483e", [(40, 196), (206, 196), (216, 208), (216, 226), (40, 226)]))  # body
    s.append(("#b8352d", [(40, 216), (216, 216), (216, 226), (40, 226)]))  # lower side in shade
    s.append(("#ef6a5c", [(72, 170), (158, 170), (184, 196), (54, 196)]))  # cabin
    s.append(("#bfe3f2", [(78, 175), (112, 175), (112, 194), (62, 194)]))  # rear window
    s.append(("#d7eef7", [(118, 175), (154, 175), (176, 194), (118, 194)]))  # front window
    s.append(("#ffe9a0", rect(206, 200, 216, 208)))  # headlight
    s.append(("#8f1f1a", rect(40, 200, 47, 209)))  # tail light
    for cx in (80, 178):
        s.append(("#24272b", circle(cx, 226, 16, 8, math.pi / 8)))
        s.append(("#9aa0a6", circle(cx, 226, 7, 8, math.pi / 8)))
    return s


def clip_shape():
    return rounded_square(8, 8, SIZE - 8, SIZE - 8, 44)


def fmt(v):
    return f"{v:.2f}".rstrip("0").rstrip(".")


def svg_text():
    def points(poly):
        return " ".join(f"{fmt(x)},{fmt(y)}" for x, y in poly)

    lines = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">',
             "  <title>Talmesa</title>",
             f'  <clipPath id="tile"><polygon points="{points(clip_shape())}"/></clipPath>',
             '  <g clip-path="url(#tile)">']
    for fill, poly in shapes():
        lines.append(f'    <polygon fill="{fill}" points="{points(poly)}"/>')
    lines += ["  </g>", "</svg>", ""]
    return "\n".join(lines)


def spans(poly, y):
    """Where a horizontal line at y crosses the polygon: (x0, x1) pairs, even-odd."""
    xs = []
    n = len(poly)
    for i in range(n):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
        if (y0 <= y < y1) or (y1 <= y < y0):
            xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
    xs.sort()
    return list(zip(xs[::2], xs[1::2]))


def fill(buffer, width, poly, value, scale):
    """Sets the samples whose centres the polygon covers (rows of `width` entries)."""
    ys = [p[1] * scale for p in poly]
    top, bottom = max(0, int(min(ys))), min(width, int(math.ceil(max(ys))))
    scaled = [(x * scale, y * scale) for x, y in poly]
    for row in range(top, bottom):
        for x0, x1 in spans(scaled, row + 0.5):
            a, b = max(0, int(math.ceil(x0 - 0.5))), min(width, int(math.ceil(x1 - 0.5)))
            if b > a:
                buffer[row][a:b] = [value] * (b - a)


def png_bytes():
    ss = 4
    width = SIZE * ss
    palette = []
    colour = [[0] * width for _ in range(width)]
    for fill_hex, poly in shapes():
        palette.append(tuple(int(fill_hex[i:i + 2], 16) for i in (1, 3, 5)))
        fill(colour, width, poly, len(palette) - 1, ss)
    mask = [[0] * width for _ in range(width)]
    fill(mask, width, clip_shape(), 1, ss)

    raw = bytearray()
    for py in range(SIZE):
        raw.append(0)  # no filter
        rows = range(py * ss, py * ss + ss)
        for px in range(SIZE):
            r = g = b = a = 0
            for sy in rows:
                crow, mrow = colour[sy], mask[sy]
                for sx in range(px * ss, px * ss + ss):
                    if mrow[sx]:
                        cr, cg, cb = palette[crow[sx]]
                        r += cr
                        g += cg
                        b += cb
                        a += 1
            if a:
                raw += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / (ss * ss))))
            else:
                raw += b"\0\0\0\0"

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description="Draws dist/talmesa.svg and dist/talmesa-256.png.")
    parser.add_argument("--check", action="store_true", help="fail when the files differ from what is drawn")
    args = parser.parse_args()
    dist = Path(__file__).resolve().parent.parent / "dist"
    outputs = {dist / "talmesa.svg": svg_text().encode(), dist / "talmesa-256.png": png_bytes()}
    stale = [p for p, data in outputs.items() if not p.exists() or p.read_bytes() != data]
    if args.check:
        for p in stale:
            print(f"{p}: not what scripts/make_icon.py draws; run it", file=sys.stderr)
        return 1 if stale else 0
    for p, data in outputs.items():
        p.parent.mkdir(exist_ok=True)
        p.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
