#!/usr/bin/python3
"""Pictures for the engine-call tests, written by ImageMagick into the folder
given as the only argument:
  frames4.gif  64 x 32, four frames (red, green, blue, white)
  key24.bmp    8 x 2, 24-bit: left half red, right half blue
  keyidx.bmp   the same picture with a palette (ImageMagick picks the bit depth)
"""
import subprocess
import sys

out = sys.argv[1]
convert = '/usr/bin/convert'
subprocess.run([convert, '-size', '64x32', 'xc:#ff0000', 'xc:#00ff00', 'xc:#0000ff', 'xc:#ffffff', '+map',
                out + '/frames4.gif'], check=True)
halves = ['-size', '4x2', 'xc:#ff0000', 'xc:#0000ff', '+append']
subprocess.run([convert, *halves, '-type', 'TrueColor', 'BMP3:' + out + '/key24.bmp'], check=True)
subprocess.run([convert, *halves, '-type', 'Palette', '-colors', '16', 'BMP3:' + out + '/keyidx.bmp'], check=True)
