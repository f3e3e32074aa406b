"""Shared helpers of the asset generator: fonts, colours, deterministic
writers for BMP, PNG and WAV, and supersampled drawing."""
import io
import os
import struct
import wave

from PIL import Image, ImageDraw, ImageFont

MAGENTA = (255, 0, 255)
GREEN_KEY = (0, 255, 0)
# COLORREF 0xFF0000 (0x00BBGGRR) is pure blue.
BLUE_KEY = (0, 0, 255)

SS = 4  # supersampling factor

MING = '/usr/share/fonts/truetype/arphic/uming.ttc'
KAI = '/usr/share/fonts/truetype/arphic/ukai.ttc'

_fonts = {}


def font(size, kai=False):
    key = (size, kai)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(KAI if kai else MING, size)
    return _fonts[key]


def centred_text(draw, box, text, size, fill, kai=False, stroke=0):
    """Draws `text` centred in box (x0, y0, x1, y1) by its ink extent."""
    f = font(size, kai)
    x0, y0, x1, y1 = f.getbbox(text, stroke_width=stroke)
    cx = (box[0] + box[2]) / 2 - (x0 + x1) / 2
    cy = (box[1] + box[3]) / 2 - (y0 + y1) / 2
    draw.text((cx, cy), text, font=f, fill=fill, stroke_width=stroke, stroke_fill=fill)


def fit_text(draw, box, text, fill, kai=False, stroke=0, limit=1.0):
    """The largest size at which `text` fits the box, drawn centred."""
    w, h = box[2] - box[0], box[3] - box[1]
    size = max(4, int(h * 1.3))
    while size > 4:
        x0, y0, x1, y1 = font(size, kai).getbbox(text, stroke_width=stroke)
        if x1 - x0 <= w * limit and y1 - y0 <= h * limit:
            break
        size -= 1
    centred_text(draw, box, text, size, fill, kai, stroke)


def downsample(big, size):
    """RGBA supersampled picture -> RGBA at `size`, alpha resampled
    premultiplied so edges take no colour from transparent pixels."""
    return big.convert('RGBa').resize(size, Image.LANCZOS).convert('RGBA')


def keyed(rgba, key=MAGENTA, threshold=128):
    """RGBA -> RGB with every pixel under the threshold set to the key and
    the others made opaque."""
    out = Image.new('RGB', rgba.size, key)
    mask = rgba.getchannel('A').point(lambda a: 255 if a >= threshold else 0)
    out.paste(rgba.convert('RGB'), (0, 0), mask)
    return out


def ensure_dir(path):
    os.makedirs(path, exist_ok=True)


def write_bytes(path, data):
    ensure_dir(os.path.dirname(path))
    with open(path, 'wb') as f:
        f.write(data)


def save_bmp(path, im):
    buf = io.BytesIO()
    im.convert('RGB').save(buf, 'BMP')
    write_bytes(path, buf.getvalue())


def save_png(path, im):
    buf = io.BytesIO()
    im.save(buf, 'PNG', optimize=False, compress_level=9)
    write_bytes(path, buf.getvalue())


def wav_bytes(samples, rate):
    """16-bit mono PCM from floats in -1..1."""
    frames = b''.join(struct.pack('<h', max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    out = io.BytesIO()
    with wave.open(out, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)
    return out.getvalue()


def rounded(draw, box, radius, fill, outline=None, width=1):
    draw.rounded_rectangle(box, radius=radius, fill=fill, outline=outline, width=width)


def canvas(w, h, colour=(0, 0, 0, 0)):
    im = Image.new('RGBA', (w * SS, h * SS), colour)
    return im, ImageDraw.Draw(im)
