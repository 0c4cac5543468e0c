#!/usr/bin/env python3
"""Draws the program's window icon, desktop/data/icon.png: a 256 x 256 RGBA rounded square in the
accent colour #e0306f with a white matrix glyph (two square brackets around a 2 x 2 grid of dots).
Standard library only; each pixel's coverage comes from 4 x 4 samples, so the edges are smooth."""
import struct
import sys
import zlib
from pathlib import Path

SIZE = 256
SAMPLES = 4
ACCENT = (0xE0, 0x30, 0x6F)
WHITE = (0xFF, 0xFF, 0xFF)


def in_rounded_square(x, y, left=8.0, top=8.0, right=248.0, bottom=248.0, radius=54.0):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return left <= x <= right and top <= y <= bottom and (x - cx) ** 2 + (y - cy) ** 2 <= radius**2


# The glyph: rectangles (left, top, right, bottom) for the brackets, circles (x, y, r) for the entries.
BARS = [
    (58, 54, 78, 202), (58, 54, 104, 74), (58, 182, 104, 202),      # [
    (178, 54, 198, 202), (152, 54, 198, 74), (152, 182, 198, 202),  # ]
]
DOTS = [(106, 101, 15), (150, 101, 15), (106, 155, 15), (150, 155, 15)]


def in_glyph(x, y):
    if any(l <= x <= r and t <= y <= b for l, t, r, b in BARS):
        return True
    return any((x - cx) ** 2 + (y - cy) ** 2 <= r * r for cx, cy, r in DOTS)


def pixel(px, py):
    square = glyph = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            if in_rounded_square(x, y):
                square += 1
                if in_glyph(x, y):
                    glyph += 1
    if square == 0:
        return (0, 0, 0, 0)
    # The glyph lies well inside the square, so its coverage mixes white over the accent.
    t = glyph / square
    rgb = tuple(round(a + (w - a) * t) for a, w in zip(ACCENT, WHITE))
    return rgb + (round(255 * square / (SAMPLES * SAMPLES)),)


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "desktop/data/icon.png"
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    out.write_bytes(png(rows))
    print(f"wrote {out} ({out.stat().st_size} bytes)")


if __name__ == "__main__":
    main()
