"""The tile sheets: 47 frames each in picture-column order (27 suit tiles:
characters 1-9, circles 1-9, bamboo 1-9; winds E S W N; dragons red, green,
white; eight plus four flowers; the back), the backs and the standing tiles.

Every face is drawn upright at four times its size and scaled down, then
turned to the side's orientation and stood on a body strip that gives the
tile its thickness. Pixels outside the tile are the key colour."""
from PIL import Image, ImageDraw

from common import SS, MAGENTA, canvas, downsample, keyed, fit_text, rounded, save_bmp

FACE = (250, 246, 232, 255)
EDGE = (150, 140, 120, 255)
# The tile's back and its shadow; a style may give its own.
BACKS = {'green': ((28, 120, 78, 255), (18, 82, 52, 255)), 'amber': ((196, 118, 40, 255), (128, 72, 22, 255))}
INK = (20, 20, 20, 255)
RED = (200, 24, 24, 255)
GREEN = (20, 130, 50, 255)
BLUE = (24, 60, 170, 255)
PURPLE = (120, 40, 140, 255)

NUMERALS = '一二三四五六七八九'
WINDS = '東南西北'
FLOWERS = '春夏秋冬梅蘭竹菊琴棋書畫'
BACK = 46
COLUMNS = 47

CIRCLE_SPOTS = {
    1: [(0.5, 0.5)],
    2: [(0.5, 0.27), (0.5, 0.73)],
    3: [(0.24, 0.2), (0.5, 0.5), (0.76, 0.8)],
    4: [(0.28, 0.27), (0.72, 0.27), (0.28, 0.73), (0.72, 0.73)],
    5: [(0.26, 0.2), (0.74, 0.2), (0.5, 0.5), (0.26, 0.8), (0.74, 0.8)],
    6: [(0.3, 0.17), (0.7, 0.17), (0.3, 0.5), (0.7, 0.5), (0.3, 0.83), (0.7, 0.83)],
    7: [(0.2, 0.12), (0.5, 0.24), (0.8, 0.36), (0.3, 0.6), (0.7, 0.6), (0.3, 0.86), (0.7, 0.86)],
    8: [(x, y) for y in (0.12, 0.37, 0.63, 0.88) for x in (0.3, 0.7)],
    9: [(x, y) for y in (0.17, 0.5, 0.83) for x in (0.2, 0.5, 0.8)],
}
CIRCLE_RADIUS = {1: 0.42, 2: 0.22, 3: 0.17, 4: 0.2, 5: 0.17, 6: 0.16, 7: 0.13, 8: 0.13, 9: 0.13}
CIRCLE_COLOUR = {1: RED, 2: BLUE, 3: GREEN, 4: BLUE, 5: RED, 6: GREEN, 7: RED, 8: BLUE, 9: GREEN}

# Bamboo sticks: (centre x, centre y, red?) in the face, heights by count.
STICK_SPOTS = {
    2: [(0.5, 0.27, 0), (0.5, 0.73, 0)],
    3: [(0.5, 0.27, 0), (0.3, 0.73, 0), (0.7, 0.73, 0)],
    4: [(0.3, 0.27, 0), (0.7, 0.27, 0), (0.3, 0.73, 0), (0.7, 0.73, 0)],
    5: [(0.22, 0.27, 0), (0.78, 0.27, 0), (0.5, 0.5, 1), (0.22, 0.73, 0), (0.78, 0.73, 0)],
    6: [(x, y, 0) for y in (0.27, 0.73) for x in (0.2, 0.5, 0.8)],
    7: [(0.5, 0.17, 1)] + [(x, y, 0) for y in (0.5, 0.83) for x in (0.2, 0.5, 0.8)],
    8: [(x, y, 0) for y in (0.27, 0.73) for x in (0.14, 0.38, 0.62, 0.86)],
    9: [(x, y, 1 if x == 0.5 else 0) for y in (0.17, 0.5, 0.83) for x in (0.2, 0.5, 0.8)],
}
STICK_HEIGHT = {2: 0.42, 3: 0.42, 4: 0.42, 5: 0.4, 6: 0.42, 7: 0.28, 8: 0.42, 9: 0.28}


def draw_circles(d, box, n):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    r = CIRCLE_RADIUS[n] * min(w, h * 0.75)
    colour = CIRCLE_COLOUR[n]
    for k, (fx, fy) in enumerate(CIRCLE_SPOTS[n]):
        c = colour
        if n == 7 and k < 3:
            c = GREEN
        if n == 9:
            c = (BLUE, RED, GREEN)[k // 3]
        cx, cy = x0 + fx * w, y0 + fy * h
        d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=c)
        if r >= 3 * SS:
            # Rings only where they survive the scaling; small tiles keep
            # solid dots, which count better.
            d.ellipse((cx - r * 0.62, cy - r * 0.62, cx + r * 0.62, cy + r * 0.62), fill=FACE)
            d.ellipse((cx - r * 0.32, cy - r * 0.32, cx + r * 0.32, cy + r * 0.32), fill=c)


def draw_stick(d, cx, cy, sw, sh, colour):
    d.rounded_rectangle((cx - sw / 2, cy - sh / 2, cx + sw / 2, cy + sh / 2), radius=sw / 2, fill=colour)
    node = max(1.0, sh * 0.07)
    d.rectangle((cx - sw / 2, cy - node / 2, cx + sw / 2, cy + node / 2), fill=FACE)


def draw_bamboo(d, box, n):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    if n == 1:
        # One tall stick crowned with a red bud: the one of bamboo.
        draw_stick(d, x0 + w / 2, y0 + h * 0.58, w * 0.3, h * 0.78, GREEN)
        d.ellipse((x0 + w * 0.3, y0, x0 + w * 0.7, y0 + w * 0.4), fill=RED)
        return
    sw = w * (0.16 if n != 8 else 0.14)
    sh = h * STICK_HEIGHT[n]
    for fx, fy, red in STICK_SPOTS[n]:
        draw_stick(d, x0 + fx * w, y0 + fy * h, sw, sh, RED if red else GREEN)


def draw_face(d, box, column):
    """The face of a picture column inside box (upright)."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    if column < 9:
        split = y0 + h * 0.47
        fit_text(d, (x0, y0, x1, split), NUMERALS[column], INK, stroke=max(1, int(w * 0.03)))
        fit_text(d, (x0, split, x1, y1), '萬', RED, stroke=max(1, int(w * 0.02)))
    elif column < 18:
        draw_circles(d, box, column - 8)
    elif column < 27:
        draw_bamboo(d, box, column - 17)
    elif column < 31:
        fit_text(d, box, WINDS[column - 27], INK, stroke=max(1, int(w * 0.04)))
    elif column == 31:
        fit_text(d, box, '中', RED, stroke=max(1, int(w * 0.04)))
    elif column == 32:
        fit_text(d, box, '發', GREEN, stroke=max(1, int(w * 0.03)))
    elif column == 33:
        t = max(2, w * 0.1)
        d.rectangle((x0 + w * 0.08, y0 + h * 0.1, x1 - w * 0.08, y1 - h * 0.1), outline=BLUE, width=int(t))
    elif column < 46:
        k = column - 34
        colour = (GREEN, BLUE, PURPLE)[k // 4]
        fit_text(d, (x0, y0 + h * 0.08, x1, y1 - h * 0.05), FLOWERS[k], colour, kai=True,
                 stroke=max(1, int(w * 0.03)))
        r = w * 0.13
        d.ellipse((x1 - 2.2 * r, y0, x1, y0 + 2.2 * r), fill=colour)


def face_picture(column, w, h, back):
    """An upright tile face of w x h pixels (RGBA, supersampled)."""
    body, body_dark = BACKS[back]
    im, d = canvas(w, h)
    r = max(2, min(w, h) * SS // 7)
    if column == BACK:
        rounded(d, (0, 0, w * SS - 1, h * SS - 1), r, body, outline=body_dark, width=SS)
        inset = max(2, w * SS // 6)
        d.rounded_rectangle((inset, inset, w * SS - 1 - inset, h * SS - 1 - inset), radius=r,
                            outline=body_dark, width=max(SS, w * SS // 24))
        return im
    rounded(d, (0, 0, w * SS - 1, h * SS - 1), r, FACE, outline=EDGE, width=SS)
    pad_x, pad_y = max(SS, w * SS * 0.09), max(SS, h * SS * 0.07)
    draw_face(d, (pad_x, pad_y, w * SS - pad_x, h * SS - pad_y), column)
    return im


def tile(column, face_w, face_h, frame_w, frame_h, turn=0, back='green'):
    """One tile frame: the upright face of face_w x face_h turned by `turn`
    degrees (counter-clockwise), at the top of the frame, on a body strip
    that fills the frame's bottom."""
    big = face_picture(column, face_w, face_h, back)
    body, body_dark = BACKS[back]
    if turn:
        big = big.rotate(turn, expand=True)
    im, d = canvas(frame_w, frame_h)
    r = max(2, min(frame_w, frame_h) * SS // 7)
    body_colour = FACE if column == BACK else body
    rounded(d, (0, frame_h * SS * 0.25, frame_w * SS - 1, frame_h * SS - 1), r, body_dark)
    rounded(d, (0, 0, frame_w * SS - 1, frame_h * SS - 1 - SS), r, body_colour)
    im.alpha_composite(big, (0, 0))
    return keyed(downsample(im, (frame_w, frame_h)))


def sheet(face_w, face_h, frame_w, frame_h, pitch, turn=0, width=None, back='green'):
    out = Image.new('RGB', (width or pitch * COLUMNS, frame_h), MAGENTA)
    for c in range(COLUMNS):
        out.paste(tile(c, face_w, face_h, frame_w, frame_h, turn, back), (c * pitch + (pitch - frame_w), 0))
    return out


def standing_side(w, h, towards_right, back):
    """A standing tile of a side player, seen edge-on: its back on the
    outer side and the ivory edge of its face on the inner side."""
    body, body_dark = BACKS[back]
    im, d = canvas(w, h)
    r = max(2, w * SS // 6)
    rounded(d, (0, 0, w * SS - 1, h * SS - 1), r, body_dark)
    face_w = w * SS * 0.3
    if towards_right:
        rounded(d, (0, 0, w * SS - 1 - face_w * 0.4, h * SS - 1 - SS), r, body)
        d.rectangle((w * SS - face_w, SS * 2, w * SS - SS * 2, h * SS - SS * 3), fill=FACE)
    else:
        rounded(d, (face_w * 0.4, 0, w * SS - 1, h * SS - 1 - SS), r, body)
        d.rectangle((SS * 2, SS * 2, face_w, h * SS - SS * 3), fill=FACE)
    return keyed(downsample(im, (w, h)))


def write(folder, back='green'):
    """Writes every tile picture of one style into `folder`; `back` names
    the colour of the tiles' backs."""
    def sheet_(*a, **k):
        return sheet(*a, back=back, **k)

    def tile_(*a, **k):
        return tile(*a, back=back, **k)

    save_bmp(f'{folder}/mj_large1024.bmp', sheet_(54, 77, 54, 88, 54))
    save_bmp(f'{folder}/mj_large800.bmp', sheet_(42, 60, 42, 71, 42))
    # Laid faces by display state: 1 upright for the bottom seat, 3 for the
    # top seat (turned over), 2 for the left seat (turned towards the
    # middle), 0 for the right seat.
    save_bmp(f'{folder}/mj_middle3.bmp', sheet_(26, 30, 26, 36, 26))
    save_bmp(f'{folder}/mj_middle1.bmp', sheet_(26, 30, 26, 36, 26, turn=180))
    save_bmp(f'{folder}/mj_middle0.bmp', sheet_(26, 33, 33, 32, 33, turn=270))
    save_bmp(f'{folder}/mj_middle2.bmp', sheet_(26, 33, 33, 32, 33, turn=90))
    # Wall faces: 16 x 27 at a 17-pixel step; 23 x 22 read at a 22-pixel
    # step, so each frame is 21 pixels of tile between key columns.
    save_bmp(f'{folder}/mj_small1.bmp', sheet_(16, 22, 16, 27, 17, width=17 * COLUMNS))
    save_bmp(f'{folder}/mj_small0.bmp', sheet_(16, 21, 21, 22, 22, turn=270, width=22 * COLUMNS + 1))
    save_bmp(f'{folder}/mj_smallback1.bmp', tile_(BACK, 16, 22, 16, 27))
    small0 = Image.new('RGB', (23, 22), MAGENTA)
    small0.paste(tile_(BACK, 16, 21, 21, 22, turn=270), (1, 0))
    save_bmp(f'{folder}/mj_smallback0.bmp', small0)
    save_bmp(f'{folder}/mj_back1.bmp', tile_(BACK, 26, 30, 26, 36))
    save_bmp(f'{folder}/mj_back0.bmp', tile_(BACK, 26, 33, 33, 32, turn=270))
    save_bmp(f'{folder}/mj_side0.bmp', standing_side(19, 49, True, back))
    save_bmp(f'{folder}/mj_side2.bmp', standing_side(19, 49, False, back))
    save_bmp(f'{folder}/mj_side1.bmp', tile_(BACK, 26, 30, 26, 37))
