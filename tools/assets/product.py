"""The product's own pictures: ".pps" files written with the project's
encoder, across its codings (run-length colour, zlib alpha, own palettes,
key planes, animation delays), and the two dice-face strips."""
import os
import sys

from PIL import Image

from common import SS, MAGENTA, canvas, downsample, keyed, fit_text, rounded, save_png, write_bytes
from table import GOLD, WHITE, RED, DARK, die_face, state_strip

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'pps'))
import ppsenc  # noqa: E402

KEY = 0xFF00FF


def bgr_alpha(im):
    rgba = im.convert('RGBA')
    r, g, b, a = rgba.split()
    return Image.merge('RGB', (b, g, r)).tobytes(), a.tobytes()


def colour_pps(frames, coding, alpha=True, key=None, delays=None, zlib_plane1=False):
    """Colour frames (RGBA pictures of one size); with alpha=False the
    frames are keyed by magenta through a key plane instead."""
    w, h = frames[0].size
    data = []
    for im in frames:
        bgr, a = bgr_alpha(im if alpha else keyed(im))
        data.append((bgr, a) if alpha else (bgr, ppsenc.key_plane(bgr, KEY)))
    return ppsenc.encode_pps(data, w, h, coding=coding, key=key, delays=delays, zlib_plane1=zlib_plane1,
                             alpha_flag=None if alpha else False)


def indexed_pps(im, coding, alpha=False):
    """An RGBA picture as palette indices with its own palette; the key index
    is the one of the transparent colour, wherever the quantizer put it (with
    an alpha plane when asked)."""
    rgba = im.convert('RGBA')
    rgb = Image.new('RGB', rgba.size, MAGENTA)
    rgb.paste(rgba.convert('RGB'), (0, 0), rgba.getchannel('A').point(lambda a: 255 if a >= 128 else 0))
    p = rgb.quantize(colors=64, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    palette = p.getpalette()[:64 * 3]
    a = rgba.getchannel('A').point(lambda v: 255 if v >= 128 else 0).tobytes() if alpha else None
    triples = [tuple(palette[i:i + 3]) for i in range(0, len(palette), 3)]
    # Without a transparent pixel no index is the key: 255 is past the palette.
    key = triples.index(MAGENTA) if MAGENTA in triples else 255
    return ppsenc.encode_pps([(p.tobytes(), a)], im.width, im.height, coding=coding, indexed=True,
                             palette=palette, key=key)


def frames_of(strip, count):
    w = strip.width // count
    return [strip.crop((w * k, 0, w * (k + 1), strip.height)) for k in range(count)]


def label(text, w, h, colour, text_width=None):
    """A rounded label; its text within the first text_width pixels (the
    panel draws its digits over the rest)."""
    im, d = canvas(w, h)
    rounded(d, (0, 0, w * SS - 1, h * SS - 1), h * SS // 3, colour, outline=GOLD, width=SS)
    right = (text_width or w) - 4
    fit_text(d, (4 * SS, 2 * SS, right * SS, h * SS - 2 * SS), text, WHITE, stroke=SS // 2)
    return downsample(im, (w, h))


def digits():
    im, d = canvas(120, 17)
    for k in range(10):
        fit_text(d, (12 * k * SS, 0, 12 * (k + 1) * SS, 17 * SS), str(k), GOLD, stroke=SS // 2)
    return downsample(im, (120, 17))


def joker_frame():
    im, d = canvas(102, 87)
    rounded(d, (0, 0, 102 * SS - 1, 87 * SS - 1), 12 * SS, (120, 20, 20, 230), outline=GOLD, width=3 * SS)
    fit_text(d, (6 * SS, 4 * SS, 34 * SS, 83 * SS), '財神', GOLD, kai=True, stroke=SS)
    return downsample(im, (102, 87))


def trustee_indicator():
    """Four frames of "托管中" with a running dot, 160 x 40."""
    frames = []
    for k in range(4):
        im, d = canvas(160, 40)
        rounded(d, (0, 0, 160 * SS - 1, 40 * SS - 1), 12 * SS, (20, 60, 120, 210), outline=GOLD, width=SS)
        fit_text(d, (10 * SS, 5 * SS, 110 * SS, 35 * SS), '托管中', WHITE, stroke=SS // 2)
        for j in range(3):
            c = GOLD if j <= k - 1 else (90, 110, 150, 255)
            x = (118 + 12 * j) * SS
            d.ellipse((x, 17 * SS, x + 6 * SS, 23 * SS), fill=c)
        frames.append(downsample(im, (160, 40)))
    return frames


def settlement_banner():
    im, d = canvas(200, 60)
    rounded(d, (0, 0, 200 * SS - 1, 60 * SS - 1), 16 * SS, (150, 30, 20, 240), outline=GOLD, width=3 * SS)
    fit_text(d, (30 * SS, 8 * SS, 170 * SS, 52 * SS), '结算', GOLD, kai=True, stroke=SS)
    return downsample(im, (200, 60))


def dice_faces(colour):
    """Six faces of 35 x 40 at a 40-pixel step."""
    out = Image.new('RGBA', (240, 40), (0, 0, 0, 0))
    for n in range(1, 7):
        im, d = canvas(35, 40)
        d.rounded_rectangle((SS, 3 * SS, 34 * SS, 37 * SS), radius=5 * SS, fill=colour)
        die_face(d, 17.5 * SS, 20 * SS, 30 * SS, n, 0)
        out.alpha_composite(downsample(im, (35, 40)), (40 * (n - 1), 0))
    return out


SYSTEM_BUTTONS = [('音乐', (40, 120, 60, 255)), ('换肤', (120, 60, 140, 255)), ('排序', (160, 110, 30, 255)),
                  ('托管', (30, 90, 160, 255)), ('截图', (90, 90, 90, 255))]


def write_common(folder):
    for text, colour in SYSTEM_BUTTONS:
        write_bytes(f'{folder}/{text}.pps', colour_pps(frames_of(state_strip(text, 46, 22, colour), 4), coding=4))
    write_bytes(f'{folder}/start.pps', colour_pps(frames_of(state_strip('开始', 96, 36, (200, 60, 30, 255)), 4), 3))
    write_bytes(f'{folder}/askkanpai.pps',
                colour_pps(frames_of(state_strip('看牌', 96, 36, (40, 110, 180, 255)), 4), 6, zlib_plane1=True))
    write_bytes(f'{folder}/joker.pps', colour_pps([joker_frame()], coding=5))
    write_bytes(f'{folder}/台.pps', colour_pps([label('底台', 114, 27, (30, 80, 50, 255), 44)], 3, alpha=False, key=KEY))
    write_bytes(f'{folder}/剩余.pps', colour_pps([label('剩余', 114, 27, (30, 80, 50, 255), 56)], 3, alpha=False, key=KEY))
    write_bytes(f'{folder}/分.pps', indexed_pps(label('分', 26, 27, (140, 40, 30, 255)), 3, alpha=True))
    write_bytes(f'{folder}/两.pps', indexed_pps(label('两', 26, 27, (140, 100, 20, 255)), 6, alpha=True))
    write_bytes(f'{folder}/数字.pps', indexed_pps(digits(), 3, alpha=True))
    write_bytes(f'{folder}/托管中.pps', colour_pps(trustee_indicator(), 6, delays=[250] * 4))
    save_png(f'{folder}/dice1.png', dice_faces((230, 230, 220, 255)))
    save_png(f'{folder}/dice2.png', dice_faces((220, 200, 200, 255)))


def write_style(folder):
    write_bytes(f'{folder}/结算.pps', colour_pps([settlement_banner()], coding=5))
