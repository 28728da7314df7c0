#!/usr/bin/env python3
"""Synthesises the game's sound clips and its background loop, and encodes them as Ogg
Vorbis into assets/Resources/Audio/ (the built-in resources "Audio/<name>").

Every clip is made here from sine partials, envelopes and a little seeded noise, so the
output depends only on this file and the encoder (oggenc from vorbis-tools, with a fixed
stream serial number). The game never runs this.

Usage: gen_audio.py [--check] [--out DIR]
  --check  write nothing; exit 1 when a committed clip differs from what would be written
"""
import argparse
import math
import os
import pathlib
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "Resources" / "Audio"
TAU = 2.0 * math.pi


def note_hz(name):
    """'A4' -> 440.0; sharps as 'C#5'."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semis -= 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2.0 ** ((semis + 12 * (octave - 4)) / 12.0)


class Track:
    """A mono buffer of floats; notes are mixed in at sample offsets."""

    def __init__(self, seconds, rate, loop=False):
        self.rate = rate
        self.n = int(round(seconds * rate))
        self.buf = [0.0] * self.n
        self.loop = loop  # tails past the end wrap to the start, for a seamless loop

    def add(self, start, samples):
        i0 = int(round(start * self.rate))
        buf, n = self.buf, self.n
        for k, v in enumerate(samples):
            i = i0 + k
            if i >= n:
                if not self.loop:
                    break
                i %= n
            buf[i] += v

    def normalise(self, peak):
        top = max(1e-9, max(abs(v) for v in self.buf))
        g = peak / top
        self.buf = [v * g for v in self.buf]

    def fade_edges(self, seconds):
        m = min(self.n // 2, int(seconds * self.rate))
        for i in range(m):
            g = i / m
            self.buf[i] *= g
            self.buf[self.n - 1 - i] *= g


def tone(freq, seconds, rate, partials=((1.0, 1.0),), attack=0.004, decay=6.0, vibrato=0.0):
    """A note: partials (ratio, level) under a short attack and an exponential decay."""
    n = int(seconds * rate)
    out = [0.0] * n
    att = max(1, int(attack * rate))
    for ratio, level in partials:
        w = TAU * freq * ratio / rate
        # Higher partials die sooner, as struck things do.
        d = decay * (1.0 + 0.6 * (ratio - 1.0))
        for i in range(n):
            t = i / rate
            env = (i / att if i < att else 1.0) * math.exp(-d * t)
            ph = w * i + (vibrato * math.sin(TAU * 5.0 * t) if vibrato else 0.0)
            out[i] += level * env * math.sin(ph)
    # A short release so the note never ends on a step.
    rel = min(n, int(0.006 * rate))
    for k in range(rel):
        out[n - 1 - k] *= k / rel
    return out


def noise_burst(seconds, rate, rng, decay, lowpass=0.3):
    n = int(seconds * rate)
    out, prev = [], 0.0
    for i in range(n):
        prev += lowpass * (rng.uniform(-1.0, 1.0) - prev)
        out.append(prev * math.exp(-decay * i / rate))
    return out


BELL = ((1.0, 1.0), (2.0, 0.35), (3.01, 0.12))
COIN = ((1.0, 1.0), (1.47, 0.6), (2.09, 0.35), (2.76, 0.2))
PLUCK = ((1.0, 1.0), (2.0, 0.45), (3.0, 0.2), (4.0, 0.08))
SOFT = ((1.0, 1.0), (2.0, 0.18))


def click(rate, rng):
    t = Track(0.06, rate)
    t.add(0.0, tone(1750.0, 0.05, rate, SOFT, attack=0.001, decay=90.0))
    t.add(0.0, [0.35 * v for v in noise_burst(0.012, rate, rng, 400.0, 0.6)])
    t.normalise(0.7)
    return t


def receiving(rate, rng):
    t = Track(0.5, rate)
    t.add(0.0, tone(note_hz("E6"), 0.25, rate, BELL, decay=14.0))
    t.add(0.09, tone(note_hz("A6"), 0.4, rate, BELL, decay=10.0))
    t.normalise(0.6)
    return t


def give(rate, rng):
    t = Track(0.45, rate)
    # A rising "bloop" into a bright ding.
    n = int(0.09 * rate)
    bloop, ph = [], 0.0
    for i in range(n):
        f = 300.0 + 500.0 * i / n
        ph += TAU * f / rate
        bloop.append(0.7 * math.sin(ph) * math.sin(math.pi * i / n))
    t.add(0.0, bloop)
    t.add(0.07, tone(note_hz("G6"), 0.36, rate, BELL, decay=11.0))
    t.normalise(0.6)
    return t


def gold(rate, rng):
    t = Track(0.45, rate)
    t.add(0.0, tone(2637.0, 0.3, rate, COIN, attack=0.001, decay=16.0))
    t.add(0.0, [0.2 * v for v in noise_burst(0.01, rate, rng, 500.0, 0.8)])
    t.add(0.075, tone(3136.0, 0.35, rate, COIN, attack=0.001, decay=13.0))
    t.normalise(0.55)
    return t


def diamond(rate, rng):
    t = Track(0.7, rate)
    for k, name in enumerate(("C7", "E7", "G7", "C8")):
        t.add(0.05 * k, tone(note_hz(name), 0.45, rate, SOFT, attack=0.002, decay=9.0, vibrato=0.4))
    t.add(0.2, tone(note_hz("G7"), 0.45, rate, SOFT, attack=0.01, decay=6.0))
    t.normalise(0.5)
    return t


def bgm(rate, rng):
    """Eight bars of a light, bouncy tune over C - Am - F - G, twice; loops seamlessly."""
    bpm = 112.0
    beat = 60.0 / bpm
    bars = 8
    t = Track(bars * 4 * beat, rate, loop=True)
    chords = [("C3", ("E4", "G4", "C5")), ("A2", ("E4", "A4", "C5")),
              ("F2", ("F4", "A4", "C5")), ("G2", ("D4", "G4", "B4"))]
    melody = [
        # (beat in the bar, note, beats long), per bar
        [(0, "E5", 1), (1, "G5", 1), (2, "C6", 1.5), (3.5, "B5", 0.5)],
        [(0, "A5", 1.5), (1.5, "G5", 0.5), (2, "E5", 2)],
        [(0, "F5", 1), (1, "A5", 1), (2, "C6", 1), (3, "A5", 1)],
        [(0, "G5", 1.5), (1.5, "F5", 0.5), (2, "D5", 2)],
        [(0, "E5", 0.5), (0.5, "G5", 0.5), (1, "C6", 1), (2, "E6", 1), (3, "D6", 1)],
        [(0, "C6", 1), (1, "A5", 1), (2, "E5", 2)],
        [(0, "F5", 0.5), (0.5, "G5", 0.5), (1, "A5", 1), (2, "C6", 1), (3, "B5", 1)],
        [(0, "G5", 2), (2, "B5", 1), (3, "D6", 1)],
    ]
    for bar in range(bars):
        t0 = bar * 4 * beat
        bass, triad = chords[bar % 4]
        # Bass on 1 and 3, an octave hop on the off-beats.
        for b in (0, 2):
            t.add(t0 + b * beat, [0.55 * v for v in tone(note_hz(bass), beat * 1.2, rate, SOFT, decay=3.0)])
        bass_up = bass[0] + str(int(bass[-1]) + 1)
        for b in (1.5, 3.5):
            t.add(t0 + b * beat, [0.3 * v for v in tone(note_hz(bass_up), beat * 0.5, rate, SOFT, decay=6.0)])
        # Off-beat chord plucks.
        for b in (0.5, 1.5, 2.5, 3.5):
            for name in triad:
                t.add(t0 + b * beat, [0.12 * v for v in tone(note_hz(name), beat * 0.6, rate, PLUCK, decay=9.0)])
        for b, name, length in melody[bar]:
            t.add(t0 + b * beat,
                  [0.32 * v for v in tone(note_hz(name), beat * length + 0.15, rate, BELL, decay=2.8, vibrato=0.15)])
        # A soft shaker on every eighth.
        for e in range(8):
            level = 0.05 if e % 2 else 0.03
            t.add(t0 + e * beat / 2, [level * v for v in noise_burst(0.05, rate, rng, 70.0, 0.9)])
    t.normalise(0.5)
    return t


CLIPS = {
    # name: (maker, sample rate, quality)
    "Click": (click, 44100, 4),
    "Receiving": (receiving, 44100, 4),
    "Give": (give, 44100, 4),
    "gold": (gold, 44100, 4),
    "diamond": (diamond, 44100, 4),
    "BGM": (bgm, 22050, 2),
}


def write_wav(path, track):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(track.rate)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767)))))
                               for v in track.buf))


def encode(wav, ogg, quality, serial):
    subprocess.run(["oggenc", "--quiet", "-q", str(quality), "--serial", str(serial),
                    "-o", str(ogg), str(wav)], check=True)


def generate(out_dir):
    out_dir.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for serial, (name, (maker, rate, quality)) in enumerate(sorted(CLIPS.items()), 1):
            track = maker(rate, random.Random(name))
            wav = pathlib.Path(tmp) / (name + ".wav")
            write_wav(wav, track)
            encode(wav, out_dir / (name + ".ogg"), quality, serial)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--out", type=pathlib.Path, default=OUT)
    args = ap.parse_args()
    if shutil.which("oggenc") is None:
        print("gen_audio: oggenc is missing (scripts/install-deps installs vorbis-tools)", file=sys.stderr)
        return 2
    if not args.check:
        generate(args.out)
        return 0
    with tempfile.TemporaryDirectory() as tmp:
        fresh = pathlib.Path(tmp)
        generate(fresh)
        stale = []
        for name in sorted(CLIPS):
            a, b = fresh / (name + ".ogg"), args.out / (name + ".ogg")
            if not b.exists() or a.read_bytes() != b.read_bytes():
                stale.append(str(b.relative_to(ROOT) if b.is_relative_to(ROOT) else b))
        if stale:
            print("gen_audio: out of date (run tools/audio/gen_audio.py): " + ", ".join(stale), file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
