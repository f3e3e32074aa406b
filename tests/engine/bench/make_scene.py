#!/usr/bin/python3
"""Pictures for the display benchmark: a 1024 x 768 table background, a
palette tile with a magenta key, a tile with alpha and a button.
Usage: make_scene.py OUTDIR"""
import os
import sys

from PIL import Image, ImageDraw

out = sys.argv[1]
bg = Image.new('RGB', (1024, 768))
bg.putdata([(20 + (x // 8) % 40, 90 + (y // 8) % 60, 40 + (x ^ y) % 30) for y in range(768) for x in range(1024)])
bg.save(os.path.join(out, 'table.png'))

tile = Image.new('RGB', (36, 52), (255, 0, 255))
d = ImageDraw.Draw(tile)
d.rounded_rectangle((1, 1, 34, 50), radius=5, fill=(236, 230, 210), outline=(90, 70, 40))
d.text((10, 18), '8', fill=(180, 20, 20))
tile.convert('P', palette=Image.ADAPTIVE, colors=64).save(os.path.join(out, 'tile.bmp'))

alpha = Image.new('RGBA', (36, 52), (0, 0, 0, 0))
d = ImageDraw.Draw(alpha)
d.rounded_rectangle((1, 1, 34, 50), radius=6, fill=(220, 235, 250, 200), outline=(20, 40, 90, 255))
alpha.save(os.path.join(out, 'tilealpha.png'))

button = Image.new('RGBA', (80, 32), (0, 0, 0, 0))
d = ImageDraw.Draw(button)
d.ellipse((0, 0, 79, 31), fill=(200, 60, 30, 230))
button.save(os.path.join(out, 'button.png'))
