#!/usr/bin/env python3
"""Draws Quillory's icons and bitmaps and writes them as XPM files beside this script, each at its
own size and at twice that size (NAME_2x.xpm) for screens of twice the density.

The pictures are small enough to be drawn from a few shapes each; the XPM files are committed, and
this script is what made them:  python3 src/res/pictures/make-pictures.py
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def desktop_icon():
    """The desktop icon's own drawing, packaging/make-icons.py, which the window icon shows too."""
    path = os.path.join(HERE, '..', '..', '..', 'packaging', 'make-icons.py')
    spec = importlib.util.spec_from_file_location('make_icons', path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module

# Device pixels per picture pixel of the pictures being drawn.
SCALE = 1

# The standard 16-colour palette, and transparency.
PALETTE = {
    'None': None,
    # Colours given as (red, green, blue) stand for themselves.
    'black': (0, 0, 0), 'maroon': (128, 0, 0), 'green': (0, 128, 0), 'olive': (128, 128, 0),
    'navy': (0, 0, 128), 'purple': (128, 0, 128), 'teal': (0, 128, 128), 'silver': (192, 192, 192),
    'gray': (128, 128, 128), 'red': (255, 0, 0), 'lime': (0, 255, 0), 'yellow': (255, 255, 0),
    'blue': (0, 0, 255), 'magenta': (255, 0, 255), 'cyan': (0, 255, 255), 'white': (255, 255, 255),
}


class Canvas:
    """A picture of width by height pixels, drawn with scale device pixels to a pixel.

    Shapes are given in the picture's own pixels whatever the scale; at scale 2 curves and slanted
    lines are worked out on the finer grid, so the larger form has the detail a denser screen can
    show, while upright edges land where they do at scale 1.
    """

    def __init__(self, width, height, fill='None'):
        self.width, self.height = width, height
        self.k = SCALE
        self.pixels = [[fill] * (width * self.k) for _ in range(height * self.k)]

    def samples(self):
        """Every device pixel with the point it stands for, in picture pixels."""
        k = self.k
        for y in range(self.height * k):
            for x in range(self.width * k):
                yield x, y, (x + 0.5) / k - 0.5, (y + 0.5) / k - 0.5

    def put(self, x, y, colour):
        """One device pixel."""
        if 0 <= x < self.width * self.k and 0 <= y < self.height * self.k:
            self.pixels[y][x] = colour

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            for dy in range(self.k):
                for dx in range(self.k):
                    self.pixels[y * self.k + dy][x * self.k + dx] = colour

    def rect(self, x0, y0, x1, y1, colour):
        """Filled, both corners included."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def fill(self, x0, y0, x1, y1, colour):
        """Filled, both corners included; a corner may fall on a half pixel, which at scale 1 is
        the pixel it lies in."""
        k = self.k
        for y in range(int(y0 * k), int((y1 + 1) * k)):
            for x in range(int(x0 * k), int((x1 + 1) * k)):
                self.put(x, y, colour)

    def hline(self, x0, x1, y, colour):
        """A hairline: one device pixel high at any scale, so at scale 2 it is half as heavy as a
        picture pixel. y may be a half pixel, the lower half of that row at scale 2."""
        for x in range(int(x0 * self.k), int((x1 + 1) * self.k)):
            self.put(x, int(y * self.k), colour)

    def vline(self, x, y0, y1, colour):
        """The upright hairline; x may be a half pixel, the right half of that column."""
        for y in range(int(y0 * self.k), int((y1 + 1) * self.k)):
            self.put(int(x * self.k), y, colour)

    def box(self, x0, y0, x1, y1, colour):
        """A frame of hairlines along the outer edges of the pixels x0, y0 to x1, y1."""
        self.hline(x0, x1, y0, colour)
        self.hline(x0, x1, y1 + 0.5, colour)
        self.vline(x0, y0, y1, colour)
        self.vline(x1 + 0.5, y0, y1, colour)

    def polygon(self, points, colour):
        """Fills the polygon (corners in picture pixels, pixel corners at whole numbers), sampled
        at each device pixel's middle, so its slanted edges step at the finer grid."""
        self.shape(within(points), colour, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1 + 1):
            self.set(x, y0, colour)
            self.set(x, y1, colour)
        for y in range(y0, y1 + 1):
            self.set(x0, y, colour)
            self.set(x1, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        if self.k > 1:
            # A pen one pixel wide drawn along the line on the finer grid.
            dx, dy = x1 - x0, y1 - y0
            length2 = dx * dx + dy * dy
            for x, y, px, py in self.samples():
                t = 0 if length2 == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
                if (px - x0 - t * dx) ** 2 + (py - y0 - t * dy) ** 2 <= 0.25:
                    self.put(x, y, colour)
            return
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, colour)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, colour):
        """cx, cy may be half-integers: the centre between pixels."""
        for x, y, px, py in self.samples():
            if (px - cx) ** 2 + (py - cy) ** 2 <= r * r:
                self.put(x, y, colour)

    def ring(self, cx, cy, r, colour):
        for x, y, px, py in self.samples():
            d = ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5
            if r - 1 < d <= r:
                self.put(x, y, colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        for x, y, px, py in self.samples():
            if ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2 <= 1.0:
                self.put(x, y, colour)

    def shape(self, inside, colour, outline):
        """Fills where inside(x, y) holds (x, y the point's place, pixel corners at whole numbers);
        the filled pixels with an empty neighbour a picture pixel away take the outline colour."""
        for x, y, px, py in self.samples():
            if inside(px + 0.5, py + 0.5):
                self.put(x, y, colour)
        k, w, h = self.k, self.width * self.k, self.height * self.k
        for y in range(h):
            for x in range(w):
                if self.pixels[y][x] == colour and any(
                        not (0 <= x + dx < w and 0 <= y + dy < h) or self.pixels[y + dy][x + dx] == 'None'
                        for dx, dy in ((k, 0), (-k, 0), (0, k), (0, -k))):
                    self.put(x, y, outline)

    def paste(self, other, x0, y0):
        k = self.k
        for y in range(other.height * k):
            for x in range(other.width * k):
                if other.pixels[y][x] != 'None':
                    self.put(x0 * k + x, y0 * k + y, other.pixels[y][x])


def within(points):
    """Whether a point lies inside the polygon with these corners (even-odd)."""
    def inside(x, y):
        crossings = 0
        for i in range(len(points)):
            (x0, y0), (x1, y1) = points[i], points[(i + 1) % len(points)]
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                crossings += 1
        return crossings % 2 == 1
    return inside


def write_xpm(name, canvas):
    colours = sorted({c for row in canvas.pixels for c in row}, key=str)
    keys = ' .XoO+@#$%&*=-;:>,<1234567890'
    if len(colours) <= len(keys):
        width, code = 1, {c: keys[i] for i, c in enumerate(colours)}
    else:
        letters = keys + ''.join(ch for ch in 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ' if ch not in keys)
        width, code = 2, {c: letters[i // len(letters)] + letters[i % len(letters)] for i, c in enumerate(colours)}
    lines = ['/* XPM */', 'static const char* const %s[] = {' % name,
             '"%d %d %d %d",' % (canvas.width * canvas.k, canvas.height * canvas.k, len(colours), width)]
    for c in colours:
        rgb = c if isinstance(c, tuple) else PALETTE[c]
        value = 'None' if rgb is None else '#%02X%02X%02X' % rgb
        lines.append('"%s c %s",' % (code[c], value))
    for i, row in enumerate(canvas.pixels):
        end = ',' if i + 1 < len(canvas.pixels) else ''
        lines.append('"%s"%s' % (''.join(code[c] for c in row), end))
    lines.append('};')
    with open(os.path.join(HERE, name + '.xpm'), 'w') as out:
        out.write('\n'.join(lines) + '\n')


def cylinder(size=16, body='yellow', rim='olive'):
    c = Canvas(size, size)
    s = size / 16
    x0, x1 = int(2 * s), int(13 * s)
    top, bottom = int(3 * s), int(12 * s)
    ry = max(1.5, 2 * s)
    c.ellipse((x0 + x1) / 2, bottom, (x1 - x0) / 2 + 0.5, ry, rim)
    c.rect(x0, top, x1, bottom, body)
    c.ellipse((x0 + x1) / 2, bottom - 0.5, (x1 - x0) / 2 - 0.3, ry - 0.5, body)
    c.line(x0, top, x0, bottom, rim)
    c.line(x1, top, x1, bottom, rim)
    c.ellipse((x0 + x1) / 2, top, (x1 - x0) / 2 + 0.5, ry, rim)
    c.ellipse((x0 + x1) / 2, top, (x1 - x0) / 2 - 0.5, ry - 0.7, 'white' if size > 16 else body)
    # The bands of a stack of disks.
    for band in (int(6 * s), int(9 * s)):
        for x in range(x0 + 1, x1):
            c.set(x, band, rim)
    return c


def grid(colour):
    """A table: its heading band, three rows and three columns, ruled in hairlines."""
    c = Canvas(16, 16)
    c.rect(1, 2, 14, 13, 'white')
    c.rect(1, 2, 14, 4, colour)
    c.box(1, 2, 14, 13, colour)
    for y in (7.5, 10.5):
        c.hline(1, 14, y, colour)
    for x in (5.5, 10):
        c.vline(x, 2, 13, colour)
        # The heading's own column marks, where there is room for them.
        if c.k > 1:
            c.vline(x, 2.5, 4, 'white')
    return c


def folder(open_):
    """Yellow in an olive hairline: the tab, the back, and when open the front flap tilted down."""
    c = Canvas(16, 16)
    c.fill(1, 3, 6, 3.5, 'yellow')
    c.box(1, 3, 6, 3.5, 'olive')
    c.rect(1, 4, 14, 13, 'yellow')
    c.box(1, 4, 14, 13, 'olive')
    if c.k > 1:
        # The paper inside the back.
        c.hline(2.5, 12, 5, 'white')
    if open_:
        if c.k == 1:
            for i, y in enumerate(range(7, 14)):
                c.line(3 + (6 - i) // 3, y, 15 - i // 3, y, 'olive' if y in (7, 13) else 'yellow')
            c.line(3, 7, 15, 7, 'olive')
            c.line(1, 13, 13, 13, 'olive')
            c.line(15, 7, 13, 13, 'olive')
        else:
            flap = [(3.5, 7), (16, 7), (14, 14), (1, 14)]
            c.polygon(flap, 'olive')
            c.polygon([(4, 7.5), (15.3, 7.5), (13.6, 13.5), (1.7, 13.5)], 'yellow')
    return c


def bar(pressed):
    """A column: a raised bar, or sunk when pressed, its edges lit in hairlines."""
    c = Canvas(16, 16)
    light, dark = ('white', 'gray') if not pressed else ('gray', 'white')
    c.rect(2, 6, 13, 10, 'blue' if not pressed else 'navy')
    c.hline(2, 13, 6, light)
    c.vline(2, 6, 10, light)
    c.hline(2, 13, 10.5, dark)
    c.vline(13.5, 6, 10, dark)
    if c.k > 1:
        # The bevel's inner edge: in shadow below and on the right when raised, above and on the
        # left when sunk.
        if not pressed:
            c.hline(2.5, 12.5, 10, 'navy')
            c.vline(13, 6.5, 9.5, 'navy')
        else:
            c.hline(2.5, 12.5, 6.5, 'black')
            c.vline(2.5, 6.5, 9.5, 'black')
    return c


def key(colour, shade):
    c = Canvas(16, 16)
    c.disc(4.5, 7.5, 3.5, shade)
    c.disc(4.5, 7.5, 2.6, colour)
    c.disc(4.5, 7.5, 1.0, 'None')
    c.rect(8, 6, 14, 8, colour)
    c.line(8, 8, 14, 8, shade)
    c.rect(11, 9, 11, 10, shade)
    c.rect(13, 9, 13, 11, shade)
    return c


def arrows(colour):
    """An index's order: an arrow up on the left, an arrow down on the right."""
    c = Canvas(16, 16)
    c.rect(4, 2, 4, 13, colour)
    c.polygon([(4.5, 2), (8.5, 6), (0.5, 6)], colour)
    c.rect(11, 2, 11, 13, colour)
    c.polygon([(11.5, 14), (15.5, 10), (7.5, 10)], colour)
    return c


def joined_boxes(colour):
    """A foreign key: two tables, each a heading over a white body, joined by a line."""
    c = Canvas(16, 16)
    for x0, y0 in ((0, 1), (9, 9)):
        c.rect(x0, y0, x0 + 6, y0 + 5, 'white')
        c.fill(x0 + 0.5, y0 + 0.5, x0 + 6, y0 + 2, colour)
        c.box(x0, y0, x0 + 6, y0 + 5, colour)
        if c.k > 1:
            # A row of each table below its heading.
            c.hline(x0 + 1, x0 + 5, y0 + 3.5, 'silver')
    c.vline(3.5, 7, 11, colour)
    c.hline(3.5, 8, 11.5, colour)
    return c


def program_icon():
    """The desktop icon's drawing at 32 pixels (64 at scale 2), in its colours; a pixel the
    drawing covers at least half of is opaque, as an XPM has no partial transparency."""
    c = Canvas(32, 32)
    icons = desktop_icon()
    for y, row in enumerate(icons.render(32 * c.k)):
        for x, pixel in enumerate(row):
            r, g, b, a = icons.rgba8(pixel)
            if a >= 128:
                c.put(x, y, (r, g, b))
    return c


def toolbar():
    c = Canvas(32, 16, 'None')
    # Data: rows of a table.
    data = Canvas(16, 16)
    data.rect(1, 1, 14, 14, 'white')
    data.rect(1, 1, 14, 3, 'navy')
    data.frame(1, 1, 14, 14, 'navy')
    for y in (6, 9, 12):
        data.line(3, y, 12, y, 'gray')
    data.line(6, 4, 6, 13, 'silver')
    c.paste(data, 0, 0)
    # About: an i in a blue disc.
    about = Canvas(16, 16)
    about.disc(7.5, 7.5, 7, 'blue')
    about.rect(7, 3, 8, 4, 'white')
    about.rect(7, 6, 8, 11, 'white')
    about.rect(6, 11, 9, 11, 'white')
    c.paste(about, 16, 0)
    return c


def close_button():
    c = Canvas(34, 17, 'magenta')
    for offset, disc, mark in ((0, 'red', 'white'), (17, 'white', 'red')):
        part = Canvas(17, 17, 'magenta')
        part.disc(8, 8, 8, 'gray' if disc == 'white' else disc)
        part.disc(8, 8, 7.1, disc)
        for d in range(-3, 4):
            part.set(8 + d, 8 + d, mark)
            part.set(8 + d, 8 - d, mark)
            part.set(9 + d, 8 + d, mark)
            part.set(9 + d, 8 - d, mark)
        c.paste(part, offset, 0)
    return c


def browser_toolbar():
    """Four 16 by 15 pictures: both panes, folders only, files only, the filter's star."""
    c = Canvas(64, 15, 'None')
    both = Canvas(16, 15)
    both.rect(1, 1, 14, 13, 'white')
    both.frame(1, 1, 14, 13, 'navy')
    both.rect(1, 1, 14, 2, 'navy')
    both.line(1, 7, 14, 7, 'navy')
    both.line(1, 8, 14, 8, 'navy')
    for y in (4, 10, 12):
        both.line(3, y, 11, y, 'gray')
    c.paste(both, 0, 0)
    folders = Canvas(16, 15)
    folders.rect(1, 2, 6, 3, 'olive')
    folders.rect(1, 3, 14, 12, 'olive')
    folders.rect(2, 4, 13, 11, 'yellow')
    c.paste(folders, 16, 0)
    files = Canvas(16, 15)
    for y in (2, 6, 10):
        files.rect(1, y, 3, y + 2, 'navy')
        files.line(5, y + 1, 14, y + 1, 'black')
    c.paste(files, 32, 0)
    star = Canvas(16, 15)
    import math
    points = []
    for i in range(10):
        angle = -math.pi / 2 + i * math.pi / 5
        radius = 7.2 if i % 2 == 0 else 2.9
        points.append((7.5 + radius * math.cos(angle), 7.6 + radius * math.sin(angle)))
    star.shape(within(points), 'yellow', 'olive')
    c.paste(star, 48, 0)
    return c


def sort_marks():
    """Three 16 by 16 pictures on magenta: blank, the ascending and the descending triangle."""
    c = Canvas(48, 16, 'magenta')
    # Ascending: the point up; descending: the point down.
    c.polygon([(24, 5.5), (28.5, 10), (19.5, 10)], 'black')
    c.polygon([(35.5, 6), (44.5, 6), (40, 10.5)], 'black')
    return c


PICTURES = {
    'icon128': program_icon,
    'icon137': cylinder,
    'icon138': lambda: grid('blue'),
    'icon139': lambda: grid('red'),
    'icon143': lambda: folder(False),
    'icon144': lambda: folder(True),
    'icon145': lambda: bar(False),
    'icon146': lambda: bar(True),
    'icon147': lambda: key('yellow', 'olive'),
    'icon148': lambda: key('red', 'maroon'),
    'icon149': lambda: arrows('black'),
    'icon151': lambda: arrows('red'),
    'icon152': lambda: joined_boxes('blue'),
    'icon153': lambda: joined_boxes('red'),
    'bitmap128': toolbar,
    'bitmap156': close_button,
    'bitmap132': sort_marks,
    'bitmap133': browser_toolbar,
}


def main():
    global SCALE
    # Each picture at its own size, and drawn again at twice the size for screens of twice the
    # density (NAME_2x).
    for SCALE, suffix in ((1, ''), (2, '_2x')):
        for name, draw in PICTURES.items():
            write_xpm(name + suffix, draw())


if __name__ == '__main__':
    main()
