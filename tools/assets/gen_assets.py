#!/usr/bin/python3
"""Writes the program folder's pictures, sounds and voices.

Usage: gen_assets.py PROGRAM_DIR [STAMP]

Everything is drawn or synthesised here, deterministically: two runs give
byte-identical files. Layout under PROGRAM_DIR:
  skins/<style>/      table pictures of the styles "Classic" and "Ocean"
  skins/Common/       pictures shared by every style
  skins/skin1, skin2  window skins (skin.ini and its bitmaps)
  sound/0male, sound/1female   the two voice sets
  sound/<style>/default.mp3    the table music
  face/               chat faces and face.ini
  Share/Image/portrait/        player portraits <avatar>_0.bmp
  res/                the program's own icons 151, 152 and bitmap 162
STAMP, when given, is written last, so a build knows the folder is whole.
"""
import os
import sys
from concurrent.futures import ProcessPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import music  # noqa: E402
import product  # noqa: E402
import skins  # noqa: E402
import table  # noqa: E402
import tiles  # noqa: E402
import voices  # noqa: E402

STYLES = {
    'Classic': dict(cloth=(30, 110, 70), border=(12, 50, 30), seed=1, dial_rim=(150, 100, 40, 255),
                    hand=(200, 30, 30, 255), button=(170, 40, 30, 255), bar=(60, 40, 20, 230),
                    bar_light=(200, 160, 80, 255), back='green'),
    'Ocean': dict(cloth=(34, 78, 128), border=(10, 26, 56), seed=2, dial_rim=(60, 90, 150, 255),
                  hand=(230, 120, 20, 255), button=(30, 90, 170, 255), bar=(20, 36, 70, 230),
                  bar_light=(140, 180, 230, 255), back='amber'),
}


def style_job(root, name):
    folder = f'{root}/skins/{name}'
    tiles.write(folder, STYLES[name]['back'])
    table.write_style(folder, STYLES[name])
    product.write_style(folder)
    music.write(f'{root}/sound/{name}/default.mp3')


def common_job(root):
    table.write_common(f'{root}/skins/Common')
    product.write_common(f'{root}/skins/Common')


def window_job(root):
    for skin in skins.SKINS:
        skins.write_skin(f'{root}/skins/{skin["folder"]}', skin)
    skins.write_faces(f'{root}/face')
    skins.write_portraits(f'{root}/Share/Image/portrait')
    skins.write_program_icons(f'{root}/res')


def voice_job(root, folder):
    voices.write(f'{root}/sound', folder)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    root = sys.argv[1].rstrip('/')
    jobs = [(style_job, root, name) for name in STYLES] + [(common_job, root), (window_job, root)]
    jobs += [(voice_job, root, folder) for folder in voices.VOICES]
    with ProcessPoolExecutor(max_workers=min(6, os.cpu_count() or 1)) as pool:
        for future in [pool.submit(*job) for job in jobs]:
            future.result()
    if len(sys.argv) == 3:
        with open(sys.argv[2], 'w') as f:
            f.write('generated\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
