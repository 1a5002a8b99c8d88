"""The plug-in's path around the model, in Python: preprocessing before the model,
the activation decoder after it, the sensitivity filter, and mir_eval scoring."""
import numpy as np
import mir_eval

SR = 16000
HOP = 384
LEAD = 768
ONSET_THRESHOLD = 0.1
FRAME_THRESHOLD = 0.3
MIN_NOTE_FRAMES = 2
END_GAP_FRAMES = 1
TIME_OFFSET = 0.012


def preprocess(audio):
    """768 leading zeros, then peak normalised to 1/1.05 (silence stays unscaled)."""
    buf = np.concatenate([np.zeros(LEAD, np.float32), audio.astype(np.float32)])
    lo, hi = buf.min(), buf.max()
    peak = -lo if -lo > hi else hi
    if peak != 0:
        buf *= np.float32(0.9523809523809523 / peak)
    if len(buf) < 2048:
        buf = np.concatenate([buf, np.zeros(2048 - len(buf), np.float32)])
    return buf


def decode(onset, note, velocity):
    """Notes (start frame, end frame, row, strength, velocity) from [88, F] activations."""
    F = onset.shape[1]
    if F < 5 or np.isnan(onset[0, 0]):
        return []
    rows, frames = np.nonzero(onset > ONSET_THRESHOLD)  # row-major: by row, then frame
    cands = [[int(f), 0, int(r), float(onset[r, f]), 0.0] for r, f in zip(rows, frames)]
    for c in cands:
        k = min(max(c[0] - 1, 0), F - 3)
        r = c[2]
        c[4] = float(np.float32((velocity[r, k + 1] + velocity[r, k] + velocity[r, k + 2]) * np.float32(0.33333334)))
    merged = set()
    for i, c in enumerate(cands):
        if i in merged:
            continue
        start, r = c[0], c[2]
        j = i + 1
        nxt = cands[j][0] if j < len(cands) and cands[j][2] == r else F
        min_run = 4 if r <= 16 else (3 if r <= 24 else 0)
        k, s = start, 0
        while True:
            stopped = False
            while k < nxt:
                if k - start >= min_run and s >= END_GAP_FRAMES + 1:
                    stopped = True
                    break
                s = s + 1 if FRAME_THRESHOLD > note[r, k] else 0
                k += 1
            if stopped:
                e = k - s
                break
            if s == 0 and nxt < F and onset[r, nxt] < onset[r, start] * 0.9:
                merged.add(j)
                j += 1
                nxt = cands[j][0] if j < len(cands) and cands[j][2] == r else F
                continue
            e = k - 1 - s
            break
        length = e - start
        if length <= 0:
            length = 0
        elif length < MIN_NOTE_FRAMES:
            length = MIN_NOTE_FRAMES
        c[1] = length
    notes = []
    for i, c in enumerate(cands):
        if i in merged or c[1] <= 1:
            continue
        notes.append((c[0], c[0] + c[1], c[2], c[3], c[4]))
    notes.sort(key=lambda n: n[0])
    out = []
    for n in notes:
        strength = 0.7 if n[0] <= 3 and n[1] - n[0] > 3 else n[3]
        out.append((n[0], n[1], n[2], strength, n[4]))
    return out


def to_source_notes(decoded, sensitivity):
    """Seconds in the source audio (the 768 leading samples removed) of the notes the
    plug-in shows at this sensitivity: (start, end, MIDI pitch, velocity)."""
    lat = LEAD / SR
    out = []
    for s, e, r, strength, vel in decoded:
        if strength < sensitivity:
            continue
        t0 = max(0.0, (HOP * s) / SR + TIME_OFFSET - lat)
        t1 = max(0.0, (HOP * e) / SR + TIME_OFFSET - lat)
        out.append((t0, t1, r + 21, vel))
    return out


def score(ref_notes, est_notes):
    """Onset-only and onset+offset P/R/F1 with 50 ms onset tolerance, exact pitch."""
    def arrays(notes):
        if not notes:
            return np.zeros((0, 2)), np.zeros(0)
        iv = np.array([[n[0], max(n[1], n[0] + 0.001)] for n in notes])
        hz = np.array([440.0 * 2 ** ((n[2] - 69) / 12) for n in notes])
        return iv, hz
    ri, rp = arrays(ref_notes)
    ei, ep = arrays(est_notes)
    res = {}
    if len(ri) == 0 or len(ei) == 0:
        return dict(onset=(0.0, 0.0, 0.0), offset=(0.0, 0.0, 0.0), n_ref=len(ri), n_est=len(ei))
    res["onset"] = mir_eval.transcription.precision_recall_f1_overlap(
        ri, rp, ei, ep, onset_tolerance=0.05, offset_ratio=None)[:3]
    res["offset"] = mir_eval.transcription.precision_recall_f1_overlap(
        ri, rp, ei, ep, onset_tolerance=0.05)[:3]
    res["n_ref"], res["n_est"] = len(ri), len(ei)
    return res


def counts(ref_notes, est_notes):
    """Matched onset count, reference count and estimate count (to pool over clips)."""
    r = score(ref_notes, est_notes)
    p, rc, _ = r["onset"]
    po, rco, _ = r["offset"]
    return np.array([rc * r["n_ref"], r["n_ref"], r["n_est"], rco * r["n_ref"]])


def pooled(c):
    """Pooled onset and offset F1 from summed counts."""
    tp, nr, ne, tpo = c
    def f1(tp):
        p = tp / ne if ne else 0.0
        r = tp / nr if nr else 0.0
        return (p, r, 2 * p * r / (p + r) if p + r else 0.0)
    return f1(tp), f1(tpo)


# Pitch distances (estimate minus sounding note) of the errors a harmonic makes: the
# octaves, and the twelfth and fifth (third harmonic) of a bright or distorted tone.
OCTAVES = (12, 24, 36, -12, -24)
FIFTHS = (7, 19, 31, -5, -7, -19)


def error_classes(ref_notes, est_notes):
    """Counts of the extra notes (estimates matching no reference onset within 50 ms):
    a second onset inside a sounding note of the same pitch, an octave or a fifth or
    twelfth of a sounding note, or other; and the missed notes."""
    out = dict(repeat=0, octave=0, fifth=0, other=0, missed=0)
    if not est_notes:
        out["missed"] = len(ref_notes)
        return out
    ri = np.array([[n[0], max(n[1], n[0] + 0.001)] for n in ref_notes]).reshape(-1, 2)
    rp = np.array([n[2] for n in ref_notes], dtype=int)
    ei = np.array([[n[0], max(n[1], n[0] + 0.001)] for n in est_notes])
    ep = np.array([n[2] for n in est_notes], dtype=int)
    matched = set()
    if len(ri):
        hz = lambda p: 440.0 * 2 ** ((p - 69) / 12)
        pairs = mir_eval.transcription.match_notes(ri, hz(rp), ei, hz(ep), onset_tolerance=0.05, offset_ratio=None)
        matched = {j for _, j in pairs}
        out["missed"] = len(ri) - len(pairs)
    for j in range(len(ei)):
        if j in matched:
            continue
        t = ei[j, 0]
        sounding = rp[(ri[:, 0] - 0.05 <= t) & (t < ri[:, 1] + 0.05)] if len(ri) else np.zeros(0, int)
        d = set((ep[j] - sounding).tolist())
        if 0 in d:
            out["repeat"] += 1
        elif d & set(OCTAVES):
            out["octave"] += 1
        elif d & set(FIFTHS):
            out["fifth"] += 1
        else:
            out["other"] += 1
    return out
