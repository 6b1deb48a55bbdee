#!/usr/bin/env python3
"""Draws Quillory's desktop icon, the program icon's database and quill, from a few shapes.

It writes icons/quillory.svg and icons/<size>/quillory.png for every size a desktop asks for; the
files are committed, and this script is what made them:  python3 packaging/make-icons.py
The PNG files are drawn by the script itself (each pixel sampled 4 x 4 times), so nothing but
Python is needed.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
UNITS = 256  # the drawing's own coordinates run from 0 to 256 on both axes

RIM = (0x6B, 0x55, 0x00)
BODY = (0xF2, 0xC2, 0x2E)
TOP = (0xFF, 0xF1, 0xB8)
VANE = (0xFF, 0xFF, 0xFF)
VANE_EDGE = (0x80, 0x80, 0x80)
SHAFT = (0x20, 0x20, 0x20)

LEFT, RIGHT, CX = 36, 196, 116
TOP_Y, BOTTOM_Y, RY = 64, 212, 26


def lower_arc(cy, steps=48):
    """The front half of the cylinder's outline at height cy, left to right."""
    rx = (RIGHT - LEFT) / 2
    return [(CX - rx * math.cos(math.pi * i / steps), cy + RY * math.sin(math.pi * i / steps))
            for i in range(steps + 1)]


# The picture, back to front: (kind, colour, geometry). Kinds: ellipse (cx, cy, rx, ry), polygon
# [points], stroke ([points], width).
SHAPES = [
    ('ellipse', RIM, (CX, BOTTOM_Y, (RIGHT - LEFT) / 2 + 6, RY + 6)),
    ('polygon', RIM, [(LEFT - 6, TOP_Y), (RIGHT + 6, TOP_Y), (RIGHT + 6, BOTTOM_Y), (LEFT - 6, BOTTOM_Y)]),
    ('ellipse', BODY, (CX, BOTTOM_Y, (RIGHT - LEFT) / 2, RY)),
    ('polygon', BODY, [(LEFT, TOP_Y), (RIGHT, TOP_Y), (RIGHT, BOTTOM_Y), (LEFT, BOTTOM_Y)]),
    # The bands of a stack of disks.
    ('stroke', RIM, (lower_arc(113), 8)),
    ('stroke', RIM, (lower_arc(162), 8)),
    ('ellipse', RIM, (CX, TOP_Y, (RIGHT - LEFT) / 2 + 6, RY + 6)),
    ('ellipse', TOP, (CX, TOP_Y, (RIGHT - LEFT) / 2, RY)),
    # A quill laid across the database: the vane, its edge, the shaft and the nib.
    ('polygon', VANE_EDGE, [(250, 6), (236, 60), (150, 150), (120, 156), (136, 118), (204, 30)]),
    ('polygon', VANE, [(244, 12), (228, 58), (150, 140), (130, 146), (142, 118), (208, 38)]),
    ('stroke', SHAFT, ([(248, 8), (104, 170)], 7)),
    ('polygon', SHAFT, [(110, 160), (116, 168), (84, 210), (80, 206)]),
]


def write_svg(path):
    def rgb(colour):
        return '#%02X%02X%02X' % colour

    def points(pts):
        return ' '.join('%g,%g' % (round(x, 2), round(y, 2)) for x, y in pts)

    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
             % (UNITS, UNITS, UNITS, UNITS),
             '  <title>Quillory</title>']
    for kind, colour, geometry in SHAPES:
        if kind == 'ellipse':
            cx, cy, rx, ry = geometry
            lines.append('  <ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s"/>' % (cx, cy, rx, ry, rgb(colour)))
        elif kind == 'polygon':
            lines.append('  <polygon points="%s" fill="%s"/>' % (points(geometry), rgb(colour)))
        else:
            pts, width = geometry
            lines.append('  <polyline points="%s" fill="none" stroke="%s" stroke-width="%g" '
                         'stroke-linecap="round" stroke-linejoin="round"/>' % (points(pts), rgb(colour), width))
    lines.append('</svg>')
    with open(path, 'w') as out:
        out.write('\n'.join(lines) + '\n')


def inside_polygon(x, y, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def near_polyline(x, y, pts, half):
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        dx, dy = x1 - x0, y1 - y0
        length = dx * dx + dy * dy
        t = 0.0 if length == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        if px * px + py * py <= half * half:
            return True
    return False


def shape_test(kind, geometry):
    """A point test in drawing units and the shape's bounding box."""
    if kind == 'ellipse':
        cx, cy, rx, ry = geometry
        return (lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0), (cx - rx, cy - ry, cx + rx, cy + ry)
    if kind == 'polygon':
        xs, ys = [p[0] for p in geometry], [p[1] for p in geometry]
        return (lambda x, y: inside_polygon(x, y, geometry)), (min(xs), min(ys), max(xs), max(ys))
    pts, width = geometry
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    half = width / 2
    box = (min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half)
    return (lambda x, y: near_polyline(x, y, pts, half)), box


def render(size, samples=4):
    """RGBA rows, each shape laid over the ones before it by the share of samples it covers."""
    scale = UNITS / size
    pixels = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]  # premultiplied
    for kind, colour, geometry in SHAPES:
        test, (x0, y0, x1, y1) = shape_test(kind, geometry)
        for py in range(max(0, int(y0 / scale)), min(size, int(y1 / scale) + 1)):
            for px in range(max(0, int(x0 / scale)), min(size, int(x1 / scale) + 1)):
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        if test((px + (sx + 0.5) / samples) * scale, (py + (sy + 0.5) / samples) * scale):
                            hits += 1
                if hits == 0:
                    continue
                a = hits / (samples * samples)
                r, g, b, alpha = pixels[py][px]
                pixels[py][px] = (colour[0] / 255 * a + r * (1 - a), colour[1] / 255 * a + g * (1 - a),
                                  colour[2] / 255 * a + b * (1 - a), a + alpha * (1 - a))
    return pixels


def rgba8(pixel):
    """A rendered pixel as the four bytes a PNG keeps: colour without the coverage, then alpha."""
    r, g, b, a = pixel
    if a > 0:
        r, g, b = r / a, g / a, b / a
    return tuple(round(max(0.0, min(1.0, v)) * 255) for v in (r, g, b, a))


def write_png(path, pixels):
    size = len(pixels)
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for pixel in row:
            raw.extend(rgba8(pixel))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as out:
        out.write(png)


def main():
    folder = os.path.join(HERE, 'icons')
    os.makedirs(folder, exist_ok=True)
    write_svg(os.path.join(folder, 'quillory.svg'))
    for size in SIZES:
        os.makedirs(os.path.join(folder, str(size)), exist_ok=True)
        write_png(os.path.join(folder, str(size), 'quillory.png'), render(size))


if __name__ == '__main__':
    main()
