#!/usr/bin/env python3
"""Synthesise the game's sound effects into Media/Sounds/ (44.1 kHz,
16-bit mono WAV). Standard library only; the noise is seeded, so every run
writes the same bytes.

    python3 assets/sounds/make_sounds.py
"""

import math
import os
import random
import struct
import wave

RATE = 44100
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "Media", "Sounds")


def samples(seconds):
    return [0.0] * int(round(seconds * RATE))


def smooth_rise(t, attack):
    """Raised-cosine onset: no corner, so no broadband click at a note's start."""
    return 1.0 if t >= attack else 0.5 - 0.5 * math.cos(math.pi * t / attack)


def add_tone(buf, start, length, freq, amp, decay, partials=((1, 1.0),), glide=0.0, attack=0.002):
    """A decaying tone; `glide` is the frequency change in Hz over the tone."""
    phase = [0.0] * len(partials)
    first = int(start * RATE)
    for n in range(int(length * RATE)):
        i = first + n
        if i >= len(buf):
            break
        t = n / RATE
        f = freq + glide * t / length
        env = smooth_rise(t, attack) * math.exp(-t / decay)
        v = 0.0
        for k, (mult, weight) in enumerate(partials):
            phase[k] += 2 * math.pi * f * mult / RATE
            v += weight * math.sin(phase[k])
        buf[i] += amp * env * v


class BandPass:
    """RBJ biquad band-pass (constant peak gain)."""

    def __init__(self, freq, q):
        w = 2 * math.pi * freq / RATE
        alpha = math.sin(w) / (2 * q)
        a0 = 1 + alpha
        self.b = (alpha / a0, 0.0, -alpha / a0)
        self.a = (-2 * math.cos(w) / a0, (1 - alpha) / a0)
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def __call__(self, x):
        y = self.b[0] * x + self.b[1] * self.x1 + self.b[2] * self.x2 - self.a[0] * self.y1 - self.a[1] * self.y2
        self.x2, self.x1, self.y2, self.y1 = self.x1, x, self.y1, y
        return y


def add_noise_burst(buf, rng, start, length, amp, decay, freq, q):
    flt = BandPass(freq, q)
    first = int(start * RATE)
    for n in range(int(length * RATE)):
        i = first + n
        if i >= len(buf):
            break
        t = n / RATE
        env = min(1.0, t / 0.001) * math.exp(-t / decay)
        buf[i] += amp * env * flt(rng.uniform(-1, 1))


def finish(buf, peak, fade_in=0.002, fade_out=0.008):
    """Scale to the given peak and add raised-cosine fades, so the sound
    neither clips nor clicks at its ends."""
    top = max(abs(v) for v in buf) or 1.0
    buf = [v * peak / top for v in buf]
    fi, fo = int(fade_in * RATE), int(fade_out * RATE)
    for n in range(fi):
        buf[n] *= 0.5 - 0.5 * math.cos(math.pi * n / fi)
    for n in range(fo):
        buf[-1 - n] *= 0.5 - 0.5 * math.cos(math.pi * n / fo)
    buf[0] = buf[-1] = 0.0
    return buf


def write(name, buf):
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name)
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767))) for v in buf)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    print(f"{name}: {len(buf) / RATE * 1000:.0f} ms")


def button_hoover():
    # A soft, short wooden tick.
    buf = samples(0.05)
    add_tone(buf, 0, 0.05, 2100, 1.0, 0.008, ((1, 1.0), (1.5, 0.25)), attack=0.0015)
    add_tone(buf, 0, 0.05, 1050, 0.5, 0.014, attack=0.0015)
    return finish(buf, 0.32, fade_out=0.006)


def button_select():
    # A clear click: a bright transient over a short falling "tock".
    rng = random.Random(7)
    buf = samples(0.1)
    add_noise_burst(buf, rng, 0, 0.02, 0.5, 0.003, 3500, 1.2)
    add_tone(buf, 0, 0.1, 1500, 1.0, 0.022, ((1, 1.0), (2, 0.3), (3, 0.12)), glide=-600, attack=0.001)
    add_tone(buf, 0.004, 0.09, 750, 0.6, 0.03, glide=-200, attack=0.001)
    return finish(buf, 0.6)


def pickup():
    # A bright rising chime: a quick major arpeggio with bell-like overtones.
    buf = samples(0.25)
    bell = ((1, 1.0), (2, 0.35), (3, 0.12), (4.2, 0.05))
    for k, f in enumerate((1046.5, 1318.5, 1568.0, 2093.0)):
        add_tone(buf, 0.045 * k, 0.25, f, 1.0 if k < 3 else 1.1, 0.05 + 0.02 * k, bell, attack=0.004)
    return finish(buf, 0.7, fade_out=0.025)


def crateplosion():
    # A wooden crunch: a low thump, a few cracks of filtered noise in a row,
    # and small splinters ticking after them.
    rng = random.Random(42)
    buf = samples(0.4)
    add_tone(buf, 0, 0.25, 140, 1.0, 0.05, ((1, 1.0), (2.1, 0.3)), glide=-80, attack=0.002)
    for start, amp, freq in ((0.0, 1.0, 650), (0.03, 0.8, 900), (0.075, 0.7, 520),
                             (0.13, 0.55, 1100), (0.2, 0.4, 750)):
        add_noise_burst(buf, rng, start, 0.2, amp, 0.035, freq, 1.6)
        add_noise_burst(buf, rng, start, 0.05, amp * 0.5, 0.006, 2600, 1.0)
    for _ in range(10):
        start = rng.uniform(0.1, 0.33)
        add_noise_burst(buf, rng, start, 0.03, rng.uniform(0.1, 0.25), 0.004, rng.uniform(1800, 4000), 3)
    return finish(buf, 0.8, fade_out=0.04)


def step():
    # A soft footfall on grass: a low muffled thump with a brush of noise.
    rng = random.Random(11)
    buf = samples(0.09)
    add_tone(buf, 0, 0.09, 190, 1.0, 0.018, ((1, 1.0), (2, 0.2)), glide=-60, attack=0.002)
    add_noise_burst(buf, rng, 0, 0.05, 0.35, 0.01, 900, 0.9)
    return finish(buf, 0.28, fade_out=0.01)


def push():
    # A crate scraping one cell over the ground: a short rough rasp over a thud.
    rng = random.Random(23)
    buf = samples(0.22)
    add_tone(buf, 0, 0.12, 120, 0.9, 0.03, ((1, 1.0), (2.5, 0.25)), attack=0.003)
    for k in range(6):
        add_noise_burst(buf, rng, 0.02 + 0.028 * k, 0.05, 0.55 - 0.06 * k, 0.012, 420 + 60 * k, 2.5)
    return finish(buf, 0.45, fade_out=0.03)


def ice_slide():
    # A glassy whoosh: noise through a band-pass that sweeps upward, swelling
    # and fading, with a faint high ring.
    rng = random.Random(31)
    length = 0.3
    buf = samples(length)
    flt = BandPass(1800, 2.5)
    for n in range(len(buf)):
        t = n / RATE
        if n % 64 == 0:
            # Retune without losing the filter's memory, so the sweep is smooth.
            memory = (flt.x1, flt.x2, flt.y1, flt.y2)
            flt = BandPass(1800 + 2600 * t / length, 2.5)
            flt.x1, flt.x2, flt.y1, flt.y2 = memory
        env = math.sin(math.pi * t / length) ** 2
        buf[n] += 0.8 * env * flt(rng.uniform(-1, 1))
    add_tone(buf, 0.03, 0.27, 3136, 0.12, 0.09, attack=0.02)
    return finish(buf, 0.35, fade_in=0.01, fade_out=0.04)


def boulder_roll():
    # A heavy stone rolling: a low rumble of bumps that fades out.
    rng = random.Random(47)
    buf = samples(0.55)
    add_tone(buf, 0, 0.55, 62, 0.8, 0.25, ((1, 1.0), (2, 0.4), (3, 0.15)), attack=0.01)
    t = 0.0
    while t < 0.45:
        add_noise_burst(buf, rng, t, 0.06, 0.5 * (1 - t / 0.55), 0.018, rng.uniform(140, 260), 1.4)
        t += rng.uniform(0.035, 0.06)
    return finish(buf, 0.55, fade_out=0.08)


def door_open():
    # A stone door grinding aside, then a settling two-note chime.
    rng = random.Random(53)
    buf = samples(0.5)
    for k in range(9):
        add_noise_burst(buf, rng, 0.02 * k, 0.06, 0.45, 0.02, 300 + 25 * k, 3)
    add_tone(buf, 0.0, 0.25, 90, 0.6, 0.08, glide=30, attack=0.005)
    bell = ((1, 1.0), (2, 0.3), (3.01, 0.1))
    add_tone(buf, 0.2, 0.3, 784.0, 0.7, 0.09, bell, attack=0.004)
    add_tone(buf, 0.28, 0.22, 1174.7, 0.7, 0.08, bell, attack=0.004)
    return finish(buf, 0.55, fade_out=0.05)


def target_covered():
    # A crate settling on a target tile: a soft low knock and a short clear "ding".
    buf = samples(0.2)
    add_tone(buf, 0, 0.08, 220, 0.7, 0.015, attack=0.002)
    add_tone(buf, 0.015, 0.185, 1396.9, 0.8, 0.05, ((1, 1.0), (2, 0.25), (3, 0.08)), attack=0.003)
    return finish(buf, 0.45, fade_out=0.03)


def undo():
    # A quick falling "bloop": time running back a step.
    buf = samples(0.14)
    add_tone(buf, 0, 0.14, 880, 1.0, 0.05, ((1, 1.0), (2, 0.2)), glide=-440, attack=0.004)
    return finish(buf, 0.35, fade_out=0.03)


def level_completed():
    # A short fanfare: a rising major arpeggio and a held chord.
    buf = samples(1.1)
    bell = ((1, 1.0), (2, 0.4), (3, 0.15), (4, 0.06))
    for k, f in enumerate((523.25, 659.25, 783.99)):
        add_tone(buf, 0.11 * k, 0.3, f, 0.8, 0.12, bell, attack=0.005)
    for f in (523.25, 659.25, 783.99, 1046.5):
        add_tone(buf, 0.36, 0.74, f, 0.55, 0.3, bell, attack=0.01)
    return finish(buf, 0.7, fade_out=0.12)


def dead_end():
    # Two low falling notes: gently saying "this will not work out".
    buf = samples(0.5)
    soft = ((1, 1.0), (2, 0.3), (3, 0.1))
    add_tone(buf, 0, 0.22, 392.0, 0.8, 0.08, soft, attack=0.006)
    add_tone(buf, 0.2, 0.3, 311.13, 0.8, 0.11, soft, glide=-15, attack=0.006)
    return finish(buf, 0.45, fade_out=0.06)


EFFECTS = (
    ("Button_Hoover.wav", button_hoover),
    ("Button_Select.wav", button_select),
    ("Pickup.wav", pickup),
    ("Crateplosion.wav", crateplosion),
    ("Step.wav", step),
    ("Push.wav", push),
    ("Ice_Slide.wav", ice_slide),
    ("Boulder_Roll.wav", boulder_roll),
    ("Door_Open.wav", door_open),
    ("Target_Covered.wav", target_covered),
    ("Undo.wav", undo),
    ("Level_Completed.wav", level_completed),
    ("Dead_End.wav", dead_end),
)


def main():
    for name, make in EFFECTS:
        write(name, make())


if __name__ == "__main__":
    main()
