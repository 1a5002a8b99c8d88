"""Cuts the short clip that CI transcribes with each embedded model, and its bound.

usage: make_ci_clips.py MODEL [--seconds 6] [--margin 0.1]
The clip follows a fixed rule, not its score: the first SECONDS of the first test
clip in name order (a sound-set family the model never trained on, after the
recording chain). Writes tests/analysis/clips/NAME.wav (16 kHz, 16-bit mono),
NAME.notes.csv (start seconds, end seconds, MIDI pitch of the notes starting at
least 0.3 s before the end) and NAME.score.csv ("measured onset F1,margin"): the
onset F1 the embedded model reaches on the clip here (ONNX Runtime, the plug-in's
decoder rules, the profile's sensitivity); CI requires at least measured - margin.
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("model", choices=sorted(MODELS))
    ap.add_argument("--seconds", type=float, default=6.0)
    ap.add_argument("--margin", type=float, default=0.1)
    a = ap.parse_args()
    cfg = MODELS[a.model]
    path = os.path.join(ROOT, "resources", "models", f"{cfg['name']}.onnx")
    name, audio, notes = load_split(a.model, "test")[0]
    audio = audio[:int(a.seconds * 16000)]
    inside = [(float(n[0]), float(min(n[1], a.seconds)), int(n[2])) for n in notes if n[0] < a.seconds - 0.3]
    (onset, vel, note), = evaluate.onnx_activations(path, [decoder.preprocess(audio)])
    est = decoder.to_source_notes(decoder.decode(onset, note, vel), cfg["sensitivity"])
    f1 = decoder.score(inside, est)["onset"][2]
    out = os.path.join(ROOT, "tests", "analysis", "clips")
    os.makedirs(out, exist_ok=True)
    with wave.open(os.path.join(out, f"{cfg['name']}.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(16000)
        w.writeframes((np.clip(audio, -1, 1) * 32767).astype("<i2").tobytes())
    with open(os.path.join(out, f"{cfg['name']}.notes.csv"), "w") as f:
        for s, e, p in inside:
            f.write(f"{s:.4f},{e:.4f},{p}\n")
    with open(os.path.join(out, f"{cfg['name']}.score.csv"), "w") as f:
        f.write(f"{f1:.4f},{a.margin}\n")
    print(f"{cfg['name']}: {name}, first {a.seconds:g} s, {len(inside)} notes, onset F1 {f1:.3f}, "
          f"CI bound {f1 - a.margin:.3f}")


if __name__ == "__main__":
    main()
