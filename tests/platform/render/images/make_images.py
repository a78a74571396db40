#!/usr/bin/python3
"""Writes the small test images beside this script (run it again only to
change them; they are committed): PIL's encoders, not ours.

  quadrants.png  40 x 20, RGBA, 200 dpi: left half red, right half blue, the
                 bottom right quarter fully transparent
  grey.png       16 x 16, grey, no resolution stated: a black-to-white ramp
  photo.jpg      30 x 60, RGB, JFIF 150 dpi: top half green, bottom yellow
  damaged.png    quadrants.png cut after 60 bytes
"""
import os
from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))

quadrants = Image.new("RGBA", (40, 20), (220, 0, 0, 255))
for x in range(20, 40):
    for y in range(20):
        quadrants.putpixel((x, y), (0, 0, 220, 255) if y < 10 else (0, 0, 220, 0))
quadrants.save(os.path.join(here, "quadrants.png"), dpi=(200, 200), optimize=True)

grey = Image.new("L", (16, 16))
for x in range(16):
    for y in range(16):
        grey.putpixel((x, y), x * 17)
grey.save(os.path.join(here, "grey.png"), optimize=True)

photo = Image.new("RGB", (30, 60), (0, 160, 0))
for x in range(30):
    for y in range(30, 60):
        photo.putpixel((x, y), (240, 220, 0))
photo.save(os.path.join(here, "photo.jpg"), quality=90, dpi=(150, 150))

with open(os.path.join(here, "quadrants.png"), "rb") as file:
    head = file.read(60)
with open(os.path.join(here, "damaged.png"), "wb") as file:
    file.write(head)
