"""Scores Spotify's basic-pitch on the same test clips as a model, the same way.

usage: basic_pitch.py MODEL [--split test]
Writes results/MODEL.basic_pitch.json.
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
    total = np.zeros(4)
    by_texture = {}
    with tempfile.TemporaryDirectory() as tmp:
        args = []
        for i, (_, audio, _) in enumerate(clips):
            x = resample_poly(audio.astype(np.float64), 441, 320).astype(np.float32)
            x *= 0.95 / max(np.abs(x).max(), 1e-9)
            x.tofile(os.path.join(tmp, f"{i}.f32"))
            args += [os.path.join(tmp, f"{i}.f32"), os.path.join(tmp, f"{i}.json")]
        subprocess.run(["node", os.path.join(HERE, "run_basic_pitch.js")] + args, check=True)
        for i, (_, _, notes) in enumerate(clips):
            est = [tuple(n) for n in json.load(open(os.path.join(tmp, f"{i}.json")))]
            c = decoder.counts([tuple(x) for x in notes], est)
            total += c
            tex = evaluate.texture_of(clips[i][0])
            by_texture[tex] = by_texture.get(tex, np.zeros(4)) + c
    res = evaluate.summary(total)
    res["clips"] = len(clips)
    res["textures"] = {k: evaluate.summary(v) for k, v in sorted(by_texture.items())}
    with open(os.path.join(HERE, "results", f"{a.model}.basic_pitch.json"), "w") as fh:
        json.dump(res, fh, indent=1)
    print(json.dumps(res))


if __name__ == "__main__":
    main()
