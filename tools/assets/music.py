"""The table music: a short pentatonic loop (plucked melody over a soft
drone), synthesised here and encoded as MP3 with lame, which SDL2_mixer
plays through its mpg123 decoder. lame's output has no time stamps."""
import math
import os
import subprocess
import tempfile

from common import wav_bytes, write_bytes

RATE = 22050
BEAT = 0.3
# Gong-shang-jiao-zhi-yu degrees on D; 0 = rest.
SCALE = [0, 293.66, 329.63, 369.99, 440.0, 493.88, 587.33, 659.25, 739.99]
MELODY = [5, 6, 8, 6, 5, 3, 2, 3, 5, 0, 3, 2, 1, 2, 3, 0,
          5, 6, 8, 7, 6, 5, 3, 5, 6, 0, 5, 3, 2, 1, 1, 0]


def pluck(freq, length):
    n = int(length * RATE)
    return [math.exp(-3.5 * i / n) * (math.sin(2 * math.pi * freq * i / RATE)
                                      + 0.3 * math.sin(4 * math.pi * freq * i / RATE)) for i in range(n)]


def loop():
    n = int(len(MELODY) * BEAT * RATE)
    out = [0.0] * n
    for k, degree in enumerate(MELODY):
        if degree:
            note = pluck(SCALE[degree], BEAT * 1.8)
            start = int(k * BEAT * RATE)
            for i, s in enumerate(note):
                out[(start + i) % n] += 0.35 * s
    for i in range(n):
        out[i] += 0.08 * math.sin(2 * math.pi * 146.83 * i / RATE) * (0.7 + 0.3 * math.sin(2 * math.pi * i / n))
    return out


def write(path):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, 'music.wav')
        mp3 = os.path.join(tmp, 'music.mp3')
        with open(wav, 'wb') as f:
            f.write(wav_bytes(loop(), RATE))
        subprocess.run(['lame', '--silent', '--noreplaygain', '-m', 'm', '-b', '48', wav, mp3], check=True)
        with open(mp3, 'rb') as f:
            write_bytes(path, f.read())
