#!/usr/bin/python3
"""Makes test pictures with Pillow and ImageMagick and, for each, what those
tools report about it, in the form the engine's decoder must deliver.

Usage: make_pictures.py OUTDIR
Writes OUTDIR/<case>.<ext> and OUTDIR/<case>.expect, and OUTDIR/manifest.txt
with one line per case:
    case ext indexed alpha keyflag key palettecount width height frames
(indexed 2: palette indices that are not compared; key -1: none, -2: not
compared; palettecount -1: not compared)
An .expect file holds, per frame, width*height RGBA quadruples (what the
picture shows, transparency applied as the decoder's rules say), then for
indexed pictures the index bytes of every frame, then (GIF) the frames'
delays in ms as u32.
"""
import os
import struct
import subprocess
import sys

from PIL import Image, ImageSequence

CONVERT = '/usr/bin/convert'
out_dir = sys.argv[1]
manifest = []

W, H = 13, 9  # odd sizes catch row padding and nibble order


def path(case, ext):
    return os.path.join(out_dir, case + '.' + ext)


def gradient_rgb(magenta=False):
    im = Image.new('RGB', (W, H))
    im.putdata([((x * 19) % 256, (y * 27) % 256, (x * y * 7 + 40) % 256) for y in range(H) for x in range(W)])
    if magenta:
        for x in range(0, W, 3):
            im.putpixel((x, 2), (255, 0, 255))
    return im


def palette_image(colours, magenta_at=None):
    im = Image.new('P', (W, H))
    pal = []
    for i in range(256):
        pal += [(i * 37) % 256, (i * 91 + 11) % 256, (255 - i * 13) % 256]
    if magenta_at is not None:
        pal[magenta_at * 3:magenta_at * 3 + 3] = [255, 0, 255]
    im.putpalette(pal)
    im.putdata([(x + 3 * y) % colours for y in range(H) for x in range(W)])
    return im


def record(case, ext, *, indexed, alpha, keyflag, key, palcount, frames_rgba, frames_index=None, delays=None):
    with open(path(case, 'expect'), 'wb') as f:
        for rgba in frames_rgba:
            f.write(rgba)
        if indexed == 1:
            for idx in frames_index:
                f.write(bytes(idx))
        if delays:
            f.write(struct.pack('<%dI' % len(delays), *delays))
    im_w, im_h = W, H
    manifest.append('%s %s %d %d %d %d %d %d %d %d' % (case, ext, indexed, alpha, keyflag, key, palcount,
                                                     im_w, im_h, len(frames_rgba)))


def expect_indexed(case, ext, *, key_rule, png_trns=None):
    """Reads the file back with Pillow: palette indices and the palette.
    key_rule: 'magenta' (first exact magenta entry), 'png', 'gif'."""
    im = Image.open(path(case, ext))
    im.load()
    mode = im.mode
    if mode == 'P':
        idx = list(im.getdata())
        pal = im.getpalette()
        count = len(pal) // 3
        if ext == 'bmp' or ext == 'tga':
            count = len(im.palette.palette) // 3
    elif mode in ('L', '1', 'LA', 'I;16', 'I'):
        if mode == 'LA':
            idx = list(im.getchannel('L').getdata())
        elif mode in ('I;16', 'I'):
            idx = [v >> 8 for v in im.getdata()]
        elif mode == '1':
            idx = [1 if v else 0 for v in im.getdata()]
        else:
            idx = list(im.getdata())
        count = 2 if mode == '1' else 256
        pal = []
        for i in range(count):
            g = i * 255 // (count - 1)
            pal += [g, g, g]
    else:
        raise SystemExit('unexpected mode %s for %s' % (mode, case))
    alpha = list(im.getchannel('A').getdata()) if mode == 'LA' else None
    key = -1
    if key_rule == 'magenta':
        for i in range(count):
            if pal[3 * i:3 * i + 3] == [255, 0, 255]:
                key = i
                break
    elif key_rule == 'png':
        t = im.info.get('transparency')
        if mode == 'P':
            key = 0 if png_trns == 1 else -1
        elif isinstance(t, int):
            key = t >> 8 if mode in ('I;16', 'I') else t
    counted = alpha is None and key >= 0 and key in idx
    rgba = bytearray()
    for i, v in enumerate(idx):
        r, g, b = pal[3 * v:3 * v + 3] if 3 * v + 3 <= len(pal) else (0, 0, 0)
        a = alpha[i] if alpha is not None else (0 if v == key else 255)
        rgba += bytes([r, g, b, a])
    record(case, ext, indexed=1, alpha=int(alpha is not None), keyflag=int(alpha is not None or counted),
           key=key, palcount=count, frames_rgba=[bytes(rgba)], frames_index=[idx])


def expect_colour(case, ext, *, key_colour=(255, 0, 255), reference=None, palette_alpha=False):
    """32-bit pictures: the RGBA Pillow (or ImageMagick) reads; without an
    alpha channel the key colour's pixels are transparent."""
    if reference is None:
        im = Image.open(path(case, ext))
        im.load()
        has_alpha = im.mode in ('RGBA', 'LA') or (im.mode == 'P' and 'transparency' in im.info)
        rgba = im.convert('RGBA')
    else:
        rgba, has_alpha = reference
    data = bytearray()
    counted = False
    for r, g, b, a in rgba.getdata():
        if not has_alpha:
            a = 255
            if key_colour is not None and (r, g, b) == tuple(key_colour):
                a = 0
                counted = True
        data += bytes([r, g, b, a])
    key = -1 if key_colour is None else (key_colour[0] | key_colour[1] << 8 | key_colour[2] << 16)
    if palette_alpha:
        # Indices with an alpha plane, checked by what they show; the key
        # index is whatever entry the tool put magenta in.
        record(case, ext, indexed=2, alpha=1, keyflag=1, key=-2, palcount=-1, frames_rgba=[bytes(data)])
        return
    record(case, ext, indexed=0, alpha=int(has_alpha), keyflag=int(has_alpha or counted), key=key, palcount=0,
           frames_rgba=[bytes(data)])


def magick(src_case, src_ext, case, ext, *args):
    subprocess.run([CONVERT, path(src_case, src_ext), *args, path(case, ext)], check=True)


# ---- sources -------------------------------------------------------------
gradient_rgb(True).save(path('src_rgb', 'png'))
palette_image(200, magenta_at=7).save(path('src_pal', 'png'))
palette_image(16, magenta_at=5).save(path('src_pal16', 'png'))

# ---- PNG -------------------------------------------------------------------
palette_image(16).save(path('png_pal4', 'png'), bits=4)
expect_indexed('png_pal4', 'png', key_rule='png')
im = palette_image(40)
im.info['transparency'] = 0
im.save(path('png_trns1', 'png'), transparency=0)
expect_indexed('png_trns1', 'png', key_rule='png', png_trns=1)
im = palette_image(40)
im.save(path('png_trnsN', 'png'), transparency=bytes([255, 0, 128, 0]))
expect_indexed('png_trnsN', 'png', key_rule='png', png_trns=4)
gradient_rgb().convert('L').save(path('png_grey', 'png'))
expect_indexed('png_grey', 'png', key_rule='png')
gradient_rgb().convert('1').save(path('png_grey1', 'png'))
expect_indexed('png_grey1', 'png', key_rule='png')
grey = gradient_rgb().convert('L')
la = Image.merge('LA', (grey, grey.point(lambda v: 255 - v)))
la.save(path('png_greyalpha', 'png'))
expect_indexed('png_greyalpha', 'png', key_rule='png')
magick('src_rgb', 'png', 'png_grey16', 'png', '-colorspace', 'Gray', '-depth', '16')
expect_indexed('png_grey16', 'png', key_rule='png')
# Without tRNS the transparent colour is black: a picture without black
# drops its key, one with black pixels keys them.
gradient_rgb().save(path('png_rgb', 'png'))
expect_colour('png_rgb', 'png', key_colour=(0, 0, 0))
im = gradient_rgb()
for x in range(1, W, 4):
    im.putpixel((x, 5), (0, 0, 0))
im.save(path('png_rgbblack', 'png'))
expect_colour('png_rgbblack', 'png', key_colour=(0, 0, 0))
rgb = gradient_rgb()
rgb.save(path('png_rgbtrns', 'png'), transparency=rgb.getpixel((4, 3)))
expect_colour('png_rgbtrns', 'png', key_colour=rgb.getpixel((4, 3)))
rgba = gradient_rgb().convert('RGBA')
rgba.putalpha(grey)
rgba.save(path('png_rgba', 'png'))
expect_colour('png_rgba', 'png', key_colour=(0, 0, 0))
magick('src_rgb', 'png', 'png_rgb16', 'png', '-depth', '16', '-define', 'png:color-type=2')
expect_colour('png_rgb16', 'png', key_colour=(0, 0, 0))
magick('src_rgb', 'png', 'png_interlaced', 'png', '-interlace', 'PNG', '-define', 'png:color-type=2')
expect_colour('png_interlaced', 'png', key_colour=(0, 0, 0))

# ---- BMP ------------------------------------------------------------------
gradient_rgb().convert('1').save(path('bmp_1', 'bmp'))
expect_indexed('bmp_1', 'bmp', key_rule='magenta')
palette_image(16, magenta_at=5).save(path('bmp_8', 'bmp'))
expect_indexed('bmp_8', 'bmp', key_rule='magenta')
subprocess.run([CONVERT, path('png_pal4', 'png'), '-compress', 'None', 'BMP3:' + path('bmp_4', 'bmp')], check=True)
expect_indexed('bmp_4', 'bmp', key_rule='magenta')
subprocess.run([CONVERT, path('src_pal', 'png'), '-compress', 'RLE', 'BMP3:' + path('bmp_rle8', 'bmp')], check=True)
expect_indexed('bmp_rle8', 'bmp', key_rule='magenta')
subprocess.run([CONVERT, path('src_pal16', 'png'), 'BMP2:' + path('bmp_os2', 'bmp')], check=True)
expect_indexed('bmp_os2', 'bmp', key_rule='magenta')
subprocess.run([CONVERT, path('src_rgb', 'png'), '-define', 'bmp:subtype=RGB555', 'BMP:' + path('bmp_16', 'bmp')],
               check=True)
expect_colour('bmp_16', 'bmp')
subprocess.run([CONVERT, path('src_rgb', 'png'), '-define', 'bmp:subtype=RGB565', 'BMP:' + path('bmp_565', 'bmp')],
               check=True)
expect_colour('bmp_565', 'bmp')
gradient_rgb(True).save(path('bmp_24', 'bmp'))
expect_colour('bmp_24', 'bmp')
# Pillow writes the alpha into the fourth bytes but reads them back as
# padding; ImageMagick reads them as alpha, as the decoder does.
rgba.save(path('bmp_32', 'bmp'))
ref = subprocess.run([CONVERT, 'BMP:' + path('bmp_32', 'bmp'), '-depth', '8', 'rgba:-'], check=True,
                     capture_output=True).stdout
expect_colour('bmp_32', 'bmp', reference=(Image.frombytes('RGBA', (W, H), ref), True))
# A top-down copy of the 24-bit file: rows reversed, height negated.
with open(path('bmp_24', 'bmp'), 'rb') as f:
    data = bytearray(f.read())
off = struct.unpack_from('<I', data, 10)[0]
stride = (W * 3 + 3) & ~3
rows = [data[off + i * stride: off + (i + 1) * stride] for i in range(H)]
data[off:off + stride * H] = b''.join(reversed(rows))
struct.pack_into('<i', data, 22, -H)
with open(path('bmp_topdown', 'bmp'), 'wb') as f:
    f.write(data)
expect_colour('bmp_topdown', 'bmp', reference=(Image.open(path('bmp_24', 'bmp')).convert('RGBA'), False))
# An RLE4 file: neither tool writes one, so code the 16-colour picture in
# encoded and absolute runs by hand. (Pillow 9.4 drops the last pixel of an
# odd absolute run, so the reference is the picture that was coded.)
src = palette_image(16, magenta_at=5)
pal = src.getpalette()[:48]
body = bytearray()
for y in range(H - 1, -1, -1):
    row = [src.getpixel((x, y)) for x in range(W)]
    body += bytes([4, (row[0] << 4) | row[0]])  # encoded: 4 pixels of alternating nibbles
    rest = row[4:]
    body += bytes([0, len(rest)])
    packed = bytes(((rest[i] << 4) | (rest[i + 1] if i + 1 < len(rest) else 0)) for i in range(0, len(rest), 2))
    body += packed + (b'\0' if len(packed) % 2 else b'')
    body += bytes([0, 0])
body += bytes([0, 1])
palbytes = b''.join(bytes([pal[3 * i + 2], pal[3 * i + 1], pal[3 * i], 0]) for i in range(16))
info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 4, 2, len(body), 2835, 2835, 16, 0)
offset = 14 + 40 + len(palbytes)
with open(path('bmp_rle4', 'bmp'), 'wb') as f:
    f.write(b'BM' + struct.pack('<IHHI', offset + len(body), 0, 0, offset) + info + palbytes + body)
idx = []
for y in range(H):
    row = [src.getpixel((x, y)) for x in range(W)]
    idx += [row[0]] * 4 + row[4:]
record('bmp_rle4', 'bmp', indexed=1, alpha=0, keyflag=int(5 in idx), key=5, palcount=16,
       frames_rgba=[b''.join(bytes(pal[3 * v:3 * v + 3] + [0 if v == 5 else 255]) for v in idx)], frames_index=[idx])

# ---- JPEG -----------------------------------------------------------------
gradient_rgb().save(path('jpg_rgb', 'jpg'), quality=90)
expect_colour('jpg_rgb', 'jpg')
gradient_rgb().convert('L').save(path('jpg_grey', 'jpg'), quality=90)
expect_indexed('jpg_grey', 'jpg', key_rule='magenta')

# ---- TGA ------------------------------------------------------------------
palette_image(30, magenta_at=3).save(path('tga_pal', 'tga'))
expect_indexed('tga_pal', 'tga', key_rule='magenta')
palette_image(30, magenta_at=3).save(path('tga_palrle', 'tga'), rle=True)
expect_indexed('tga_palrle', 'tga', key_rule='magenta')
gradient_rgb().convert('L').save(path('tga_grey', 'tga'))
expect_indexed('tga_grey', 'tga', key_rule='magenta')
gradient_rgb(True).save(path('tga_rgb', 'tga'))
expect_colour('tga_rgb', 'tga')
rgba.save(path('tga_rgbarle', 'tga'), rle=True)
expect_colour('tga_rgbarle', 'tga')

# ---- TIFF -----------------------------------------------------------------
palette_image(60, magenta_at=9).save(path('tif_pal', 'tif'))
expect_indexed('tif_pal', 'tif', key_rule='magenta')
gradient_rgb().convert('L').save(path('tif_grey', 'tif'), compression='tiff_lzw')
expect_indexed('tif_grey', 'tif', key_rule='magenta')
gradient_rgb(True).save(path('tif_rgb', 'tif'), compression='tiff_deflate')
expect_colour('tif_rgb', 'tif')
rgba.save(path('tif_rgba', 'tif'))
expect_colour('tif_rgba', 'tif')

# ---- WBMP and ICO (ImageMagick writes, ImageMagick reports) -------------------
subprocess.run([CONVERT, path('src_rgb', 'png'), '-threshold', '50%', 'WBMP:' + path('wbmp', 'wbmp')], check=True)
grey = subprocess.run([CONVERT, 'WBMP:' + path('wbmp', 'wbmp'), '-depth', '8', 'gray:-'], check=True, capture_output=True).stdout
idx = [1 if v else 0 for v in grey]
record('wbmp', 'wbmp', indexed=1, alpha=0, keyflag=0, key=-1, palcount=2,
       frames_rgba=[b''.join(bytes([255 * v] * 3 + [255]) for v in idx)], frames_index=[idx])
subprocess.run([CONVERT, path('png_rgba', 'png'), 'ICO:' + path('ico32', 'ico')], check=True)
ref = subprocess.run([CONVERT, 'ICO:' + path('ico32', 'ico'), '-depth', '8', 'rgba:-'], check=True, capture_output=True).stdout
expect_colour('ico32', 'ico', reference=(Image.frombytes('RGBA', (W, H), ref), True))
subprocess.run([CONVERT, path('src_pal16', 'png'), '-alpha', 'off', '-type', 'Palette', '-colors', '16',
                'ICO:' + path('ico_pal', 'ico')], check=True)
ref = subprocess.run([CONVERT, 'ICO:' + path('ico_pal', 'ico'), '-depth', '8', 'rgba:-'], check=True, capture_output=True).stdout
expect_colour('ico_pal', 'ico', reference=(Image.frombytes('RGBA', (W, H), ref), True), palette_alpha=True)

# ---- GIF ------------------------------------------------------------------
im = palette_image(32)
im.save(path('gif_static', 'gif'), transparency=2)
g = Image.open(path('gif_static', 'gif'))
idx = list(g.getdata())
pal = g.getpalette()
record('gif_static', 'gif', indexed=1, alpha=0, keyflag=int(2 in idx), key=2, palcount=len(pal) // 3,
       frames_rgba=[b''.join(bytes(pal[3 * v:3 * v + 3] + [0 if v == 2 else 255]) for v in idx)],
       frames_index=[idx])
# Animation: four frames with background and previous disposal; the frames
# ImageMagick composes (-coalesce) are the reference.
frames = []
base = Image.new('P', (W, H), 0)
pal = [0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 200, 200, 50] + [0] * (768 - 15)
for k in range(4):
    f = base.copy()
    f.putpalette(pal)
    for x in range(2 + k, 6 + k):
        for y in range(1 + k, 4 + k):
            f.putpixel((x, y), 1 + k % 4)
    frames.append(f)
frames[0].save(path('gif_anim', 'gif'), save_all=True, append_images=frames[1:], duration=[70, 120, 30, 250],
               disposal=[1, 2, 3, 1], transparency=0, loop=0, optimize=False)
ref = subprocess.run([CONVERT, path('gif_anim', 'gif'), '-coalesce', '-depth', '8', 'rgba:-'], check=True,
                     capture_output=True).stdout
count = len(ref) // (W * H * 4)
g = Image.open(path('gif_anim', 'gif'))
gpal = g.getpalette()
delays = [100] + [ImageSequence.Iterator(g)[k].info['duration'] for k in range(1, count)]
rgba_frames = []
for k in range(count):
    chunk = bytearray(ref[k * W * H * 4:(k + 1) * W * H * 4])
    for i in range(0, len(chunk), 4):
        if chunk[i + 3] == 0:
            chunk[i:i + 3] = bytes(gpal[0:3])  # the transparent index's colour
    rgba_frames.append(bytes(chunk))
# Indices are not compared for the animation: the palette is the reference.
manifest.append('gif_anim gif 2 0 1 0 %d %d %d %d' % (len(gpal) // 3, W, H, count))
with open(path('gif_anim', 'expect'), 'wb') as f:
    for r in rgba_frames:
        f.write(r)
    f.write(struct.pack('<%dI' % count, *delays))

with open(os.path.join(out_dir, 'manifest.txt'), 'w') as f:
    f.write('\n'.join(manifest) + '\n')
