"""Generates note material: melodies, scales, arpeggios, chords, repeated notes,
intervals and free polyphony, with velocities across the range, tempos from slow
to fast and note lengths from staccato to long held notes.

A note is (start seconds, end seconds, MIDI pitch, velocity 1..127, part index).
"""
import numpy as np

MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]
PENTA = [0, 2, 4, 7, 9]
CHORDS = [[0, 4, 7], [0, 3, 7], [0, 4, 7, 11], [0, 3, 7, 10], [0, 4, 7, 10], [0, 5, 7],
          [0, 7], [0, 7, 12], [0, 3, 6], [0, 4, 8], [0, 2, 7], [0, 4, 7, 14]]


class Part:
    """One instrument line: pitch range and how many notes it may hold at once."""

    def __init__(self, low, high, max_poly, pedal=False):
        self.low, self.high, self.max_poly, self.pedal = low, high, max_poly, pedal


def _scale_pitches(rng, low, high):
    root = rng.integers(0, 12)
    steps = [MAJOR, MINOR, PENTA, list(range(12))][rng.choice(4, p=[0.4, 0.3, 0.15, 0.15])]
    return [p for p in range(low, high + 1) if (p - root) % 12 in steps]


def _lengths(rng, beat, n):
    """Note durations for n notes: staccato, normal or held."""
    style = rng.choice(3, p=[0.3, 0.45, 0.25])
    if style == 0:
        return np.clip(rng.uniform(0.04, 0.5, n) * beat, 0.03, None)
    if style == 1:
        return rng.uniform(0.6, 1.0, n) * beat
    return rng.uniform(1.0, 4.0, n) * beat


def _velocities(rng, n):
    level = rng.uniform(25, 120)
    spread = rng.uniform(3, 25)
    return np.clip(rng.normal(level, spread, n), 8, 127).astype(int)


def _segment(rng, part, t0, beat):
    """One musical figure starting at t0; returns notes and its end time."""
    scale = _scale_pitches(rng, part.low, part.high)
    if len(scale) < 3:
        scale = list(range(part.low, part.high + 1))
    kind = rng.choice(7, p=[0.22, 0.12, 0.14, 0.14, 0.08, 0.1, 0.2] if part.max_poly > 1
                      else [0.4, 0.2, 0.15, 0.0, 0.12, 0.13, 0.0])
    notes = []
    step = beat * rng.choice([0.25, 0.5, 0.5, 1.0, 1.0, 2.0])
    n = int(rng.integers(4, 17))
    if kind == 0:  # melody: random walk on the scale
        i = int(rng.integers(0, len(scale)))
        pitches = []
        for _ in range(n):
            i = int(np.clip(i + rng.choice([-3, -2, -1, -1, 1, 1, 2, 3, 0, 5, -5]), 0, len(scale) - 1))
            pitches.append(scale[i])
        onsets = t0 + np.cumsum(np.r_[0, rng.choice([0.5, 1, 1, 1, 2], n - 1)]) * step
    elif kind == 1:  # scale run
        i = int(rng.integers(0, max(1, len(scale) - n)))
        pitches = scale[i:i + n] if rng.random() < 0.5 else scale[i:i + n][::-1]
        onsets = t0 + np.arange(len(pitches)) * step
    elif kind == 2:  # arpeggio
        root = int(rng.integers(part.low, max(part.low + 1, part.high - 15)))
        shape = CHORDS[rng.integers(0, len(CHORDS))]
        seq = [root + s + 12 * o for o in range(3) for s in shape if root + s + 12 * o <= part.high]
        pitches = (seq + seq[-2:0:-1]) * 2
        pitches = pitches[:n]
        onsets = t0 + np.arange(len(pitches)) * step
    elif kind == 3:  # block chords
        pitches, onsets = [], []
        t = t0
        for _ in range(int(rng.integers(2, 7))):
            root = int(rng.integers(part.low, max(part.low + 1, part.high - 12)))
            shape = CHORDS[rng.integers(0, len(CHORDS))]
            chord = [root + s for s in shape if root + s <= part.high][:part.max_poly]
            pitches += chord
            onsets += [t + rng.uniform(0, 0.02) for _ in chord]
            t += step * rng.choice([1, 2, 2, 4])
        onsets = np.array(onsets)
    elif kind == 4:  # repeated notes
        p = scale[rng.integers(0, len(scale))]
        pitches = [p] * n
        onsets = t0 + np.arange(n) * step * rng.choice([0.5, 1.0])
    elif kind == 5:  # intervals, narrow and wide, as pairs or successive notes
        pitches, onsets = [], []
        t = t0
        together = part.max_poly > 1 and rng.random() < 0.5
        for _ in range(n // 2):
            a = int(rng.integers(part.low, part.high))
            b = int(np.clip(a + rng.choice([1, 2, 3, 4, 5, 7, 9, 12, 16, 19, 24]) * rng.choice([-1, 1]),
                            part.low, part.high))
            pitches += [a, b]
            onsets += [t, t + (rng.uniform(0, 0.02) if together else step)]
            t += step * (1 if together else 2)
        onsets = np.array(onsets)
    else:  # free polyphony: independent voices
        pitches, onsets = [], []
        voices = int(rng.integers(2, part.max_poly + 1))
        span = n * step
        for _ in range(voices):
            m = int(rng.integers(2, n + 1))
            pitches += list(rng.choice(scale, m))
            onsets += list(t0 + np.sort(rng.uniform(0, span, m)))
        onsets = np.array(onsets)
    lengths = _lengths(rng, step if kind != 3 else step * 2, len(pitches))
    if kind == 6 or kind == 3:
        lengths = _lengths(rng, beat * rng.choice([1, 2, 4]), len(pitches))
    vels = _velocities(rng, len(pitches))
    for p, on, ln, v in zip(pitches, onsets, lengths, vels):
        notes.append([float(on), float(on + ln), int(p), int(v)])
    end = max(n[1] for n in notes) if notes else t0
    return notes, end


def _limit_polyphony(notes, max_poly):
    """Drops notes that would exceed max_poly sounding notes, and overlaps of one pitch."""
    kept = []
    for n in sorted(notes, key=lambda x: x[0]):
        sounding = [k for k in kept if k[0] <= n[0] < k[1]]
        if any(k[2] == n[2] for k in sounding):
            same = [k for k in sounding if k[2] == n[2]][0]
            if n[0] - same[0] < 0.06:
                continue
            same[1] = n[0] - 0.005  # re-strike cuts the earlier note
            sounding = [k for k in sounding if k is not same]
        if len(sounding) >= max_poly:
            continue
        kept.append(n)
    return kept


def _pedal(rng, duration):
    """Sustain pedal intervals (down, up) over the piece."""
    spans, t = [], rng.uniform(0, 2)
    while t < duration:
        down = rng.uniform(0.5, 5)
        spans.append((t, min(duration, t + down)))
        t += down + rng.uniform(0.05, 4)
    return spans


def generate(rng, parts, duration):
    """Notes for every part over about `duration` seconds, plus pedal spans per part.

    Returns (notes, pedals): notes as [start, end, pitch, velocity, part],
    pedals as {part: [(down, up)]}; note ends already include the pedal's hold,
    which is what the sounding note (and its label) is.
    """
    all_notes, pedals, played = [], {}, {}
    for pi, part in enumerate(parts):
        t = rng.uniform(0, 1.0)
        notes = []
        while t < duration - 1:
            beat = 60.0 / rng.uniform(50, 200)
            seg, end = _segment(rng, part, t, beat)
            notes += seg
            gap = rng.choice([0.0, 0.0, 0.1, 0.3, 1.0, 2.0])
            t = max(t + 0.2, min(end, t + (end - t) * rng.uniform(0.6, 1.0))) + gap
        notes = [n for n in notes if n[0] < duration - 0.5]
        for n in notes:
            n[1] = min(n[1], duration)
        notes = _limit_polyphony(notes, part.max_poly)
        played[pi] = [list(n) for n in notes]
        if part.pedal and rng.random() < 0.7:
            spans = _pedal(rng, duration)
            pedals[pi] = spans
            for n in notes:
                for down, up in spans:
                    if down <= n[1] < up:
                        n[1] = max(n[1], min(up, n[0] + 8.0))
            notes = _cut_same_pitch(notes)
        all_notes += [n + [pi] for n in notes]
    return sorted(all_notes, key=lambda x: (x[0], x[2])), pedals, played


def _cut_same_pitch(notes):
    """A held (pedalled) note ends where the same pitch is struck again."""
    notes = sorted(notes, key=lambda x: (x[2], x[0]))
    for a, b in zip(notes, notes[1:]):
        if a[2] == b[2] and a[1] > b[0]:
            a[1] = max(a[0] + 0.02, b[0] - 0.005)
    return sorted(notes, key=lambda x: x[0])
