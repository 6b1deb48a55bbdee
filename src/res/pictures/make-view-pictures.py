#!/usr/bin/env python3
"""Draws the schema tree's view pictures (icon160, icon161) with the shapes and the canvas of
make-pictures.py, at their own size and at twice that size, as that script draws the others:
python3 src/res/pictures/make-view-pictures.py
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location('pictures', os.path.join(HERE, 'make-pictures.py'))
pictures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pictures)


def view(colour):
    """The table's grid, looked at through a lens: a view shows rows without holding them."""
    c = pictures.grid(colour)
    c.disc(10.5, 10.5, 4.6, colour)
    c.disc(10.5, 10.5, 3.4, 'white')
    c.disc(9.5, 9.5, 1.2, 'cyan')
    c.line(14, 14, 15, 15, colour)
    return c


PICTURES = {
    'icon160': lambda: view('teal'),
    'icon161': lambda: view('red'),
}


def main():
    for scale, suffix in ((1, ''), (2, '_2x')):
        pictures.SCALE = scale
        for name, draw in PICTURES.items():
            pictures.write_xpm(name + suffix, draw())


if __name__ == '__main__':
    main()
