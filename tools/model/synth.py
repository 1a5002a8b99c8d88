"""The pipeline's own timbres (additive, FM, plucked strings, piano-like tones)
and the effects used on top of any audio: a guitar rig's distortion, EQ, room reverb, noise."""
import numpy as np
from scipy.signal import butter, fftconvolve, resample_poly, sosfilt

SR = 16000


def midi_hz(p, cents=0.0):
    return 440.0 * 2.0 ** ((p - 69 + cents / 100.0) / 12.0)


class Patch:
    """Random parameters of one synthesized instrument."""

    KINDS = ["additive", "fm", "pluck", "piano"]
    STRUCK = ("pluck", "piano", "bright")
    # The timbres the sampled sets render least alike, for the blocks with widened roles:
    # struck bars, plucked strings with a body, bowed (saw) and blown (pulse) tones.
    WIDE_KINDS = ["bars", "body", "bowed", "blown"]
    SUSTAINED = ("additive", "fm", "bowed", "blown")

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
        if self.kind in self.WIDE_KINDS:
            self._wide(rng)

    def _wide(self, rng):
        u = rng.uniform
        self.bright = u(0, 1)
        if self.kind in ("bars", "body"):
            self.attack = u(0.0005, 0.005)
            self.decay = u(0.2, 5.0)
            self.damp = u(0.2, 2.5)
        else:
            self.attack = u(0.02, 0.3)
            self.decay = u(0.1, 2.0)                 # the swell down to the sustained level
            self.sustain = u(0.45, 1.0)
        if self.kind == "bars":
            # Ratios of a free bar's modes, of bars tuned to an octave and a twelfth or to a
            # double octave (xylophone, marimba and vibraphone), each detuned a little.
            modes = [[1.0, 2.756, 5.404, 8.933, 13.34], [1.0, 3.0, 6.1, 10.2], [1.0, 4.0, 9.2, 16.0]][int(rng.integers(0, 3))]
            self.modes = [r * u(0.985, 1.015) if r > 1 else r for r in modes]
            self.mode_gains = [u(0.2, 1.0) for _ in modes]
        elif self.kind == "body":
            self.pluck_pos = u(0.06, 0.4)            # from the bridge: which harmonics the pluck leaves out
            self.body = [(u(90, 250), u(4, 12), u(2, 8)), (u(180, 550), u(4, 12), u(2, 8))]
            self.body += [(u(500, 4000), u(-6, 10), u(2, 10)) for _ in range(int(rng.integers(1, 4)))]
        else:
            self.pulse_width = u(0.1, 0.5)
            self.formants = [(u(250, 900), u(4, 16), u(1.5, 6)), (u(900, 2500), u(2, 14), u(1.5, 8))]
            self.formants += [(u(2500, 6000), u(0, 10), u(2, 8)) for _ in range(int(rng.integers(0, 2)))]
            self.vib_cents = u(0, 30)
            self.vib_rate = u(4.0, 6.5)
            self.vib_delay = u(0.05, 0.6)
            self.breath = u(0.01, 0.15)


def _envelope(patch, n_on, n_total, vel):
    t = np.arange(n_total) / SR
    a = max(1, int(patch.attack * SR))
    env = np.ones(n_total)
    env[:a] = np.linspace(0, 1, a)[: min(a, n_total)] if a <= n_total else np.linspace(0, 1, n_total)
    if patch.kind in Patch.SUSTAINED:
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
    if patch.kind in Patch.WIDE_KINDS:
        y = _wide_tone(patch, f0, t, vel01, rng)
    elif patch.kind == "fm":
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


def _partials(ratios, gains, f0, t, rng, phase=None):
    """A sum of sines at f0 times each ratio (those below the top of the band), with
    time-varying or constant gains; phase: the fundamental's phase (vibrato) instead of 2 pi f0 t."""
    y = np.zeros(len(t))
    for r, g in zip(ratios, gains):
        if f0 * r >= SR / 2 - 200:
            break
        arg = r * phase if phase is not None else 2 * np.pi * f0 * r * t
        y += g * np.sin(arg + rng.uniform(0, 6.28))
    return y


def _wide_tone(patch, f0, t, vel01, rng):
    """The tone of one note of the WIDE_KINDS before its envelope; brighter with velocity."""
    tilt = 0.4 + 2.2 * (1 - patch.bright) / (0.6 + vel01)     # how fast upper partials fall off
    if patch.kind == "bars":
        gains = [g * r ** -tilt * np.exp(-t * patch.damp * (r - 1) * f0 / 800.0)
                 for r, g in zip(patch.modes, patch.mode_gains)]
        return _partials(patch.modes, gains, f0, t, rng)
    hs = np.arange(1, int(min(60, (SR / 2 - 200) / f0)) + 1)
    if patch.kind == "body":
        gains = [abs(np.sin(np.pi * h * patch.pluck_pos)) * h ** -tilt * np.exp(-t * patch.damp * (h - 1) * f0 / 800.0)
                 for h in hs]
        y = _partials(hs, gains, f0, t, rng)
        return _filters(y, [peaking(f, g, q) for f, g, q in patch.body])
    # Bowed (saw) or blown (pulse), with delayed vibrato, breath noise and formants.
    ramp = np.clip((t - patch.vib_delay) / 0.3, 0, 1)
    cents = patch.vib_cents * ramp * np.sin(2 * np.pi * patch.vib_rate * t)
    phase = 2 * np.pi * np.cumsum(f0 * 2 ** (cents / 1200)) / SR
    if patch.kind == "bowed":
        gains = [h ** -(1 + tilt * 0.5) for h in hs]
    else:
        gains = [max(abs(np.sin(np.pi * h * patch.pulse_width)), 0.05) * h ** -(1 + tilt * 0.5) for h in hs]
    y = _partials(hs, gains, f0, t, rng, phase)
    breath = rng.standard_normal(len(t)) * patch.breath * np.sqrt((y ** 2).mean() + 1e-12)
    y = y + _filters(breath, [butter(2, [min(f0, 2000), min(f0 * 6, SR / 2 - 500)], "bandpass", fs=SR, output="sos")])
    return _filters(y, [peaking(f, g, q) for f, g, q in patch.formants])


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


def peaking(f0, gain_db, q, rate=SR):
    """A peaking-EQ biquad (second-order sections) at f0 Hz: a resonance, or a notch when gain_db < 0."""
    a = 10 ** (gain_db / 40)
    w = 2 * np.pi * min(f0, rate * 0.45) / rate
    alpha = np.sin(w) / (2 * q)
    b0, b1, b2 = 1 + alpha * a, -2 * np.cos(w), 1 - alpha * a
    a0, a1, a2 = 1 + alpha / a, -2 * np.cos(w), 1 - alpha / a
    return np.array([[b0 / a0, b1 / a0, b2 / a0, 1.0, a1 / a0, a2 / a0]])


def _filters(x, sections):
    return sosfilt(np.vstack(sections), x)


# Clipping curves of amps and pedals: a tube-like soft clipper, a hard clipper (op-amp
# and diode pedals), an asymmetric one (a biased stage: even harmonics), a rectifying
# fuzz (folds the negative half up: the octave above) and two soft stages with a
# coupling filter between them.
AMP_CURVES = ("soft", "hard", "asym", "fuzz", "stages")
HARSH_CURVES = ("hard", "fuzz", "stages")
OVERSAMPLE = 4   # the clipper's harmonics above 8 kHz would otherwise fold back as inharmonic tones


def amp_settings(rng, harsh=False):
    """Random settings of a guitar rig: a pedal or preamp's tight low cut and mid boost
    before the drive, a clipping curve, drive from crunch (about 8 dB) to saturated
    (50 dB), and a cabinet (its low resonance, mid scoop, presence peak, cone breakup
    and roll-off). harsh: the heaviest settings (saturated drive into the hard, fuzz or
    two-stage curves, strong boost and a bright cabinet)."""
    u = rng.uniform
    curve = str(rng.choice(HARSH_CURVES if harsh else AMP_CURVES))
    return dict(
        curve=curve,
        drive_db=round(float(u(38, 50) if harsh else u(8, 50)), 2),
        low_cut_hz=round(float(u(250, 700) if harsh else u(60, 600)), 1),
        mid_hz=round(float(u(600, 1500)), 1), mid_db=round(float(u(6, 15) if harsh else u(0, 12)), 2),
        mid_q=round(float(u(0.5, 1.5)), 2),
        bias=round(float(u(-0.4, 0.4)), 3), negative_limit=round(float(u(0.25, 0.7)), 3),
        fuzz_mix=round(float(u(0.4, 0.85)), 3), stage_split=round(float(u(0.3, 0.7)), 3),
        coupling_hz=round(float(u(80, 400)), 1), between_lowpass_hz=round(float(u(3000, 8000)), 1),
        cab_low_hz=round(float(u(70, 140)), 1), cab_low_db=round(float(u(2, 9)), 2), cab_low_q=round(float(u(1, 3)), 2),
        cab_scoop_hz=round(float(u(300, 900)), 1), cab_scoop_db=round(float(-u(0, 9)), 2),
        presence_hz=round(float(u(1500, 4000)), 1), presence_db=round(float(u(4, 9) if harsh else u(0, 8)), 2),
        breakup=[(round(float(u(2000, 6000)), 1), round(float(u(-6, 6)), 2)) for _ in range(int(rng.integers(1, 4)))],
        rolloff_hz=round(float(u(4500, 6500) if harsh else u(3000, 6500)), 1),
        rolloff_order=int(rng.choice([4, 6, 8])))


def _clip(u, s):
    if s["curve"] == "soft":
        return np.tanh(u + s["bias"]) - np.tanh(s["bias"])
    if s["curve"] == "hard":
        return np.clip(u, -1, 1)
    if s["curve"] == "asym":
        k = s["negative_limit"]
        return np.where(u >= 0, np.tanh(u), k * np.tanh(u / k))
    if s["curve"] == "fuzz":
        m = s["fuzz_mix"]
        return np.clip((1 - m) * u + m * np.abs(u), -1, 1)
    raise ValueError(s["curve"])


def distort(x, s):
    """A guitar rig (amp_settings) on audio: low cut and mid boost, the drive into the
    clipping curve (oversampled), and the cabinet, all made of the pipeline's own filters."""
    rate = SR * OVERSAMPLE
    y = _filters(x, [butter(2, s["low_cut_hz"], "highpass", fs=SR, output="sos"),
                     peaking(s["mid_hz"], s["mid_db"], s["mid_q"])])
    y = resample_poly(y / (np.abs(y).max() + 1e-9), OVERSAMPLE, 1)
    gain = 10 ** (s["drive_db"] / 20)
    if s["curve"] == "stages":
        g1 = gain ** s["stage_split"]
        y = np.tanh(g1 * y + s["bias"]) - np.tanh(s["bias"])
        y = _filters(y, [butter(1, s["coupling_hz"], "highpass", fs=rate, output="sos"),
                         butter(1, s["between_lowpass_hz"], "lowpass", fs=rate, output="sos")])
        y = np.tanh(gain / g1 * y / (np.abs(y).max() + 1e-9))
    else:
        y = _clip(gain * y, s)
    y = resample_poly(y, 1, OVERSAMPLE)[: len(x)]
    cab = [butter(2, 30, "highpass", fs=SR, output="sos"),   # the fuzz's and biased stages' DC
           butter(2, s["cab_low_hz"] * 0.7, "highpass", fs=SR, output="sos"),
           peaking(s["cab_low_hz"], s["cab_low_db"], s["cab_low_q"]),
           peaking(s["cab_scoop_hz"], s["cab_scoop_db"], 0.8),
           peaking(s["presence_hz"], s["presence_db"], 1.5)]
    cab += [peaking(f, g, 6.0) for f, g in s["breakup"]]
    cab.append(butter(s["rolloff_order"], s["rolloff_hz"], "lowpass", fs=SR, output="sos"))
    return _filters(y, cab)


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
