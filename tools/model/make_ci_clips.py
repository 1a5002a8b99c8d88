"""Cuts the short clips that CI transcribes with each embedded model.

usage: make_ci_clips.py MODEL [--seconds 4]
From the model's test clips (a sound set it never trained on) takes the first
window that starts in silence, holds at least 6 notes, and that the exported model
transcribes with onset F1 >= 0.9 (so the CI check, F1 >= 0.8, tests the embedding,
runtime and decoder path rather than the model's quality, which the model card
reports). Writes tests/analysis/clips/NAME.wav (16 kHz, 16-bit mono) and
NAME.notes.csv (start seconds, end seconds, MIDI pitch) of the notes starting in it.
"""
import argparse
import os
import wave

import numpy as np

import decoder
import evaluate
from models import MODELS
from train import load_split

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))


def windows(clips, seconds):
    for name, audio, notes in clips:
        for t0 in np.arange(0.0, len(audio) / 16000 - seconds, 0.5):
            t1 = t0 + seconds
            if any(n[0] < t0 + 0.05 and n[1] > t0 - 0.05 for n in notes):
                continue  # something sounds at the cut
            inside = [(n[0] - t0, min(n[1], t1) - t0, int(n[2])) for n in notes if t0 <= n[0] < t1 - 0.3]
            if len(inside) >= 6:
                yield name, audio[int(t0 * 16000):int(t1 * 16000)], inside


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("model", choices=sorted(MODELS))
    ap.add_argument("--seconds", type=float, default=4.0)
    a = ap.parse_args()
    cfg = MODELS[a.model]
    path = os.path.join(ROOT, "resources", "models", f"{cfg['name']}.onnx")
    cands = list(windows(load_split(a.model, "test"), a.seconds))[:40]
    acts = evaluate.onnx_activations(path, [decoder.preprocess(c[1]) for c in cands])
    for (name, audio, notes), (onset, vel, note) in zip(cands, acts):
        est = decoder.to_source_notes(decoder.decode(onset, note, vel), cfg["sensitivity"])
        f1 = decoder.score(notes, est)["onset"][2]
        if f1 >= 0.9:
            break
    else:
        raise SystemExit("no window transcribed well enough")
    out = os.path.join(ROOT, "tests", "analysis", "clips")
    os.makedirs(out, exist_ok=True)
    with wave.open(os.path.join(out, f"{cfg['name']}.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(16000)
        w.writeframes((audio * 32767).astype("<i2").tobytes())
    with open(os.path.join(out, f"{cfg['name']}.notes.csv"), "w") as f:
        for s, e, p in notes:
            f.write(f"{s:.4f},{e:.4f},{p}\n")
    print(f"{cfg['name']}: {name}, {len(notes)} notes, onset F1 {f1:.3f}")


if __name__ == "__main__":
    main()
