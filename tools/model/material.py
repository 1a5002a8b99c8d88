"""Music-like note material over chord progressions: two-hand piano with sustain
pedal and chords of up to 10 notes, sparse piano lines, ensembles of 2 to 8
instruments playing one harmony, guitar parts (strums, power chords, picked
arpeggios, single-note lines), and Debian's mma groove library over the same
progressions.

Every generator returns (parts, pedals): parts maps a part index to
(GM program, [[start, end, pitch, velocity], ...]) as played (key down to key up),
pedals maps a part index to sustain-pedal spans [(down, up), ...].
"""
import glob
import os
import re
import subprocess
import tempfile

import mido
import numpy as np

from models import family

# Chord qualities: mma's suffix and the intervals above the root.
QUALITIES = {"": [0, 4, 7], "m": [0, 3, 7], "7": [0, 4, 7, 10], "m7": [0, 3, 7, 10],
             "maj7": [0, 4, 7, 11], "m7b5": [0, 3, 6, 10], "dim": [0, 3, 6], "sus4": [0, 5, 7],
             "6": [0, 4, 7, 9], "9": [0, 4, 7, 10, 14], "add9": [0, 4, 7, 14], "m9": [0, 3, 7, 10, 14]}
NAMES = ["C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"]
# Diatonic degrees (semitones above the key, triad quality, seventh quality).
MAJOR_DEGREES = [(0, "", "maj7"), (2, "m", "m7"), (4, "m", "m7"), (5, "", "maj7"), (7, "", "7"),
                 (9, "m", "m7"), (11, "dim", "m7b5")]
MINOR_DEGREES = [(0, "m", "m7"), (2, "dim", "m7b5"), (3, "", "maj7"), (5, "m", "m7"), (7, "", "7"),
                 (8, "", "maj7"), (10, "", "7")]
# Likely next degree (index into the degree lists) after each degree.
NEXT = {0: [3, 4, 5, 1, 2], 1: [4, 6, 3], 2: [5, 3, 1], 3: [4, 0, 1, 6], 4: [0, 5, 3, 0],
        5: [1, 3, 4, 2], 6: [0, 2, 4]}


class Chord:
    def __init__(self, root, quality, start, length):
        self.root, self.quality, self.start, self.length = root, quality, start, length

    @property
    def pcs(self):
        return [(self.root + i) % 12 for i in QUALITIES[self.quality]]

    @property
    def name(self):
        return NAMES[self.root] + self.quality


def progression(rng, seconds, beat, beats_per_bar=4):
    """Chords over about `seconds`: a random walk over diatonic functions with sevenths,
    secondary dominants and sus chords; one or two chords per bar."""
    key = int(rng.integers(0, 12))
    degrees = MAJOR_DEGREES if rng.random() < 0.6 else MINOR_DEGREES
    sevenths = rng.uniform(0, 0.8)
    chords, t, d = [], 0.0, 0
    while t < seconds:
        bars = beats_per_bar * beat
        length = bars / 2 if rng.random() < 0.3 else bars * (2 if rng.random() < 0.15 else 1)
        off, triad, seventh = degrees[d]
        quality = seventh if rng.random() < sevenths else triad
        r = rng.random()
        if r < 0.06:
            quality = rng.choice(["sus4", "add9", "6", "9", "m9"])
            if quality.startswith("m") != triad.startswith("m"):
                quality = "add9"
        root = (key + off) % 12
        if r > 0.93:  # secondary dominant of the next chord
            nxt = int(rng.choice(NEXT[d]))
            root, quality, d = (key + degrees[nxt][0] + 7) % 12, "7", nxt
        else:
            d = int(rng.choice(NEXT[d]))
        chords.append(Chord(root, quality, t, length))
        t += length
    return chords


def chord_at(chords, t):
    for c in chords:
        if c.start <= t < c.start + c.length:
            return c
    return chords[-1]


def tones_in(pcs, low, high):
    return [p for p in range(low, high + 1) if p % 12 in pcs]


def voicing(rng, chord, low, high, n):
    """n chord tones between low and high, close or open, from a random bottom note."""
    tones = tones_in(chord.pcs, low, high)
    if not tones:
        return []
    if rng.random() < 0.5:  # close: consecutive chord tones
        i = int(rng.integers(0, max(1, len(tones) - n + 1)))
        return tones[i:i + n]
    i = int(rng.integers(0, max(1, len(tones) - 2 * n + 2)))
    return tones[i:i + 2 * n:2][:n] if len(tones[i::2]) >= n else tones[i:i + n]


def scale_of(chords):
    pcs = set()
    for c in chords:
        pcs |= set(c.pcs)
    return sorted(pcs)


class Dynamics:
    """Phrase-level loudness: slow swells between two levels, with per-note spread."""

    def __init__(self, rng):
        self.base = rng.uniform(35, 105)
        self.depth = rng.uniform(0, 30)
        self.period = rng.uniform(4, 16)
        self.phase = rng.uniform(0, 6.3)
        self.spread = rng.uniform(3, 14)
        self.rng = rng

    def __call__(self, t, accent=0.0):
        v = self.base + self.depth * np.sin(2 * np.pi * t / self.period + self.phase) + accent
        return int(np.clip(v + self.rng.normal(0, self.spread), 6, 127))


def humanize(rng, t, amount):
    return max(0.0, t + rng.normal(0, amount))


def rhythm_grid(rng, start, length, beat):
    """Onset times of one rhythmic pattern within a chord."""
    sub = beat * rng.choice([0.25, 1 / 3, 0.5, 0.5, 1.0, 1.0, 2.0])
    n = max(1, int(round(length / sub)))
    keep = rng.random(n) < rng.uniform(0.55, 1.0)
    keep[0] = True
    return [start + i * sub for i in range(n) if keep[i]], sub


PIANO_STYLES = {
    # texture: (left-hand styles, right-hand styles, share of pieces with pedal)
    "pedal": (["alberti", "arpeggio", "stride", "bass", "octaves"], ["melody", "melody_chords", "arpeggio"], 1.0),
    "chords": (["block", "octaves", "block"], ["chords", "repeated", "chords"], 0.5),
}


def piano_two_hands(rng, seconds, dense=True, texture=None):
    """Two-hand piano over a progression: left-hand bass, block chords, Alberti or
    stride figures; right-hand melody, melody over chord tones, block chords or arpeggios;
    pedal changed with the harmony. Dense pieces reach chords of up to 10 notes.
    texture "pedal" keeps to accompaniment figures under a melody, always pedalled;
    "chords" to block chords in both hands."""
    beat = 60.0 / rng.uniform(55, 160)
    chords = progression(rng, seconds, beat)
    dyn = Dynamics(rng)
    lh_styles, rh_styles, pedal_share = PIANO_STYLES.get(texture, (None, None, None))
    lh_style = rng.choice(lh_styles or ["block", "alberti", "stride", "octaves", "arpeggio", "bass"])
    rh_style = rng.choice(rh_styles or (["chords", "melody_chords", "melody", "arpeggio", "repeated"]
                                        if dense else ["melody", "melody", "arpeggio", "melody_chords"]))
    scale = scale_of(chords)
    notes_l, notes_r = [], []
    mel = int(rng.integers(62, 82))
    for c in chords:
        if c.start >= seconds:
            break
        end = min(c.start + c.length, seconds)
        # Left hand.
        bass_tones = tones_in([c.root], 28, 52) or tones_in(c.pcs, 28, 52)
        bass = int(rng.choice(bass_tones))
        if lh_style in ("block", "octaves", "bass") or not dense and rng.random() < 0.5:
            chord_n = {"block": int(rng.integers(3, 6)), "octaves": 0, "bass": 0}.get(lh_style, 2)
            pitches = [bass] + ([bass + 12] if lh_style == "octaves" or rng.random() < 0.3 else [])
            pitches += voicing(rng, c, bass + 3, bass + 19, chord_n) if chord_n else []
            times, sub = ([c.start], c.length) if rng.random() < 0.5 else rhythm_grid(rng, c.start, c.length, beat)
            for t in times:
                ln = sub * rng.uniform(0.3, 1.0)
                for p in sorted(set(pitches)):
                    notes_l.append([humanize(rng, t, 0.006), t + ln, p, dyn(t, -5)])
        elif lh_style == "alberti" or lh_style == "arpeggio":
            tones = [bass] + voicing(rng, c, bass + 3, bass + (14 if lh_style == "alberti" else 26), 4)
            order = [0, 2, 1, 2] if lh_style == "alberti" and len(tones) >= 3 else list(range(len(tones))) + list(range(len(tones) - 2, 0, -1))
            sub = beat * rng.choice([0.25, 0.5]) if lh_style == "alberti" else beat * rng.choice([1 / 3, 0.5])
            t, i = c.start, 0
            while t < end - 1e-6:
                p = tones[order[i % len(order)] % len(tones)]
                notes_l.append([humanize(rng, t, 0.005), t + sub * rng.uniform(0.6, 2.5), p, dyn(t, -8)])
                t += sub
                i += 1
        else:  # stride: bass on the beat, chord off the beat
            t = c.start
            on = True
            while t < end - 1e-6:
                if on:
                    notes_l.append([humanize(rng, t, 0.005), t + beat * 0.8, bass, dyn(t, -3)])
                else:
                    for p in voicing(rng, c, 48, 64, int(rng.integers(2, 4))):
                        notes_l.append([humanize(rng, t, 0.005), t + beat * 0.6, p, dyn(t, -8)])
                t += beat
                on = not on
        # Right hand.
        style = rh_style if rng.random() < 0.85 else rng.choice(rh_styles or ["chords", "melody", "arpeggio"])
        times, sub = rhythm_grid(rng, c.start, c.length, beat)
        if style in ("melody", "melody_chords"):
            for t in times:
                mel = int(np.clip(mel + rng.choice([-4, -3, -2, -1, -1, 1, 1, 2, 3, 4, 0, 7, -7]), 58, 96))
                cand = tones_in(c.pcs if rng.random() < 0.6 else scale, mel - 2, mel + 2) or [mel]
                mel = int(rng.choice(cand))
                ln = sub * rng.choice([0.5, 0.9, 1.0, 2.0])
                notes_r.append([humanize(rng, t, 0.006), t + ln, mel, dyn(t, 6)])
                if style == "melody_chords" and rng.random() < 0.6:
                    below = [p for p in tones_in(c.pcs, mel - 14, mel - 1)][-int(rng.integers(1, 5)):]
                    for p in below:
                        notes_r.append([humanize(rng, t, 0.006), t + ln, p, dyn(t, -2)])
        elif style in ("chords", "repeated"):
            size = int(rng.integers(3, 6)) if dense else 2
            pitches = voicing(rng, c, 55, 92, size)
            if style == "repeated":
                times = [c.start + i * beat * 0.5 for i in range(max(1, int(c.length / (beat * 0.5))))]
                sub = beat * 0.5
            for t in times:
                if rng.random() < 0.3:
                    pitches = voicing(rng, c, 55, 92, size)
                ln = sub * rng.uniform(0.3, 1.0)
                for p in pitches:
                    notes_r.append([humanize(rng, t, 0.006), t + ln, p, dyn(t)])
        else:  # arpeggio across the keyboard
            tones = tones_in(c.pcs, int(rng.integers(55, 70)), int(rng.integers(76, 100)))
            sub = beat * rng.choice([0.25, 1 / 3, 0.5])
            t, i = c.start, 0
            seq = tones + tones[-2:0:-1] if tones else [60]
            while t < end - 1e-6:
                notes_r.append([humanize(rng, t, 0.004), t + sub * rng.uniform(0.8, 3), seq[i % len(seq)], dyn(t)])
                t += sub
                i += 1
    pedals = {}
    if (dense or rng.random() < 0.4) if pedal_share is None else rng.random() < pedal_share:
        spans = []
        for c in chords:
            down = c.start + rng.uniform(0.03, 0.12)
            up = min(c.start + c.length + rng.uniform(-0.02, 0.03), seconds)
            if up > down + 0.1 and rng.random() < 0.85:
                spans.append((down, up))
        pedals = {0: spans, 1: spans}
    return {0: (0, clip_notes(notes_l, seconds)), 1: (0, clip_notes(notes_r, seconds))}, pedals


def clip_notes(notes, seconds, low=21, high=108):
    out = []
    for n in notes:
        if n[0] >= seconds - 0.3 or not low <= n[2] <= high:
            continue
        out.append([n[0], min(max(n[1], n[0] + 0.03), seconds), int(n[2]), int(n[3])])
    return dedupe(out)


def dedupe(notes):
    """One key sounds once: a second strike of a held pitch cuts the first; strikes
    closer than 60 ms to the previous one of that pitch are dropped."""
    notes = sorted(notes, key=lambda n: (n[2], n[0]))
    out = []
    for n in notes:
        if out and out[-1][2] == n[2] and n[0] < out[-1][1]:
            if n[0] - out[-1][0] < 0.06:
                continue
            out[-1][1] = n[0] - 0.005
        out.append(list(n))
    return sorted(out, key=lambda n: (n[0], n[2]))


ROLE_PROGRAMS = {
    "bass": [32, 33, 34, 35, 36, 37, 38, 39, 42, 43, 58, 70],
    "pad": [48, 49, 50, 51, 52, 16, 17, 18, 19, 89, 90, 94, 61, 60, 56, 57, 41, 42],
    "comp": [0, 1, 2, 4, 5, 6, 7, 24, 25, 26, 27, 11, 12, 13, 16, 46, 45, 8],
    "arpeggio": [0, 1, 4, 6, 8, 9, 10, 11, 12, 24, 25, 46, 45, 13],
    "melody": [40, 41, 56, 57, 64, 65, 66, 67, 68, 69, 71, 72, 73, 74, 75, 80, 81, 79, 22, 21, 0, 60, 11],
}


# The roles of training blocks from a model's wide_roles_from_block on: every program of
# GENERAL_PROGRAMS, in the roles it plays in music, grouped by GM family (a role draws a
# family first, so that a family with few programs there is heard as often as one with many).
WIDE_ROLES = {
    "bass": {"bass": range(32, 40), "strings": [42, 43], "brass": [58], "reed": [70]},
    "pad": {"organ": range(16, 24), "strings": [41, 42, 44], "ensemble": range(48, 55),
            "brass": [56, 57, 60, 61, 62, 63], "reed": range(64, 72), "pipe": range(72, 80),
            "synth pad": range(88, 96)},
    "comp": {"piano": range(0, 8), "chromatic percussion": range(8, 16), "organ": range(16, 24),
             "guitar": range(24, 32), "strings": [45, 46], "ethnic": range(104, 109)},
    "arpeggio": {"piano": range(0, 8), "chromatic percussion": range(8, 16), "guitar": range(24, 29),
                 "strings": [45, 46]},
    "melody": {"piano": range(0, 8), "chromatic percussion": range(8, 16), "organ": [21, 22, 23],
               "guitar": range(24, 32), "strings": [40, 41, 42], "brass": [56, 57, 59, 60, 61, 62, 63],
               "reed": range(64, 72), "pipe": range(72, 80), "synth lead": range(80, 88),
               "ethnic": range(104, 111)},
}


def role_program(rng, role, wide):
    if not wide:
        return int(rng.choice(ROLE_PROGRAMS[role]))
    families = WIDE_ROLES[role]
    programs = list(families.values())[int(rng.integers(0, len(families)))]
    return int(rng.choice(list(programs)))


def ensemble(rng, seconds, n_min=2, n_max=8, wide=False):
    """2 to 8 instruments on one harmony: bass, pads, comping, arpeggios, melodies.
    Up to three instruments are a bass, a middle voice and maybe a melody. wide: the
    programs of WIDE_ROLES instead of ROLE_PROGRAMS."""
    beat = 60.0 / rng.uniform(60, 170)
    chords = progression(rng, seconds, beat, 3 if rng.random() < 0.15 else 4)
    n = int(rng.integers(n_min, n_max + 1))
    if n_max <= 3:
        roles = ["bass", str(rng.choice(["comp", "pad", "arpeggio"])), "melody"][:n]
    else:
        roles = ["melody", "bass", "comp", "pad", "arpeggio", "melody", "pad", "comp"][:n]
    rng.shuffle(roles)
    parts, scale = {}, scale_of(chords)
    for pi, role in enumerate(roles):
        prog = role_program(rng, role, wide)
        low, high, poly = family(prog)
        dyn = Dynamics(rng)
        notes = []
        mel = int(rng.integers(low + 6, max(low + 7, high - 6)))
        for c in chords:
            if c.start >= seconds:
                break
            end = c.start + c.length
            if role == "bass":
                times, sub = rhythm_grid(rng, c.start, c.length, beat)
                tones = tones_in(c.pcs, low, min(high, low + 24)) or [low]
                for k, t in enumerate(times):
                    p = tones_in([c.root], low, low + 14)[0] if k == 0 and tones_in([c.root], low, low + 14) else int(rng.choice(tones))
                    notes.append([humanize(rng, t, 0.008), t + sub * rng.uniform(0.5, 1.0), p, dyn(t)])
            elif role == "pad":
                for p in voicing(rng, c, max(low, 48), min(high, 84), int(rng.integers(1, min(poly, 3) + 1))):
                    notes.append([humanize(rng, c.start, 0.015), end - rng.uniform(0, 0.1), p, dyn(c.start)])
            elif role == "comp":
                times, sub = rhythm_grid(rng, c.start, c.length, beat)
                size = int(rng.integers(2, max(3, min(poly, 5) + 1)))
                pitches = voicing(rng, c, max(low, 45), min(high, 84), size)
                for t in times:
                    strum = rng.uniform(0, 0.03) if prog in range(24, 32) else 0.0
                    for k, p in enumerate(pitches):
                        notes.append([humanize(rng, t + k * strum / max(1, len(pitches)), 0.006),
                                      t + sub * rng.uniform(0.3, 0.95), p, dyn(t)])
            elif role == "arpeggio":
                tones = tones_in(c.pcs, max(low, 48), min(high, 88))
                sub = beat * rng.choice([0.25, 1 / 3, 0.5])
                t, i = c.start, int(rng.integers(0, 3))
                while t < end - 1e-6 and tones:
                    notes.append([humanize(rng, t, 0.005), t + sub * rng.uniform(0.7, 2.0), tones[i % len(tones)], dyn(t)])
                    t += sub
                    i += 1
            else:
                times, sub = rhythm_grid(rng, c.start, c.length, beat)
                for t in times:
                    if rng.random() < 0.15:
                        continue
                    mel = int(np.clip(mel + rng.choice([-3, -2, -1, 1, 2, 3, 0, 5, -5]), low, high))
                    cand = tones_in(c.pcs if rng.random() < 0.6 else scale, mel - 2, mel + 2) or [mel]
                    mel = int(rng.choice(cand))
                    notes.append([humanize(rng, t, 0.008), t + sub * rng.choice([0.5, 0.9, 1.0, 1.5]), mel, dyn(t, 5)])
        parts[pi] = (prog, clip_notes(notes, seconds, low, high))
    return parts, {}


GUITAR_SHAPES = [[0, 7, 12, 16, 19, 24], [0, 7, 12, 15, 19, 24], [0, 4, 7, 12, 16], [0, 3, 7, 12, 15],
                 [0, 7, 10, 16, 19], [0, 7, 12], [0, 7], [0, 7, 12, 19]]


GUITAR_STYLES = {
    "guitar": ["strum", "power", "arpeggio", "line", "riff"],
    "lines": ["lead", "lead", "dyad"],
    "riffs": ["chug", "chug", "riff"],
    "strums": ["strum", "power"],
    "heavy": ["lead", "lead", "dyad"],   # the lines again, heard through the harshest rig
}
# Double stops under a melody note: third, fourth, fifth, sixth or octave below.
DYAD_BELOW = [3, 4, 5, 7, 8, 9, 12]
RIFF_DEGREES = [0, 0, 0, 3, 5, 6, 7, 10, 12]


def guitar(rng, seconds, programs, texture="guitar"):
    """One or two guitars: strummed chord shapes, power chords (palm-muted or ringing),
    picked arpeggios that let strings ring, single-note lines and riffs; "lines" are
    one guitar's lead lines (held and re-struck notes, legato runs) and double stops, "riffs" are
    low-string riffs (palm-muted chugs, power-chord stabs, pentatonic fills) over one
    repeated bar."""
    beat = 60.0 / rng.uniform(70, 180)
    chords = progression(rng, seconds, beat)
    parts = {}
    n_parts = 1 if rng.random() < 0.7 or texture == "lines" else 2
    for pi in range(n_parts):
        prog = int(rng.choice(programs))
        dyn = Dynamics(rng)
        style = rng.choice(GUITAR_STYLES[texture])
        if style == "chug":
            notes = riff(rng, chords, seconds, beat, dyn)
        elif style in ("lead", "dyad"):
            notes = lead(rng, chords, seconds, beat, dyn, style == "dyad")
        else:
            notes = guitar_part(rng, chords, seconds, beat, dyn, style)
        parts[pi] = (prog, clip_notes(notes, seconds, 40, 88))
    return parts, {}


def guitar_part(rng, chords, seconds, beat, dyn, style):
    notes = []
    scale = scale_of(chords)
    mel = int(rng.integers(52, 72))
    for c in chords:
        if c.start >= seconds:
            break
        end = c.start + c.length
        root = tones_in([c.root], 40, 52)[0]
        if style in ("strum", "power"):
            shape = GUITAR_SHAPES[int(rng.integers(5, 8))] if style == "power" else \
                [s for s in GUITAR_SHAPES[int(rng.integers(0, 5))]]
            pitches = [root + s for s in shape if root + s <= 88]
            if style == "strum":
                pitches = [p if (p % 12) in c.pcs else min(c.pcs, key=lambda q: abs((q - p) % 12)) + 12 * (p // 12)
                           for p in pitches]
            times, sub = rhythm_grid(rng, c.start, c.length, beat)
            muted = style == "power" and rng.random() < 0.5
            for k, t in enumerate(times):
                up = style == "strum" and k % 2 == 1 and rng.random() < 0.5
                spread = rng.uniform(0.005, 0.035) if style == "strum" else rng.uniform(0, 0.01)
                order = pitches[::-1] if up else pitches
                ln = sub * (rng.uniform(0.2, 0.5) if muted else rng.uniform(0.6, 1.0))
                for j, p in enumerate(order):
                    s = t + j * spread / max(1, len(order) - 1)
                    notes.append([humanize(rng, s, 0.003), t + ln, p, dyn(t, -6 if up else 0)])
        elif style == "arpeggio":
            tones = tones_in(c.pcs, root, min(88, root + 24))
            sub = beat * rng.choice([0.25, 1 / 3, 0.5])
            t, i = c.start, 0
            while t < end - 1e-6 and tones:
                notes.append([humanize(rng, t, 0.004), min(end, t + sub * rng.uniform(1, 4)), tones[i % len(tones)], dyn(t)])
                t += sub
                i += 1
        else:
            times, sub = rhythm_grid(rng, c.start, c.length, beat)
            for t in times:
                if style == "riff" and rng.random() < 0.3:
                    p = root
                else:
                    mel = int(np.clip(mel + rng.choice([-3, -2, -1, 1, 2, 3, 0, 5, -5, 7]), 40, 86))
                    cand = tones_in(scale, mel - 1, mel + 1) or [mel]
                    mel = int(rng.choice(cand))
                    p = mel
                notes.append([humanize(rng, t, 0.004), t + sub * rng.choice([0.4, 0.8, 1.0, 1.5]), p, dyn(t)])
    return notes


def lead(rng, chords, seconds, beat, dyn, dyads):
    """A lead line: phrases of stepwise and leaping notes from the scale, legato or
    detached, with long held notes and the same note struck again; with dyads, most
    notes get a double stop below."""
    notes = []
    scale = scale_of(chords)
    if rng.random() < 0.5:  # minor pentatonic or blues over the key's tonic
        tonic = chords[0].root
        scale = sorted({(tonic + d) % 12 for d in ([0, 3, 5, 7, 10] + ([6] if rng.random() < 0.5 else []))})
    low, high = (52, 88) if rng.random() < 0.7 else (45, 80)
    mel = int(rng.integers(low + 5, high - 8))
    legato = rng.uniform(0.3, 1.0)
    t = rng.uniform(0, beat)
    while t < seconds:
        # One phrase, then a rest.
        sub = beat * rng.choice([0.25, 1 / 3, 0.5, 0.5, 1.0])
        for _ in range(int(rng.integers(3, 16))):
            r = rng.random()
            if r < 0.12:
                length = beat * rng.uniform(1.5, 4.0)       # held note
            elif r < 0.2:
                length = sub * rng.uniform(0.3, 0.6)        # staccato
            else:
                length = sub * (rng.uniform(0.95, 1.1) if rng.random() < legato else rng.uniform(0.5, 0.9))
            if rng.random() > 0.15:                          # else: the same note again
                step = int(rng.choice([-2, -1, -1, 1, 1, 2, -3, 3, 4, -4, 5, -5, 7, -7, 12, -12]))
                cand = tones_in(scale, mel + step - 1, mel + step + 1) or [mel + step]
                mel = int(np.clip(rng.choice(cand), low, high))
            v = dyn(t, 4)
            notes.append([humanize(rng, t, 0.005), t + length, mel, v])
            if dyads and rng.random() < 0.75:
                below = mel - int(rng.choice(DYAD_BELOW))
                if below >= 40:
                    notes.append([humanize(rng, t, 0.004), t + length, below, max(6, v - int(rng.integers(0, 15)))])
            t += max(length, sub) if length > sub * 1.2 else sub
            if t >= seconds:
                break
        t += beat * rng.choice([0.5, 1.0, 1.0, 2.0])
    return notes


def riff(rng, chords, seconds, beat, dyn):
    """A one- or two-bar riff on the low strings, repeated and moved with the harmony's
    root now and then: palm-muted chugs on the root, power-chord stabs, pentatonic notes."""
    sub = beat * rng.choice([0.25, 0.5, 0.5])
    steps = int(round(4 * beat / sub)) * int(rng.choice([1, 1, 2]))
    pattern = []
    for k in range(steps):
        r = rng.random()
        if k and r < 0.15:
            pattern.append(None)                                       # rest
        elif r < 0.55:
            pattern.append(("chug", 0))
        elif r < 0.75:
            pattern.append(("power", 0))
        else:
            pattern.append(("note", int(rng.choice(RIFF_DEGREES))))
    follow = rng.random() < 0.6
    key_root = tones_in([chords[0].root], 40, 51)[0]
    muted = rng.uniform(0.25, 0.5)
    notes = []
    t, k = 0.0, 0
    while t < seconds:
        c = chord_at(chords, t)
        root = tones_in([c.root], 40, 51)[0] if follow else key_root
        step = pattern[k % len(pattern)]
        if step is not None:
            kind, deg = step
            held = pattern[(k + 1) % len(pattern)] is None
            length = sub * (rng.uniform(1.5, 2.0) if held else (muted if kind == "chug" else rng.uniform(0.6, 1.0)))
            accent = 8 if k % (len(pattern) // 2 or 1) == 0 else 0
            pitches = [root] if kind == "chug" else [root, root + 7] + ([root + 12] if rng.random() < 0.4 else []) \
                if kind == "power" else [root + deg + (12 if rng.random() < 0.3 else 0)]
            for j, p in enumerate(pitches):
                notes.append([humanize(rng, t + j * 0.004, 0.003), t + length, p, dyn(t, accent)])
        t += sub
        k += 1
    return notes


# --- mma ---

_GROOVES = None


def grooves():
    """Groove names of mma's standard library (intros, endings and metronomes left out)."""
    global _GROOVES
    if _GROOVES is None:
        names = []
        for path in sorted(glob.glob("/usr/share/mma/lib/stdlib/*.mma")):
            for line in open(path, errors="replace"):
                m = re.match(r"\s*DefGroove\s+(\S+)", line)
                if m and not re.search(r"intro|end|metronome|fill", m.group(1), re.I):
                    names.append(m.group(1))
        _GROOVES = sorted(set(names))
    return _GROOVES


def mma_piece(rng, seconds):
    """A groove from mma's library over a generated progression; returns the non-drum
    channels as {channel: (program, notes)} and the groove's name."""
    tempo = float(rng.uniform(60, 170))
    beat = 60.0 / tempo
    chords = progression(rng, seconds + 8 * beat * 4, beat)
    for attempt in range(6):
        groove = str(rng.choice(grooves()))
        bar_chords = []
        bar, t = [], 0.0
        # mma takes one line per bar: split each bar into chords by their lengths.
        for c in chords:
            if c.length < beat * 4 - 1e-6:
                bar.append(c.name)
                if len(bar) == 2:
                    bar_chords.append(bar)
                    bar = []
            else:
                if bar:
                    bar_chords.append(bar + [bar[-1]][: 2 - len(bar)])
                    bar = []
                for _ in range(int(round(c.length / (beat * 4)))):
                    bar_chords.append([c.name])
        lines = [f"Tempo {tempo:.1f}", f"Groove {groove}"]
        lines += [f"{i + 1} " + " ".join(b) for i, b in enumerate(bar_chords)]
        with tempfile.TemporaryDirectory() as tmp:
            src, out = os.path.join(tmp, "p.mma"), os.path.join(tmp, "p.mid")
            with open(src, "w") as f:
                f.write("\n".join(lines) + "\n")
            r = subprocess.run(["mma", src, "-f", out], capture_output=True, text=True)
            if r.returncode != 0 or not os.path.exists(out):
                continue
            parts = read_midi_parts(out, seconds)
        if sum(len(n) for _, n in parts.values()) >= 20:
            return parts, groove
    return {}, None


def read_midi_parts(path, seconds):
    """Notes per non-drum channel of a MIDI file, in seconds: {channel: (program, notes)}."""
    mid = mido.MidiFile(path)
    t = 0.0
    progs, held, notes = {}, {}, {}
    for msg in mid:
        t += msg.time
        if msg.type == "program_change":
            progs.setdefault(msg.channel, msg.program)
        if msg.type not in ("note_on", "note_off") or msg.channel == 9:
            continue
        key = (msg.channel, msg.note)
        if msg.type == "note_on" and msg.velocity > 0:
            if key in held:
                s, v = held.pop(key)
                notes.setdefault(msg.channel, []).append([s, t, msg.note, v])
            held[key] = (t, msg.velocity)
        elif key in held:
            s, v = held.pop(key)
            notes.setdefault(msg.channel, []).append([s, t, msg.note, v])
    return {ch: (progs.get(ch, 0), clip_notes(ns, seconds)) for ch, ns in notes.items() if ns}


def fit_range(notes, low, high):
    """Moves notes by octaves into a range (an instrument that cannot reach them plays them there)."""
    out = []
    for n in notes:
        p = n[2]
        while p < low:
            p += 12
        while p > high:
            p -= 12
        if low <= p <= high:
            out.append([n[0], n[1], p, n[3]])
    return dedupe(out)


def pedal_with_harmony(rng, notes, seconds):
    """Legato pedal changed every one or two beats' worth of onsets clusters."""
    onsets = sorted({round(n[0], 1) for n in notes})
    spans, t = [], rng.uniform(0, 1)
    while t < seconds:
        length = rng.uniform(0.8, 3.5)
        up = min(seconds, t + length)
        nxt = [o for o in onsets if o >= up]
        if nxt:
            up = min(seconds, nxt[0] + rng.uniform(-0.02, 0.02))
        spans.append((t, up))
        t = up + rng.uniform(0.03, 0.12)
    return spans


def scale_velocities(rng, parts):
    for prog, notes in parts.values():
        gain, shift = rng.uniform(0.6, 1.3), rng.uniform(-20, 15)
        for n in notes:
            n[3] = int(np.clip(n[3] * gain + shift, 6, 127))
    return parts
