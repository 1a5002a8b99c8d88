"""Scores Spotify's basic-pitch on the same test clips as a model, the same way.

usage: basic_pitch.py MODEL [--split test]
Writes results/MODEL.basic_pitch.json. Each clip's notes are kept in
work/basic_pitch/MODEL/ (by clip name), so an interrupted run goes on where it stopped.
Scores already on record for the same clips (the same digest) are kept as they are: a
new machine has none of the kept notes, and scoring again takes half an hour per model.
"""
import argparse
import json
import os
import subprocess
import tempfile

import numpy as np
from scipy.signal import resample_poly

import decoder
import evaluate
from models import MODELS
from train import load_split

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("model", choices=sorted(MODELS))
    ap.add_argument("--split", default="test")
    a = ap.parse_args()
    clips = load_split(a.model, a.split)
    out = os.path.join(HERE, "results", f"{a.model}.basic_pitch.json")
    digest = evaluate.clips_digest(clips)
    if os.path.exists(out) and json.load(open(out)).get("clips_digest") == digest:
        print(f"{a.model}: basic-pitch already scored on these clips ({out})")
        return
    total = np.zeros(4)
    by_texture = {}
    done = os.path.join(HERE, "work", "basic_pitch", a.model)
    os.makedirs(done, exist_ok=True)
    found = lambda name: os.path.join(done, name.replace(".npz", ".json"))
    with tempfile.TemporaryDirectory() as tmp:
        # One clip per run, so each finished clip is kept.
        for i, (name, audio, _) in enumerate(clips):
            if os.path.exists(found(name)):
                continue
            x = resample_poly(audio.astype(np.float64), 441, 320).astype(np.float32)
            x *= 0.95 / max(np.abs(x).max(), 1e-9)
            x.tofile(os.path.join(tmp, "clip.f32"))
            subprocess.run(["node", os.path.join(HERE, "run_basic_pitch.js"), os.path.join(tmp, "clip.f32"),
                            found(name) + ".tmp"], check=True)
            os.replace(found(name) + ".tmp", found(name))
        for i, (name, _, notes) in enumerate(clips):
            est = [tuple(n) for n in json.load(open(found(name)))]
            c = decoder.counts([tuple(x) for x in notes], est)
            total += c
            tex = evaluate.texture_of(clips[i][0])
            by_texture[tex] = by_texture.get(tex, np.zeros(4)) + c
    res = evaluate.summary(total)
    res["clips"] = len(clips)
    res["clips_digest"] = digest
    res["textures"] = {k: evaluate.summary(v) for k, v in sorted(by_texture.items())}
    with open(out, "w") as fh:
        json.dump(res, fh, indent=1)
    print(json.dumps(res))


if __name__ == "__main__":
    main()
