"""Skin folders (skin.ini, skin.ico and every bitmap the skin module hands
out), the chat faces with face.ini, the portraits and the program's own
icons and default portrait."""
import io

from PIL import Image

from common import SS, MAGENTA, canvas, downsample, keyed, fit_text, rounded, save_bmp, write_bytes

WHITE = (255, 255, 255, 255)
INK = (30, 30, 30, 255)

SKINS = [
    {'folder': 'skin1', 'name': '翡翠绿', 'frame': (46, 96, 70), 'text': (255, 255, 255), 'light': (120, 180, 140),
     'dark': (20, 52, 36), 'fg': (46, 70, 26), 'bg': (115, 148, 66)},
    {'folder': 'skin2', 'name': '深海蓝', 'frame': (36, 64, 120), 'text': (255, 240, 200), 'light': (120, 150, 210),
     'dark': (14, 28, 60), 'fg': (30, 50, 110), 'bg': (110, 140, 200)},
]


def gradient(w, h, top, bottom, vertical=True):
    im = Image.new('RGB', (w, h))
    n = h if vertical else w
    for k in range(n):
        t = k / max(1, n - 1)
        c = tuple(int(top[i] * (1 - t) + bottom[i] * t) for i in range(3))
        if vertical:
            im.paste(c, (0, k, w, k + 1))
        else:
            im.paste(c, (k, 0, k + 1, h))
    return im


def ico_bytes(im, sizes):
    buf = io.BytesIO()
    im.save(buf, 'ICO', sizes=sizes)
    return buf.getvalue()


def badge(text, size, colour, key=None):
    im, d = canvas(size, size)
    d.ellipse((0, 0, size * SS - 1, size * SS - 1), fill=colour, outline=WHITE, width=SS)
    fit_text(d, (size * SS * 0.2, size * SS * 0.2, size * SS * 0.8, size * SS * 0.8), text, WHITE, stroke=SS // 2)
    small = downsample(im, (size, size))
    return keyed(small, key) if key is not None else small


def ini_text(skin):
    rgb = lambda c: f'{c[0]} {c[1]} {c[2]}'
    lines = [
        '[SKIN]', f'Name={skin["name"]}', '',
        '[SkinFrame]', f'Color={rgb(skin["frame"])}', f'TextColor={rgb(skin["text"])}', '',
        '[BitmapResource]', 'SplitterVerBK=SplitterVerBK.bmp', 'SplitterHorBK=SplitterHorBK.bmp',
        'OperateBK=OperateBK.bmp', 'MJ_ZHUANG=zhuang.bmp', 'CommDlgBK=CommDlgBK.bmp', 'DialogBK=DialogBK.bmp',
        'DlgBarBK=DlgBarBK.bmp', 'DlgBarBKLeftWidth=12', '',
        '[JPGResource]', 'DlgBarBK=DlgBarBK.bmp', '',
        '[DLGBAR]', 'AdvertLeft=3', 'AdvertTop=3', 'BTNWidth=60', 'BTNHeight=22', '',
        '[SPLITTER]', 'VerWidth=5', 'HorHeight=5', '',
        '[FRAMECOLOR]', f'LeftIn={rgb(skin["dark"])}', f'LeftOut={rgb(skin["frame"])}',
        f'RightIn={rgb(skin["light"])}', 'RightOut=255 255 255', '',
        '[CommColors]', f'WaitBarfg={rgb(skin["fg"])}', f'WaitBarbg={rgb(skin["bg"])}', '',
    ]
    return '\r\n'.join(lines).encode('gbk')


def write_skin(folder, skin):
    light, frame, dark = skin['light'], skin['frame'], skin['dark']
    write_bytes(f'{folder}/skin.ini', ini_text(skin))
    save_bmp(f'{folder}/SplitterVerBK.bmp', gradient(5, 32, light, dark, vertical=False))
    save_bmp(f'{folder}/SplitterHorBK.bmp', gradient(32, 5, light, dark))
    save_bmp(f'{folder}/OperateBK.bmp', gradient(64, 40, light, frame))
    save_bmp(f'{folder}/DlgBarBK.bmp', gradient(200, 30, light, frame))
    save_bmp(f'{folder}/DialogBK.bmp', gradient(64, 64, (250, 250, 246), light))
    save_bmp(f'{folder}/CommDlgBK.bmp', gradient(320, 120, light, frame))
    save_bmp(f'{folder}/zhuang.bmp', badge('庄', 20, (200, 30, 30, 255), MAGENTA))
    write_bytes(f'{folder}/skin.ico', ico_bytes(badge('皮', 32, frame + (255,)), [(16, 16), (32, 32)]))


FACE_TIPS = ['微笑', '大笑', '害羞', '眨眼', '得意', '流泪', '生气', '惊讶', '思考', '酷', '困', '再见',
             '胜利', '加油', '握手', '玫瑰']


def face_picture(k):
    """20 x 20 faces on white (white is the picker's transparent colour)."""
    im, d = canvas(20, 20, (255, 255, 255, 255))
    d.ellipse((SS, SS, 19 * SS, 19 * SS), fill=(255, 210, 60, 255), outline=(160, 100, 20, 255), width=SS)
    eye = 2 * SS
    for x in (7, 13):
        if k % 4 == 3 and x == 13:
            d.line((x * SS - eye, 8 * SS, x * SS + eye, 8 * SS), fill=INK, width=SS)
        else:
            d.ellipse((x * SS - eye / 2, 7 * SS, x * SS + eye / 2, 9 * SS + (k % 3) * SS // 2), fill=INK)
    mouth = (6 * SS, 10 * SS, 14 * SS, 16 * SS)
    if k % 5 in (0, 1, 4):
        d.arc(mouth, 20, 160, fill=(150, 20, 20, 255), width=SS + (k % 2) * SS)
    elif k % 5 == 2:
        d.ellipse((8 * SS, 12 * SS, 12 * SS, 15 * SS), fill=(150, 20, 20, 255))
    else:
        d.arc((6 * SS, 13 * SS, 14 * SS, 18 * SS), 200, 340, fill=(150, 20, 20, 255), width=SS)
    if k >= 8:
        d.rectangle((15 * SS, SS, 19 * SS, 5 * SS), fill=[(220, 40, 40, 255), (40, 120, 220, 255)][k % 2])
    return downsample(im, (20, 20)).convert('RGB')


def write_faces(folder):
    lines = ['[Remark]']
    for k, tip in enumerate(FACE_TIPS, start=1):
        save_bmp(f'{folder}/{k}.bmp', face_picture(k))
        lines.append(f'{k}={tip}')
    write_bytes(f'{folder}/face.ini', ('\r\n'.join(lines) + '\r\n').encode('gbk'))


PORTRAIT_COLOURS = [(200, 60, 50), (50, 120, 200), (60, 160, 90), (200, 150, 40), (140, 70, 170), (60, 160, 170),
                    (210, 100, 150), (110, 110, 110), (170, 90, 40), (40, 70, 140), (120, 170, 40), (220, 120, 40)]
MASK = (0, 128, 128)  # the avatar lists' mask colour


def portrait(k, key=MASK):
    im, d = canvas(32, 32)
    c = PORTRAIT_COLOURS[k % len(PORTRAIT_COLOURS)] + (255,)
    d.ellipse((10 * SS, 3 * SS, 22 * SS, 15 * SS), fill=(250, 214, 170, 255), outline=INK, width=SS // 2)
    d.pieslice((3 * SS, 15 * SS, 29 * SS, 44 * SS), 180, 360, fill=c, outline=INK)
    hair = [(60, 40, 20, 255), (20, 20, 20, 255), (160, 110, 50, 255)][k % 3]
    d.chord((10 * SS, 2 * SS, 22 * SS, 12 * SS), 180, 360, fill=hair)
    return keyed(downsample(im, (32, 32)), key)


def write_portraits(folder, count=12):
    for k in range(count):
        save_bmp(f'{folder}/{k}_0.bmp', portrait(k))


def write_program_icons(folder):
    """Icon 151 (an avatar that did not load), icon 152 (the chat's face
    button) and bitmap 162 (the default portrait of the pop-ups)."""
    write_bytes(f'{folder}/151.ico', ico_bytes(badge('?', 32, (110, 110, 110, 255)), [(16, 16), (32, 32)]))
    face = face_picture(1).convert('RGBA')
    write_bytes(f'{folder}/152.ico', ico_bytes(face.resize((16, 16), Image.LANCZOS), [(16, 16)]))
    save_bmp(f'{folder}/162.bmp', portrait(7, key=(255, 255, 255)))
