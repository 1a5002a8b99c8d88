"""Cuts the short clip that CI transcribes with each embedded model, and its bound.

usage: make_ci_clips.py MODEL [--seconds 6] [--margin 0.1]
The clip follows a fixed rule, not its score: the first SECONDS of the first test
clip in name order (a sound-set family the model never trained on, after the
recording chain). Writes tests/analysis/clips/NAME.wav (16 kHz, 16-bit mono),
NAME.notes.csv (start seconds, end seconds, MIDI pitch of the notes starting at
least 0.3 s before the end) and NAME.score.csv ("measured onset F1,margin"): the
onset F1 the embedded model reaches on the clip here (ONNX Runtime, the plug-in's
decoder rules, the profile's sensitivity); CI requires at least measured - margin.
A model with examples (models.py) also gets NAME.EXAMPLE.score.csv: its onset F1 on
resources/examples/EXAMPLE.flac against EXAMPLE.mid, measured the same way, which
bounds the end-to-end test of that example.
"""
import argparse
import os
import wave

import mido
import numpy as np
from scipy.signal import resample_poly

import decoder
import evaluate
from models import MODELS
from train import load_split

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))


def greedy_f1(known, found):
    """Onset F1 as the end-to-end test counts it: 50 ms, exact pitch, each known note
    taking the first unused found note that matches."""
    used = [False] * len(found)
    matched = 0
    for start, pitch in known:
        for i, (s, p) in enumerate(found):
            if not used[i] and p == pitch and abs(s - start) <= 0.05:
                used[i] = True
                matched += 1
                break
    if not matched:
        return 0.0
    p, r = matched / len(found), matched / len(known)
    return 2 * p * r / (p + r)


def example_f1(model_path, sensitivity, example):
    """Onset F1 of a model on one of resources/examples (its audio against the MIDI file it was rendered from)."""
    import soundfile
    folder = os.path.join(ROOT, "resources", "examples")
    audio, rate = soundfile.read(os.path.join(folder, f"{example}.flac"), dtype="float32", always_2d=True)
    audio = resample_poly(audio.mean(axis=1).astype(np.float64), 16000, rate).astype(np.float32)
    known, t = [], 0.0
    for msg in mido.MidiFile(os.path.join(folder, f"{example}.mid")):
        t += msg.time
        if msg.type == "note_on" and msg.velocity > 0:
            known.append((t, msg.note))
    (onset, vel, note), = evaluate.onnx_activations(model_path, [decoder.preprocess(audio)])
    found = [(n[0], n[2]) for n in decoder.to_source_notes(decoder.decode(onset, note, vel), sensitivity)]
    return greedy_f1(known, found), len(found), len(known)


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
    for example in cfg.get("examples", []):
        ef1, found, known = example_f1(path, cfg["sensitivity"], example)
        with open(os.path.join(out, f"{cfg['name']}.{example}.score.csv"), "w") as f:
            f.write(f"{ef1:.4f},{a.margin}\n")
        print(f"{cfg['name']} on {example}: {found} notes for {known} played, onset F1 {ef1:.3f}, "
              f"CI bound {ef1 - a.margin:.3f}")


if __name__ == "__main__":
    main()
