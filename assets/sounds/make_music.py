#!/usr/bin/env python3
"""Compose and synthesise the game's music loops into Media/Music/ as OGG
Vorbis (22.05 kHz mono), one per shipped level pack. Everything is made here:
the tunes come from seeded random walks over each piece's chords, the
instruments from a few sine partials and filtered noise. Standard library
only, plus sox to encode the OGG; every run writes the same music.

    python3 assets/sounds/make_music.py            # all loops
    python3 assets/sounds/make_music.py glenrow    # one of them

Each piece is a handful of eight-bar sections arranged into a loop of a
couple of minutes. Notes still ringing at the loop's end are folded back
onto its start, so the loop joins without a seam.
"""

import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "Media", "Music")


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


# --- instruments: each renders one note into a list of samples, cached --------

_cache = {}


def cached(fn):
    def wrapper(*args):
        key = (fn.__name__,) + args
        if key not in _cache:
            _cache[key] = fn(*args)
        return _cache[key]

    return wrapper


def _partials(note, seconds, parts, decay, attack, release=0.02):
    n = int(seconds * RATE)
    f = midi_hz(note)
    out = [0.0] * n
    for mult, weight, detune in parts:
        step = 2 * math.pi * f * mult * (1 + detune) / RATE
        ph = 0.0
        for i in range(n):
            out[i] += weight * math.sin(ph)
            ph += step
    rel = int(release * RATE)
    att = max(1, int(attack * RATE))
    for i in range(n):
        t = i / RATE
        env = math.exp(-t / decay) if decay else 1.0
        if i < att:
            env *= 0.5 - 0.5 * math.cos(math.pi * i / att)
        if i >= n - rel:
            env *= 0.5 - 0.5 * math.cos(math.pi * (n - i) / rel)
        out[i] *= env
    return out


@cached
def bell(note, seconds):
    return _partials(note, seconds, ((1, 1.0, 0), (2, 0.3, 0), (3, 0.12, 0.001), (4.1, 0.05, 0)), 0.35, 0.004)


@cached
def pluck(note, seconds):
    return _partials(note, seconds, ((1, 1.0, 0), (2, 0.5, 0), (3, 0.25, 0), (4, 0.1, 0)), 0.18, 0.003)


@cached
def marimba(note, seconds):
    return _partials(note, seconds, ((1, 1.0, 0), (4, 0.25, 0), (10, 0.04, 0)), 0.12, 0.002)


@cached
def glass(note, seconds):
    return _partials(note, seconds, ((1, 1.0, 0), (2.76, 0.25, 0), (5.4, 0.08, 0)), 0.6, 0.006)


@cached
def pad(note, seconds):
    out = _partials(note, seconds, ((1, 0.6, -0.002), (1, 0.6, 0.002), (2, 0.18, 0), (3, 0.06, 0)), 0, 0.4, 0.35)
    return out


@cached
def bass(note, seconds):
    return _partials(note, seconds, ((1, 1.0, 0), (2, 0.35, 0), (3, 0.1, 0)), 0.3, 0.006, 0.04)


def _noise(seconds, seed, decay, freq, q):
    rng = random.Random(seed)
    n = int(seconds * RATE)
    w = 2 * math.pi * freq / RATE
    alpha = math.sin(w) / (2 * q)
    a0 = 1 + alpha
    b0, b2 = alpha / a0, -alpha / a0
    a1, a2 = -2 * math.cos(w) / a0, (1 - alpha) / a0
    x1 = x2 = y1 = y2 = 0.0
    out = [0.0] * n
    for i in range(n):
        x = rng.uniform(-1, 1)
        y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out[i] = y * math.exp(-i / RATE / decay) * min(1.0, i / 20)
    return out


@cached
def hat(seed):
    return _noise(0.06, seed, 0.012, 7000 if RATE > 16000 else 5000, 1.0)


@cached
def shaker(seed):
    return _noise(0.09, seed, 0.025, 5500, 1.5)


@cached
def woodblock(high):
    return _partials(84 if high else 79, 0.08, ((1, 1.0, 0), (2.3, 0.3, 0)), 0.02, 0.001, 0.01)


@cached
def kick():
    n = int(0.18 * RATE)
    out = [0.0] * n
    ph = 0.0
    for i in range(n):
        t = i / RATE
        ph += 2 * math.pi * (48 + 70 * math.exp(-t / 0.03)) / RATE
        out[i] = math.sin(ph) * math.exp(-t / 0.06) * min(1.0, i / 30)
    return out


# --- composition -------------------------------------------------------------


class Piece:
    """A piece: tempo, scale, its sections' chords, an arrangement and how each
    voice plays."""

    def __init__(self, name, bpm, scale, sections, order, lead, lead_octave, seed, style):
        self.name = name
        self.beat = 60.0 / bpm
        self.scale = scale  # semitones of the mode above its root, and the root's MIDI note
        self.sections = sections  # name -> eight chords (a chord: root MIDI note, intervals)
        self.order = order
        self.lead = lead
        self.lead_octave = lead_octave
        self.seed = seed
        self.style = style


def scale_notes(root, steps, low, high):
    notes = []
    for octave in range(-3, 5):
        for s in steps:
            n = root + 12 * octave + s
            if low <= n <= high:
                notes.append(n)
    return sorted(notes)


def add(buf, start, wave_, gain):
    """Adds a note at sample start; what runs past the end wraps to the start."""
    n = len(buf)
    for k, v in enumerate(wave_):
        buf[(start + k) % n] += gain * v


def melody_for(piece, chords, rng, motif=None):
    """One eight-bar line: a walk over the scale that leans on each bar's chord
    tones, phrased in two-bar halves that echo a motif of rhythm."""
    root, steps = piece.scale
    low, high = piece.lead_octave
    notes = scale_notes(root, steps, low, high)
    rhythms = motif or [rng.choice(((2, 1, 1), (1, 1, 2), (1.5, 0.5, 2), (1, 1, 1, 1), (3, 1), (2, 2)))
                        for _ in range(2)]
    line = []  # (beat offset, length in beats, MIDI note)
    current = notes[len(notes) // 2]
    for bar, (chord_root, intervals) in enumerate(chords):
        tones = {(chord_root + i) % 12 for i in intervals}
        rhythm = rhythms[bar % 2]
        if bar % 4 == 3:
            rhythm = (4,)  # a held note closes each phrase
        beat = 0.0
        for length in rhythm:
            options = [n for n in notes if abs(n - current) <= 5]
            weighted = [n for n in options if n % 12 in tones] * 3 + options
            if beat == 0 or length >= 2:
                weighted = [n for n in options if n % 12 in tones] or options
            current = rng.choice(weighted)
            if bar % 8 == 7:
                # The section ends on the chord's root near where the tune is.
                current = min((n for n in notes if n % 12 == chord_root % 12), key=lambda n: abs(n - current))
            line.append((bar * 4 + beat, length, current))
            beat += length
    return line, rhythms


def render_section(piece, name, variant):
    rng = random.Random(f"{piece.seed}-{name}-{variant}")
    chords = piece.sections[name]
    bar = 4 * piece.beat
    n = int(round(8 * bar * RATE))
    buf = [0.0] * n
    beat_samples = piece.beat * RATE

    def at(beats):
        return int(round(beats * beat_samples))

    # Chords: a soft pad per bar, voiced close above the bass.
    for b, (root, intervals) in enumerate(chords):
        for i in intervals:
            note = root + 12 + i
            while note > 67:
                note -= 12
            add(buf, at(4 * b), pad(note, bar * 1.05), 0.055)
    # Bass: the root on beat one, a fifth or an octave after.
    for b, (root, intervals) in enumerate(chords):
        low = root - 12
        while low > 48:
            low -= 12
        if piece.style == "frost":
            add(buf, at(4 * b), bass(low, bar * 0.9), 0.22)
        else:
            pattern = ((0, low), (2, low + 7), (3, low + 12)) if b % 2 else ((0, low), (2, low + 7))
            for beat, note in pattern:
                add(buf, at(4 * b + beat), bass(note, piece.beat * 1.5), 0.22)
    # Lead: a tune in the intro's second half and the full sections; variants
    # keep the rhythm and find new notes.
    if variant != "intro":
        line, _ = melody_for(piece, chords, rng)
        lead = piece.lead
        for beat, length, note in line:
            add(buf, at(beat), lead(note, min(piece.beat * length * 1.4, 1.6)), 0.16)
    # Arpeggios or percussion by style.
    if piece.style == "frost":
        for b, (root, intervals) in enumerate(chords):
            tones = [root + 24 + i for i in intervals] + [root + 36]
            for k in range(8):
                note = tones[(k * 2 + b) % len(tones)]
                add(buf, at(4 * b + 0.5 * k), glass(note, 1.2), 0.05 if variant != "intro" else 0.08)
    elif piece.style == "ridge":
        for b in range(8):
            add(buf, at(4 * b), kick(), 0.22)
            add(buf, at(4 * b + 2), kick(), 0.16)
            for k in range(4):
                add(buf, at(4 * b + k + 0.5), woodblock(k % 2 == 0), 0.05)
            for k in range(8):
                add(buf, at(4 * b + 0.5 * k), hat(k % 3), 0.05 if k % 2 else 0.03)
    else:
        for b in range(8):
            for k in range(8):
                add(buf, at(4 * b + 0.5 * k), shaker(k % 4), 0.035 if k % 2 else 0.05)
            if variant != "intro":
                add(buf, at(4 * b), kick(), 0.14)
    return buf


def render(piece):
    sections = {}
    total = []
    for entry in piece.order:
        if entry not in sections:
            name, _, variant = entry.partition(":")
            sections[entry] = render_section(piece, name, variant or "main")
        total.append(sections[entry])
    length = sum(len(s) for s in total)
    out = [0.0] * length
    pos = 0
    for section in total:
        for k, v in enumerate(section):
            out[pos + k] += v
        pos += len(section)
    # Notes that rang past a section's end were wrapped into its own start;
    # that start is where the next section (or the loop's start) begins,
    # which is close enough for soft tails.
    top = max(abs(v) for v in out) or 1.0
    gain = 0.7 / top  # peak well below full scale: no clipping after encoding
    return [v * gain for v in out]


def write(piece, samples):
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, piece.name + ".ogg")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "music.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(b"".join(struct.pack("<h", int(round(v * 32767))) for v in samples))
        subprocess.run(["sox", wav, "-C", "0", path], check=True)
    print(f"{piece.name}.ogg: {len(samples) / RATE:.1f} s, {os.path.getsize(path)} bytes")


MAJOR = (0, 2, 4, 5, 7, 9, 11)
DORIAN = (0, 2, 3, 5, 7, 9, 10)
MIXOLYDIAN = (0, 2, 4, 5, 7, 9, 10)
MAJ, MIN, SUS, MAJ7 = (0, 4, 7), (0, 3, 7), (0, 5, 7), (0, 4, 7, 11)

PIECES = {
    # The glen: a sunny G major stroll with plucked strings and a shaker.
    "glenrow": Piece(
        "Glenrow", 100, (55, MAJOR),
        {
            "a": [(55, MAJ), (50, MAJ), (52, MIN), (48, MAJ), (55, MAJ), (50, MAJ), (48, MAJ), (50, SUS)],
            "b": [(48, MAJ7), (50, MAJ), (47, MIN), (52, MIN), (48, MAJ), (45, MIN), (50, MAJ), (50, MAJ)],
            "c": [(52, MIN), (48, MAJ), (55, MAJ), (50, MAJ), (52, MIN), (57, MIN), (50, SUS), (50, MAJ)],
        },
        ["a:intro", "a", "b", "a:2", "c", "b:2", "a", "c:2", "b", "a:2"],
        pluck, (62, 81), 1, "glen"),
    # Frost Hollow: slow D dorian, glassy arpeggios over long pads.
    "frost": Piece(
        "Frost_Hollow", 76, (50, DORIAN),
        {
            "a": [(50, MIN), (55, MAJ), (50, MIN), (48, MAJ), (46, MAJ7), (48, MAJ), (50, MIN), (50, SUS)],
            "b": [(53, MAJ), (48, MAJ), (46, MAJ7), (45, MIN), (53, MAJ), (55, MAJ), (45, SUS), (45, MIN)],
        },
        ["a:intro", "a", "b", "a:2", "b:2", "a:3"],
        glass, (62, 84), 2, "frost"),
    # Tumbledown Ridge: a brisk A mixolydian walk, marimba and woodblocks.
    "ridge": Piece(
        "Tumbledown_Ridge", 116, (57, MIXOLYDIAN),
        {
            "a": [(57, MAJ), (55, MAJ), (50, MAJ), (57, MAJ), (57, MAJ), (55, MAJ), (52, MIN), (57, SUS)],
            "b": [(50, MAJ), (55, MAJ), (57, MAJ), (54, MIN), (50, MAJ), (55, MAJ), (52, MIN), (52, MAJ)],
            "c": [(54, MIN), (50, MAJ), (57, MAJ), (55, MAJ), (54, MIN), (52, MIN), (55, MAJ), (57, SUS)],
        },
        ["a:intro", "a", "b", "a:2", "c", "b:2", "a:3", "c:2", "b", "a"],
        marimba, (64, 84), 3, "ridge"),
}


def main():
    chosen = sys.argv[1:] or list(PIECES)
    for key in chosen:
        piece = PIECES[key]
        write(piece, render(piece))


if __name__ == "__main__":
    main()
