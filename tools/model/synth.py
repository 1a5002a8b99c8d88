"""The pipeline's own timbres (additive, FM, plucked strings, piano-like tones)
and the effects used on top of any audio: distortion, EQ, room reverb, noise."""
import numpy as np
from scipy.signal import fftconvolve

SR = 16000


def midi_hz(p, cents=0.0):
    return 440.0 * 2.0 ** ((p - 69 + cents / 100.0) / 12.0)


class Patch:
    """Random parameters of one synthesized instrument."""

    KINDS = ["additive", "fm", "pluck", "piano"]
    STRUCK = ("pluck", "piano", "bright")

    def __init__(self, rng, kind=None):
        self.kind = kind or self.KINDS[rng.integers(0, len(self.KINDS))]
        self.slope = rng.uniform(0.6, 2.2)          # harmonic amplitude ~ 1/h^slope
        self.odd = rng.uniform(0.2, 1.0)            # weight of even harmonics
        self.attack = rng.uniform(0.002, 0.06) if self.kind in ("additive", "fm") else rng.uniform(0.001, 0.006)
        self.decay = rng.uniform(0.3, 4.0)
        self.sustain = rng.uniform(0.2, 0.9) if self.kind in ("additive", "fm") else 0.0
        self.release = rng.uniform(0.03, 0.3)
        self.inharm = rng.uniform(0.0, 4e-4) if self.kind == "piano" else rng.uniform(0, 5e-5)
        self.ratio = rng.choice([1.0, 2.0, 3.0, 0.5, 1.0])
        self.index = rng.uniform(0.5, 5.0)
        self.vibrato = rng.uniform(0, 12) if rng.random() < 0.4 and self.kind in ("additive", "fm") else 0.0
        self.noise = rng.uniform(0, 0.08)
        self.damp = rng.uniform(0.5, 3.0)           # how much faster high partials die
        if self.kind == "bright":
            # Strong upper partials that ring on: the octave and twelfth are as loud as the note.
            self.slope = rng.uniform(0.15, 0.7)
            self.odd = rng.uniform(0.7, 1.2)
            self.damp = rng.uniform(0.05, 0.6)
            self.inharm = rng.uniform(0.0, 1.5e-4)


def _envelope(patch, n_on, n_total, vel):
    t = np.arange(n_total) / SR
    a = max(1, int(patch.attack * SR))
    env = np.ones(n_total)
    env[:a] = np.linspace(0, 1, a)[: min(a, n_total)] if a <= n_total else np.linspace(0, 1, n_total)
    if patch.kind in ("additive", "fm"):
        dec = patch.sustain + (1 - patch.sustain) * np.exp(-np.maximum(t - patch.attack, 0) * 3 / patch.decay)
    else:  # struck or plucked: fast then slow decay, louder notes decay a little faster
        d = patch.decay * (1.3 - 0.5 * vel)
        dec = 0.6 * np.exp(-t * 8 / d) + 0.4 * np.exp(-t * 1.5 / d)
    env = env * dec
    if n_total > n_on:
        r = n_total - n_on
        env[n_on:] *= np.exp(-np.arange(r) / (patch.release * SR) * 5)
    return env


def render_note(patch, pitch, vel01, dur, cents, rng):
    """One note of `dur` seconds (plus release) at velocity 0..1."""
    f0 = midi_hz(pitch, cents)
    n_on = max(16, int(dur * SR))
    n_total = n_on + int(patch.release * SR)
    t = np.arange(n_total) / SR
    env = _envelope(patch, n_on, n_total, vel01)
    if patch.vibrato > 0:
        phase_mod = (patch.vibrato / 100.0) * np.log(2) / 12 * np.sin(2 * np.pi * 5.5 * t) * f0 / 5.5
    else:
        phase_mod = 0.0
    if patch.kind == "fm":
        mod = patch.index * (0.4 + 0.6 * vel01) * np.exp(-t / max(patch.decay, 0.1))
        y = np.sin(2 * np.pi * f0 * t + phase_mod + mod * np.sin(2 * np.pi * f0 * patch.ratio * t))
    else:
        hmax = int(min(40, (SR / 2 - 200) / f0))
        y = np.zeros(n_total)
        bright = 0.5 + vel01
        for h in range(1, hmax + 1):
            fh = f0 * h * np.sqrt(1 + patch.inharm * h * h)
            if fh >= SR / 2 - 200:
                break
            amp = h ** (-patch.slope / bright) * (patch.odd if h % 2 == 0 else 1.0)
            if patch.kind in Patch.STRUCK:
                amp_t = np.exp(-t * patch.damp * (h - 1) * f0 / 800.0)
            else:
                amp_t = 1.0
            y += amp * amp_t * np.sin(2 * np.pi * fh * t + phase_mod * h + rng.uniform(0, 6.28))
    y *= env
    if patch.noise > 0:  # hammer, pick or breath noise at the start
        k = min(n_total, int(0.02 * SR))
        y[:k] += patch.noise * rng.standard_normal(k) * np.linspace(1, 0, k) * np.abs(y).max()
    return y * (0.1 + 0.9 * vel01) ** 1.5


def render_song(notes, patches, duration, rng, cents_by_part):
    out = np.zeros(int((duration + 2) * SR))
    for on, off, pitch, vel, part in notes:
        y = render_note(patches[part], pitch, vel / 127.0, off - on, cents_by_part[part], rng)
        s = int(on * SR)
        e = min(len(out), s + len(y))
        out[s:e] += y[: e - s]
    return out[: int(duration * SR)]


def eq_curve(rng, n_fft_bins, strength=1.0):
    """A smooth random gain curve over frequency (log-frequency bumps, tilt, optional band limits)."""
    f = np.linspace(0, SR / 2, n_fft_bins)
    lf = np.log2(np.maximum(f, 20.0))
    g_db = rng.uniform(-6, 6) * strength * (lf - 10) / 4  # tilt around 1 kHz
    for _ in range(rng.integers(1, 4)):
        c, w, a = rng.uniform(6, 12.5), rng.uniform(0.3, 1.5), rng.uniform(-9, 9) * strength
        g_db += a * np.exp(-0.5 * ((lf - c) / w) ** 2)
    g = 10 ** (g_db / 20)
    if rng.random() < 0.3:
        g *= 1 / (1 + (np.maximum(f, 1) / rng.uniform(2500, 7000)) ** 4)
    if rng.random() < 0.3:
        g *= 1 / (1 + (rng.uniform(40, 150) / np.maximum(f, 1)) ** 2)
    return g


def apply_eq(x, g_fn_rng, strength=1.0):
    n = len(x)
    spec = np.fft.rfft(x)
    spec *= eq_curve(g_fn_rng, len(spec), strength)
    return np.fft.irfft(spec, n)


def distort(x, rng):
    """Amp-like distortion: pre-emphasis, drive into an asymmetric soft clipper, cabinet-like EQ."""
    n = len(x)
    spec = np.fft.rfft(x)
    f = np.linspace(0, SR / 2, len(spec))
    spec *= 1 / (1 + (rng.uniform(80, 300) / np.maximum(f, 1)) ** 2)   # tighten the low end
    spec *= 1 + rng.uniform(0, 3) * np.exp(-0.5 * ((np.log2(np.maximum(f, 20)) - np.log2(rng.uniform(700, 2000))) / 0.7) ** 2)
    y = np.fft.irfft(spec, n)
    y = y / (np.abs(y).max() + 1e-9)
    drive = 10 ** rng.uniform(0.7, 2.0)
    bias = rng.uniform(-0.3, 0.3)
    y = np.tanh(drive * y + bias) - np.tanh(bias)
    if rng.random() < 0.5:
        y = np.clip(y * rng.uniform(1, 2), -1, 1)
    spec = np.fft.rfft(y)
    cab = 1 / (1 + (f / rng.uniform(2500, 5500)) ** 6)
    cab *= 1 - rng.uniform(0, 0.6) * np.exp(-0.5 * ((np.log2(np.maximum(f, 20)) - np.log2(rng.uniform(400, 900))) / 0.6) ** 2)
    spec *= cab
    return np.fft.irfft(spec, n)


def room_ir(rng):
    rt60 = rng.uniform(0.15, 1.6)
    n = int(rt60 * SR)
    t = np.arange(n) / SR
    ir = rng.standard_normal(n) * np.exp(-6.9 * t / rt60)
    ir = apply_eq(ir, rng, 1.0) if rng.random() < 0.5 else ir
    ir[: int(0.005 * SR)] *= np.linspace(0, 1, int(0.005 * SR))
    ir /= np.sqrt((ir ** 2).sum()) + 1e-9
    return ir


def reverb(x, rng):
    wet = rng.uniform(0.1, 0.6)
    y = fftconvolve(x, room_ir(rng))[: len(x)]
    y *= np.sqrt((x ** 2).mean() / max((y ** 2).mean(), 1e-12))
    return (1 - wet) * x + wet * y


def add_noise(x, rng):
    snr = rng.uniform(15, 60)
    noise = rng.standard_normal(len(x))
    if rng.random() < 0.5:  # pink-ish
        spec = np.fft.rfft(noise)
        spec /= np.sqrt(np.maximum(np.arange(len(spec)), 1))
        noise = np.fft.irfft(spec, len(x))
    p = (x ** 2).mean()
    noise *= np.sqrt(p / max((noise ** 2).mean(), 1e-12) / 10 ** (snr / 10))
    return x + noise
