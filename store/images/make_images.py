#!/usr/bin/python3
"""Draws the demo store's pictures (made for the demo; run again only to
change them, the files are committed), with PIL and the DejaVu fonts:

  oda-logo.png  the chamber's logo, 400 x 180, transparent around a blue
                emblem: the store's shared picture ODA_LOGO, which the
                activity certificate's template names by key
  1001.png      member 1001's logo (PNG with transparency)
  1003.jpg      member 1003's logo (JPEG)

kavrelin store init loads <KURUMNO>.png and <KURUMNO>.jpg into ADR.KURUMLOGO
and every other picture into RAPOR.RB_RESIM (oda-logo.png as ODA_LOGO).
"""
import os
from PIL import Image, ImageDraw, ImageFont

here = os.path.dirname(os.path.abspath(__file__))
fonts = "/usr/share/fonts/truetype/dejavu/"


def font(size, bold=True):
    return ImageFont.truetype(fonts + ("DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"), size)


def chamber_logo():
    image = Image.new("RGBA", (400, 180), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse((8, 8, 172, 172), fill=(31, 58, 147, 255))
    draw.ellipse((26, 26, 154, 154), outline=(255, 255, 255, 255), width=6)
    draw.text((90, 90), "V", font=font(92), fill=(255, 255, 255, 255), anchor="mm")
    draw.text((186, 62), "VELMORA", font=font(34), fill=(31, 58, 147, 255), anchor="lm")
    draw.text((186, 104), "TİCARET VE", font=font(22, False), fill=(31, 58, 147, 255), anchor="lm")
    draw.text((186, 134), "SANAYİ ODASI", font=font(22, False), fill=(31, 58, 147, 255),
              anchor="lm")
    path = os.path.join(here, "oda-logo.png")
    image.save(path, dpi=(300, 300), optimize=True)
    return path


def member_logos():
    textile = Image.new("RGBA", (240, 120), (0, 0, 0, 0))
    draw = ImageDraw.Draw(textile)
    for index, colour in enumerate([(200, 30, 45), (230, 120, 20), (40, 120, 60)]):
        draw.rectangle((10 + index * 26, 10, 30 + index * 26, 110), fill=colour + (255,))
    draw.text((96, 60), "KTS", font=font(48), fill=(60, 60, 60, 255), anchor="lm")
    textile.save(os.path.join(here, "1001.png"), dpi=(200, 200), optimize=True)

    machine = Image.new("RGB", (240, 120), (245, 245, 240))
    draw = ImageDraw.Draw(machine)
    draw.regular_polygon((60, 60, 48), 6, fill=(90, 90, 100))
    draw.ellipse((40, 40, 80, 80), fill=(245, 245, 240))
    draw.text((124, 60), "AMİ", font=font(44), fill=(20, 70, 140), anchor="lm")
    machine.save(os.path.join(here, "1003.jpg"), quality=85, dpi=(200, 200))


chamber_logo()
member_logos()
