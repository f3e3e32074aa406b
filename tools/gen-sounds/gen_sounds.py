#!/usr/bin/python3
"""Writes the C++ source that holds the executable's embedded wave sounds.

Each sound is a short effect of its own (16-bit mono PCM WAV at 22050 Hz):
clock ticks that grow urgent towards the end of the count-down, a chime for
the start, a soft tick for hovering, tile clacks for dealing and
discarding, a swish for sorting, a fanfare for a win. Noise comes from a
seeded generator, so the output is deterministic.

Usage: gen_sounds.py OUTPUT.cpp
"""

import io
import math
import random
import struct
import sys
import wave

RATE = 22050


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix(*parts):
    """Sums (start seconds, samples) pairs into one buffer."""
    length = max(int(start * RATE) + len(s) for start, s in parts)
    out = [0.0] * length
    for start, s in parts:
        offset = int(start * RATE)
        for i, v in enumerate(s):
            out[offset + i] += v
    return out


def tone(freq, seconds, amp=0.4, decay=None, harmonics=(1.0,), attack=0.004):
    """A note with a short attack and an exponential (or linear) fall."""
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) * (math.exp(-t / decay) if decay else 1.0 - i / n)
        v = sum(h * math.sin(2 * math.pi * freq * (k + 1) * t) for k, h in enumerate(harmonics))
        out.append(amp * env * v)
    return out


def noise(seconds, amp, seed, decay, smooth=0.0):
    """A burst of noise, low-passed by `smooth` (0 bright .. 0.95 dull)."""
    rng = random.Random(seed)
    out, last = [], 0.0
    for i in range(int(seconds * RATE)):
        last = smooth * last + (1 - smooth) * rng.uniform(-1, 1)
        out.append(amp * last * math.exp(-i / (decay * RATE)))
    return out


def clack(seed, amp=0.6, pitch=1800):
    """A tile put down on the table: a bright knock over a low thump."""
    return mix((0, noise(0.05, amp, seed, 0.008, 0.3)),
               (0, tone(pitch, 0.06, amp * 0.5, decay=0.01)),
               (0, tone(180, 0.08, amp * 0.5, decay=0.02)))


def tick(freq, amp):
    return mix((0, tone(freq, 0.07, amp, decay=0.012, harmonics=(1.0, 0.3))),
               (0, noise(0.02, amp * 0.4, int(freq), 0.003)))


def arpeggio(freqs, step, length, amp=0.3):
    return mix(*[(k * step, tone(f, length, amp, decay=length / 3, harmonics=(1.0, 0.4, 0.15)))
                 for k, f in enumerate(freqs)])


def swish(seed):
    rng = random.Random(seed)
    n = int(0.28 * RATE)
    out, last = [], 0.0
    for i in range(n):
        t = i / n
        smooth = 0.95 - 0.6 * math.sin(math.pi * t)
        last = smooth * last + (1 - smooth) * rng.uniform(-1, 1)
        out.append(0.7 * math.sin(math.pi * t) * last)
    return out


def shuffle(seed):
    return mix(*[(0.035 * k, clack(seed + k, 0.35, 1400 + 120 * (k % 4))) for k in range(8)])


def effects():
    """id -> samples, for the ids 29000-29015 and 29100-29108."""
    e = {
        29000: mix((0, tone(880, 0.35, 0.35, harmonics=(1.0, 0.5, 0.3))), (0, tone(660, 0.35, 0.25))),
        29010: arpeggio([523.25, 659.25, 783.99, 1046.5], 0.07, 0.3),
        29011: tick(2600, 0.25),
        29012: mix((0, tone(1318.5, 0.5, 0.3, decay=0.18, harmonics=(1.0, 0.5, 0.25))),
                   (0.22, tone(987.77, 0.5, 0.3, decay=0.18, harmonics=(1.0, 0.5, 0.25)))),
        29013: mix((0, tone(700, 0.12, 0.3, decay=0.04)), (0.05, tone(1050, 0.12, 0.3, decay=0.04))),
        29014: mix((0, tone(880, 0.14, 0.3, decay=0.05)), (0.12, tone(1174.7, 0.16, 0.3, decay=0.05))),
        29015: mix((0, tone(440, 0.25, 0.35, harmonics=(1.0, 0.6, 0.4, 0.2))),
                   (0.12, tone(415.3, 0.25, 0.3, harmonics=(1.0, 0.6, 0.4)))),
        29100: clack(100, 0.3, 2400),
        29101: clack(101, 0.35, 2000),
        29102: shuffle(102),
        29103: clack(103, 0.7, 1700),
        29104: clack(104, 0.45, 1300),
        29105: clack(105, 0.4, 1100),
        29106: arpeggio([783.99, 659.25, 523.25], 0.12, 0.35),
        29107: mix((0, arpeggio([523.25, 659.25, 783.99, 1046.5, 1318.5], 0.08, 0.5, 0.28)),
                   (0.4, noise(0.3, 0.12, 107, 0.08, 0.0))),
        29108: swish(108),
    }
    # The count-down ticks: 29005 (five seconds left) to 29001, higher and
    # louder as the time runs out.
    for seconds in range(1, 6):
        e[29000 + seconds] = tick(1500 + 150 * (5 - seconds), 0.3 + 0.05 * (5 - seconds))
    # Ids without a user still sound, each its own soft blip.
    for k, sound_id in enumerate(range(29006, 29010)):
        e[sound_id] = tone(600 + 100 * k, 0.08, 0.2, decay=0.03)
    return e


def wav(samples):
    peak = max(1.0, max(abs(v) for v in samples) / 0.9)
    fade = RATE * 3 // 1000
    frames = bytearray()
    for i, v in enumerate(samples):
        env = min(1.0, (len(samples) - 1 - i) / fade)
        frames += struct.pack('<h', int(round(max(-1.0, min(1.0, v / peak * env)) * 32767)))
    out = io.BytesIO()
    with wave.open(out, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
    return out.getvalue()


def sounds():
    table = effects()
    for sound_id in list(range(29000, 29016)) + list(range(29100, 29109)):
        yield sound_id, wav(table[sound_id])


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    lines = ['// Generated by tools/gen-sounds/gen_sounds.py; do not edit.',
             '#include "res/EmbeddedSoundTable.h"', '', 'namespace res {', 'namespace {']
    table = []
    for sound_id, data in sounds():
        lines.append(f'const unsigned char kSound{sound_id}[] = {{')
        for start in range(0, len(data), 24):
            lines.append('    ' + ','.join(str(b) for b in data[start:start + 24]) + ',')
        lines.append('};')
        table.append(f'    {{{sound_id}, kSound{sound_id}, sizeof kSound{sound_id}}},')
    lines += ['}  // namespace', '', 'const EmbeddedSound kEmbeddedSounds[] = {'] + table + [
        '};', 'const std::size_t kEmbeddedSoundCount = sizeof kEmbeddedSounds / sizeof kEmbeddedSounds[0];',
        '', '}  // namespace res', '']
    with open(sys.argv[1], 'w', encoding='ascii') as f:
        f.write('\n'.join(lines))


if __name__ == '__main__':
    main()
