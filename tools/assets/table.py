"""The table pictures of a style (cloth, clock, joker, claim buttons, bar
pieces) and the pictures of the "Common" folder that the base loader reads
(dice strips, clock digits, icons, sparks, markers, the win picture)."""
import math
import random

from PIL import Image, ImageChops, ImageDraw

from common import (SS, MAGENTA, GREEN_KEY, BLUE_KEY, canvas, downsample, keyed, fit_text, centred_text,
                    rounded, save_bmp, save_png)

GOLD = (236, 190, 60, 255)
DARK = (40, 28, 20, 255)
WHITE = (255, 255, 255, 255)
RED = (200, 30, 30, 255)


def cloth(style):
    """744 x 710 felt: a base colour with fine deterministic grain and a
    darker border, so tiles stand out on it."""
    base, border = style['cloth'], style['border']
    rng = random.Random(style['seed'])
    grain = Image.frombytes('L', (744, 710), rng.randbytes(744 * 710)).point(lambda v: v * 15 // 256)
    im = Image.new('RGB', (744, 710), tuple(c - 7 for c in base))
    im = ImageChops.add(im, Image.merge('RGB', (grain, grain, grain)))
    d = ImageDraw.Draw(im)
    for k in range(10):
        t = k / 10
        c = tuple(int(border[i] * (1 - t) + base[i] * t) for i in range(3))
        d.rectangle((k, k, 743 - k, 709 - k), outline=c)
    d.rounded_rectangle((40, 40, 703, 669), radius=30, outline=tuple(min(255, c + 25) for c in base), width=2)
    return im


def clock_dial(style):
    im, d = canvas(65, 65)
    s = 65 * SS
    d.ellipse((0, 0, s - 1, s - 1), fill=style['dial_rim'])
    d.ellipse((3 * SS, 3 * SS, s - 3 * SS, s - 3 * SS), fill=(250, 248, 236, 255))
    for k in range(8):
        a = math.radians(45 * k)
        r0, r1 = s * 0.38, s * 0.45
        c = s / 2
        d.line((c + r0 * math.cos(a), c + r0 * math.sin(a), c + r1 * math.cos(a), c + r1 * math.sin(a)),
               fill=DARK, width=SS * (2 if k % 2 == 0 else 1))
    return keyed(downsample(im, (65, 65)))


def clock_hands(style):
    """Eight 56 x 56 frames; position p points at angle 180 - 45 p degrees
    (0 the left seat, 2 the top, 4 the right, 6 the player's own seat)."""
    out = Image.new('RGB', (56 * 8, 56), MAGENTA)
    for p in range(8):
        im, d = canvas(56, 56)
        c = 28 * SS
        a = math.radians(180 - 45 * p)
        tip = (c + 26 * SS * math.cos(a), c - 26 * SS * math.sin(a))
        left = (c + 7 * SS * math.cos(a + 2.2), c - 7 * SS * math.sin(a + 2.2))
        right = (c + 7 * SS * math.cos(a - 2.2), c - 7 * SS * math.sin(a - 2.2))
        d.polygon([tip, left, right], fill=style['hand'])
        d.ellipse((c - 4 * SS, c - 4 * SS, c + 4 * SS, c + 4 * SS), fill=DARK)
        out.paste(keyed(downsample(im, (56, 56))), (56 * p, 0))
    return out


def joker_picture():
    im, d = canvas(60, 60)
    rounded(d, (0, 0, 60 * SS - 1, 60 * SS - 1), 10 * SS, GOLD, outline=RED, width=2 * SS)
    fit_text(d, (6 * SS, 6 * SS, 54 * SS, 54 * SS), '財神', RED, kai=True, stroke=SS)
    return keyed(downsample(im, (60, 60)))


def claim_buttons(style):
    """PGCHG.png: 40 x 40 cells 碰 杠 吃 胡 过 and the cancel cell."""
    out = Image.new('RGBA', (240, 40), (0, 0, 0, 0))
    for k, text in enumerate(['碰', '杠', '吃', '胡', '过', '消']):
        im, d = canvas(40, 40)
        fill = style['button'] if k < 5 else (110, 110, 110, 255)
        d.ellipse((SS, SS, 39 * SS, 39 * SS), fill=fill, outline=GOLD, width=2 * SS)
        fit_text(d, (8 * SS, 7 * SS, 32 * SS, 32 * SS), text, WHITE, kai=True, stroke=SS)
        out.alpha_composite(downsample(im, (40, 40)), (40 * k, 0))
    return out


def bar_pieces(style, height):
    """Left end, middle and right end of a button bar."""
    colour, light = style['bar'], style['bar_light']
    pieces = []
    for name, w in (('left', 12), ('main', 44), ('right', 12)):
        im, d = canvas(w, height)
        W, H = w * SS, height * SS
        box = {'left': (0, 0, W + 20 * SS, H - 1), 'main': (-20 * SS, 0, W + 20 * SS, H - 1),
               'right': (-20 * SS, 0, W - 1, H - 1)}[name]
        d.rounded_rectangle(box, radius=10 * SS, fill=colour, outline=light, width=2 * SS)
        pieces.append((name, keyed(downsample(im, (w, height)))))
    return pieces


def write_style(folder, style):
    save_bmp(f'{folder}/TableCloth0.bmp', cloth(style))
    save_bmp(f'{folder}/clock.bmp', clock_dial(style))
    save_bmp(f'{folder}/clock_hand.bmp', clock_hands(style))
    save_bmp(f'{folder}/mj_joker.bmp', joker_picture())
    save_png(f'{folder}/PGCHG.png', claim_buttons(style))
    for bar, height in ((0, 50), (1, 34)):
        for name, im in bar_pieces(style, height):
            save_bmp(f'{folder}/frame{bar}_{name}.bmp', im)


# --- the Common folder ---------------------------------------------------

PIPS = {1: [(0.5, 0.5)], 2: [(0.27, 0.27), (0.73, 0.73)], 3: [(0.25, 0.25), (0.5, 0.5), (0.75, 0.75)],
        4: [(0.27, 0.27), (0.73, 0.27), (0.27, 0.73), (0.73, 0.73)],
        5: [(0.25, 0.25), (0.75, 0.25), (0.5, 0.5), (0.25, 0.75), (0.75, 0.75)],
        6: [(0.28, y) for y in (0.22, 0.5, 0.78)] + [(0.72, y) for y in (0.22, 0.5, 0.78)]}


def die_face(d, cx, cy, size, value, angle):
    """A die of `value`, turned by `angle` degrees, centred at (cx, cy)."""
    a = math.radians(angle)

    def at(fx, fy):
        x, y = (fx - 0.5) * size, (fy - 0.5) * size
        return cx + x * math.cos(a) - y * math.sin(a), cy + x * math.sin(a) + y * math.cos(a)

    corners = [at(0, 0), at(1, 0), at(1, 1), at(0, 1)]
    d.polygon(corners, fill=(250, 250, 245, 255), outline=(90, 90, 90, 255))
    r = size * (0.13 if value > 1 else 0.17)
    for fx, fy in PIPS[value]:
        x, y = at(fx, fy)
        colour = (210, 20, 20, 255) if value in (1, 4) else (20, 20, 20, 255)
        d.ellipse((x - r, y - r, x + r, y + r), fill=colour)


def dice_strip(value, second):
    """Nine frames of 106 x 99: the die tumbles in from its side of the
    box and settles on `value` in the last frame. Key: blue."""
    rng = random.Random(1000 * value + second)
    out = Image.new('RGB', (106 * 9, 99), BLUE_KEY)
    for f in range(9):
        im, d = canvas(106, 99)
        t = f / 8
        x = (20 + 33 * t) if not second else (86 - 33 * t)
        y = 70 - 40 * math.sin(math.pi * min(1.0, t * 1.2)) + 20 * t
        face = value if f == 8 else rng.randint(1, 6)
        angle = 0 if f == 8 else rng.randint(0, 89)
        size = 40 if f == 8 else 34 + 2 * f % 6
        die_face(d, x * SS, (y - 20 * t + 10) * SS if f < 8 else 49 * SS, size * SS, face, angle)
        out.paste(keyed(downsample(im, (106, 99)), BLUE_KEY), (106 * f, 0))
    return out


def clock_digits():
    out = Image.new('RGB', (80, 17), GREEN_KEY)
    for k in range(10):
        im, d = canvas(8, 17)
        fit_text(d, (0, 0, 8 * SS, 17 * SS), str(k), (200, 20, 20, 255), stroke=SS // 2)
        out.paste(keyed(downsample(im, (8, 17)), GREEN_KEY, threshold=100), (8 * k, 0))
    return out


def buff_icons():
    """Six 30 x 30 icons: spare, spare, music, skin, sort, trustee."""
    out = Image.new('RGB', (180, 30), MAGENTA)
    for k, text in enumerate(['?', '!', '乐', '皮', '排', '托']):
        im, d = canvas(30, 30)
        d.ellipse((SS, SS, 29 * SS, 29 * SS), fill=(60, 90, 150, 255), outline=GOLD, width=SS)
        fit_text(d, (6 * SS, 6 * SS, 24 * SS, 24 * SS), text, WHITE, stroke=SS // 2)
        out.paste(keyed(downsample(im, (30, 30))), (30 * k, 0))
    return out


def sparks():
    """Five 20 x 20 soft sparks in gold, red, blue, green and white."""
    out = Image.new('RGBA', (100, 20), (0, 0, 0, 0))
    colours = [(255, 210, 60), (255, 80, 60), (90, 160, 255), (100, 240, 120), (255, 255, 255)]
    for k, c in enumerate(colours):
        for y in range(20):
            for x in range(20):
                r = math.hypot(x - 9.5, y - 9.5) / 9.5
                star = max(0.0, 1 - min(abs(x - 9.5), abs(y - 9.5)) / 2.0) * (1 - r)
                a = max(0.0, 1 - r) ** 2 + star
                out.putpixel((20 * k + x, y), c + (int(255 * min(1.0, a)),))
    return out


def win_picture():
    im, d = canvas(110, 110)
    d.ellipse((0, 0, 110 * SS - 1, 110 * SS - 1), fill=(200, 20, 20, 255), outline=GOLD, width=4 * SS)
    fit_text(d, (15 * SS, 12 * SS, 95 * SS, 95 * SS), '胡', GOLD, kai=True, stroke=2 * SS)
    return keyed(downsample(im, (110, 110)))


def note_board():
    im, d = canvas(200, 120)
    rounded(d, (0, 0, 200 * SS - 1, 120 * SS - 1), 12 * SS, (250, 240, 200, 235), outline=DARK, width=SS)
    fit_text(d, (20 * SS, 10 * SS, 180 * SS, 40 * SS), '说明', DARK)
    return keyed(downsample(im, (200, 120)))


def hand_picture():
    """The sweeping hand of the sort animation (RGBA)."""
    im, d = canvas(48, 48)
    skin = (250, 214, 170, 255)
    d.rounded_rectangle((10 * SS, 16 * SS, 38 * SS, 44 * SS), radius=8 * SS, fill=skin, outline=DARK, width=SS)
    for k in range(4):
        x = (11 + 7 * k) * SS
        d.rounded_rectangle((x, (4 + abs(k - 1.5) * 2) * SS, x + 6 * SS, 26 * SS), radius=3 * SS, fill=skin,
                            outline=DARK, width=SS)
    return downsample(im, (48, 48))


def arrowhead():
    im, d = canvas(16, 16)
    d.polygon([(2 * SS, 4 * SS), (14 * SS, 4 * SS), (8 * SS, 13 * SS)], fill=GOLD, outline=DARK)
    return keyed(downsample(im, (16, 16)))


def autoplay_icon():
    im, d = canvas(40, 40)
    # Pure red: the indicator's colour cycle starts from that colour.
    d.ellipse((SS, SS, 39 * SS, 39 * SS), fill=(255, 0, 0, 255), outline=WHITE, width=2 * SS)
    fit_text(d, (8 * SS, 8 * SS, 32 * SS, 32 * SS), '托', WHITE, kai=True, stroke=SS)
    return keyed(downsample(im, (40, 40)))


def wind_markers():
    """dnxb.png: 東 南 西 北, 59 x 61 each."""
    out = Image.new('RGBA', (236, 61), (0, 0, 0, 0))
    for k, text in enumerate('東南西北'):
        im, d = canvas(59, 61)
        d.ellipse((2 * SS, 3 * SS, 57 * SS, 58 * SS), fill=(30, 30, 30, 220), outline=GOLD, width=2 * SS)
        fit_text(d, (12 * SS, 12 * SS, 47 * SS, 49 * SS), text, GOLD, stroke=SS)
        out.alpha_composite(downsample(im, (59, 61)), (59 * k, 0))
    return out


def state_strip(text, w, h, colour):
    """Four frames side by side: normal, hot, pressed, disabled."""
    out = Image.new('RGBA', (w * 4, h), (0, 0, 0, 0))
    for k in range(4):
        im, d = canvas(w, h)
        c = colour
        if k == 1:
            c = tuple(min(255, v + 40) for v in colour[:3]) + (255,)
        elif k == 2:
            c = tuple(int(v * 0.7) for v in colour[:3]) + (255,)
        elif k == 3:
            c = (150, 150, 150, 255)
        off = SS if k == 2 else 0
        rounded(d, (off, off, w * SS - 1, h * SS - 1), h * SS // 3, c, outline=GOLD if k != 3 else (110, 110, 110, 255),
                width=SS)
        fit_text(d, (6 * SS + off, 3 * SS + off, w * SS - 6 * SS, h * SS - 3 * SS), text,
                 WHITE if k != 3 else (210, 210, 210, 255), stroke=SS // 2)
        out.alpha_composite(downsample(im, (w, h)), (w * k, 0))
    return out


def write_common(folder):
    for value in range(1, 7):
        save_bmp(f'{folder}/dice{value}.bmp', dice_strip(value, False))
        save_bmp(f'{folder}/dice{value + 6}.bmp', dice_strip(value, True))
    save_bmp(f'{folder}/clock_digit.bmp', clock_digits())
    save_bmp(f'{folder}/buff.bmp', buff_icons())
    save_png(f'{folder}/partical.png', sparks())
    save_bmp(f'{folder}/hu.bmp', win_picture())
    save_bmp(f'{folder}/note.bmp', note_board())
    save_png(f'{folder}/hand.png', hand_picture())
    save_bmp(f'{folder}/arrowhead.bmp', arrowhead())
    save_bmp(f'{folder}/Autoplay.bmp', autoplay_icon())
    save_png(f'{folder}/dnxb.png', wind_markers())
    save_bmp(f'{folder}/start.bmp', keyed(state_strip('开始', 96, 36, (200, 60, 30, 255))))
    save_bmp(f'{folder}/AskKanPai.bmp', keyed(state_strip('看牌', 96, 36, (40, 110, 180, 255))))
