"""The two voice folders: a male and a female Mandarin voice (espeak-ng,
tone-numbered pinyin) saying every tile by its counting index and every
claim, plus the dice rattle. espeak-ng's output is deterministic; the files
are trimmed, levelled and written again by our own WAV writer so that no
header field depends on the tool."""
import math
import os
import random
import struct
import subprocess
import tempfile
import wave

from common import wav_bytes, write_bytes

RATE = 22050
NUMBERS = ['yi1', 'er4', 'san1', 'si4', 'wu3', 'liu4', 'qi1', 'ba1', 'jiu3']
SUITS = {0: 'wan4', 10: 'tong3', 20: 'tiao2'}
HONOURS = {31: 'dong1 feng1', 32: 'nan2 feng1', 33: 'xi1 feng1', 34: 'bei3 feng1',
           35: 'hong2 zhong1', 36: 'fa1 cai2', 37: 'bai2 ban3'}
FLOWERS = ['chun1', 'xia4', 'qiu1', 'dong1', 'mei2', 'lan2', 'zhu2', 'ju2']
CLAIMS = {'peng0': 'peng4', 'peng1': 'peng4 le', 'gang0': 'gang4', 'gang1': 'gang4 le',
          'gang2': 'an4 gang4', 'chi0': 'chi1', 'chi1': 'chi1 le', 'hu0': 'hu2 le', 'hu1': 'wo3 hu2 le',
          'hua0': 'bu3 hua1', 'hua1': 'hua1'}
# Folder -> (espeak-ng voice, pitch 0-99).
VOICES = {'0male': ('cmn-latn-pinyin', 35), '1female': ('cmn-latn-pinyin+f4', 75)}


def phrases():
    """File title -> pinyin text."""
    out = {}
    for base, suit in SUITS.items():
        for k, n in enumerate(NUMBERS):
            out[str(base + k + 1)] = f'{n} {suit}'
    for index, text in HONOURS.items():
        out[str(index)] = text
    for k, text in enumerate(FLOWERS):
        out[str(41 + k)] = text
    out.update(CLAIMS)
    return out


def speak(voice, pitch, text):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, 'v.wav')
        subprocess.run(['espeak-ng', '-v', voice, '-p', str(pitch), '-s', '160', '-a', '150', '-w', path, text],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with wave.open(path, 'rb') as w:
            rate, raw = w.getframerate(), w.readframes(w.getnframes())
    samples = [v / 32768 for (v,) in struct.iter_unpack('<h', raw)]
    if rate != RATE:
        samples = [samples[int(i * rate / RATE)] for i in range(int(len(samples) * RATE / rate))]
    return samples


def tidy(samples, shortest=0.3, longest=1.6):
    """Trims silence, levels the peak to 0.8, adds 20 ms of quiet and short
    fades, and pads to at least `shortest` seconds."""
    loud = [i for i, s in enumerate(samples) if abs(s) > 0.02]
    if loud:
        samples = samples[max(0, loud[0] - 100):loud[-1] + 200]
    samples = samples[:int(longest * RATE)]
    peak = max((abs(s) for s in samples), default=0) or 1
    samples = [s * 0.8 / peak for s in samples]
    fade = min(len(samples) // 2, RATE // 200)
    for i in range(fade):
        samples[i] *= i / fade
        samples[-1 - i] *= i / fade
    quiet = [0.0] * (RATE // 50)
    samples = quiet + samples + quiet
    if len(samples) < shortest * RATE:
        samples += [0.0] * (int(shortest * RATE) - len(samples))
    return samples


def dice_rattle():
    """Dice on a table: a dozen short knocks, sparser as they settle."""
    rng = random.Random(77)
    out = [0.0] * int(0.9 * RATE)
    t = 0.02
    for k in range(14):
        start = int(t * RATE)
        pitch = rng.uniform(900, 1700)
        amp = 0.7 * (1 - k / 16)
        for i in range(int(0.03 * RATE)):
            if start + i < len(out):
                env = math.exp(-i / (0.004 * RATE))
                knock = 0.6 * math.sin(2 * math.pi * pitch * i / RATE) + 0.4 * rng.uniform(-1, 1)
                out[start + i] += amp * env * knock
        t += 0.025 + 0.05 * k / 14 + rng.uniform(0, 0.02)
    return out


def write(sound_folder, folder):
    """Writes the voice folder `folder` (a key of VOICES) under `sound_folder`."""
    voice, pitch = VOICES[folder]
    for title, text in phrases().items():
        write_bytes(f'{sound_folder}/{folder}/{title}.wav', wav_bytes(tidy(speak(voice, pitch, text)), RATE))
    write_bytes(f'{sound_folder}/{folder}/dice.wav', wav_bytes(dice_rattle(), RATE))
