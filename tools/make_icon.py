#!/usr/bin/env python3
"""Draws the installer's icon (resources/kelvor.ico): a green rounded tile with a white "K"."""
import pathlib

from PIL import Image, ImageDraw

ROOT = pathlib.Path(__file__).resolve().parent.parent


def tile(size):
    scale = 4
    big = size * scale
    picture = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(picture)
    draw.rounded_rectangle((0, 0, big - 1, big - 1), radius=big // 5, fill=(38, 176, 96, 255))
    w = big // 8
    left, top, bottom = big * 3 // 10, big // 5, big * 4 // 5
    draw.rectangle((left, top, left + w, bottom), fill="white")
    mid = (top + bottom) // 2
    draw.polygon([(left + w, mid - w // 2), (big * 7 // 10, top), (big * 7 // 10 + w * 1.2, top),
                  (left + w * 1.6, mid)], fill="white")
    draw.polygon([(left + w * 1.2, mid - w // 3), (big * 7 // 10 + w * 1.2, bottom), (big * 7 // 10, bottom),
                  (left + w, mid + w // 2)], fill="white")
    return picture.resize((size, size), Image.LANCZOS)


def main():
    sizes = [16, 24, 32, 48, 256]
    largest = tile(256)
    largest.save(ROOT / "resources" / "kelvor.ico", sizes=[(s, s) for s in sizes],
                 append_images=[tile(s) for s in sizes[:-1]])


if __name__ == "__main__":
    main()
