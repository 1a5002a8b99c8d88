"""Evaluates an exported note model the way the plug-in runs it.

usage: evaluate.py MODEL [--split test] [--onnx PATH] [--bench]
Preprocesses each clip (768 leading zeros, peak 1/1.05), runs the ONNX model in
ONNX Runtime through Node.js (onnxruntime-node), decodes with the plug-in's
decoder rules, hides notes below the profile's sensitivity, and scores with
mir_eval (onset 50 ms, exact pitch; also with offsets). With --bench it also
times one minute of audio and measures the peak memory of a 420 s run.
"""
import argparse
import json
import os
import subprocess
import tempfile

import numpy as np

import decoder
from models import MODELS
from train import load_split

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
RUNNER = os.path.join(HERE, "run_onnx.js")


def onnx_activations(model_path, buffers):
    """Runs the model on each preprocessed buffer; returns [(onset, velocity, note)] as [88, F]."""
    with tempfile.TemporaryDirectory() as tmp:
        args = []
        for i, buf in enumerate(buffers):
            p = os.path.join(tmp, f"{i}.f32")
            buf.astype(np.float32).tofile(p)
            args += [p, os.path.join(tmp, f"{i}")]
        subprocess.run(["node", RUNNER, model_path] + args, check=True)
        out = []
        for i in range(len(buffers)):
            mats = [np.fromfile(os.path.join(tmp, f"{i}.{k}.f32"), np.float32).reshape(88, -1)
                    for k in ("onset", "velocity", "note")]
            out.append(mats)
    return out


def evaluate(model_path, clips, sensitivity):
    buffers = [decoder.preprocess(audio) for _, audio, _ in clips]
    acts = onnx_activations(model_path, buffers)
    totals = {"profile": np.zeros(4), "unfiltered": np.zeros(4)}
    per_clip = []
    for (name, audio, notes), (onset, vel, note), buf in zip(clips, acts, buffers):
        assert onset.shape[1] == (len(buf) + 383) // 384, (onset.shape, len(buf))
        dec = decoder.decode(onset, note, vel)
        ref = [tuple(x) for x in notes]
        shown = decoder.to_source_notes(dec, sensitivity)
        c = decoder.counts(ref, shown)
        totals["profile"] += c
        totals["unfiltered"] += decoder.counts(ref, decoder.to_source_notes(dec, 0.0))
        per_clip.append((name, decoder.score(ref, shown)["onset"][2]))
    res = {}
    for k, c in totals.items():
        (p, r, f), (po, ro, fo) = decoder.pooled(c)
        res[k] = dict(onset_precision=p, onset_recall=r, onset_f1=f,
                      offset_precision=po, offset_recall=ro, offset_f1=fo,
                      ref_notes=int(c[1]), est_notes=int(c[2]))
    res["clips"] = len(clips)
    res["seconds"] = sum(len(a) for _, a, _ in clips) / 16000
    res["worst_clips"] = sorted(per_clip, key=lambda x: x[1])[:3]
    return res


def bench(model_path):
    out = {}
    for seconds, repeats in ((60, 7), (420, 1)):
        r = subprocess.run(["node", RUNNER, model_path, "--bench", str(seconds), str(repeats)],
                           check=True, capture_output=True, text=True)
        out[f"{seconds}s"] = json.loads(r.stdout)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("model", choices=sorted(MODELS))
    ap.add_argument("--split", default="test")
    ap.add_argument("--onnx")
    ap.add_argument("--bench", action="store_true")
    a = ap.parse_args()
    cfg = MODELS[a.model]
    path = a.onnx or os.path.join(ROOT, "resources", "models", f"{cfg['name']}.onnx")
    clips = load_split(a.model, a.split)
    res = evaluate(path, clips, cfg["sensitivity"])
    res["sensitivity"] = cfg["sensitivity"]
    res["split"] = a.split
    if a.bench:
        res["bench"] = bench(path)
        with open("/proc/loadavg") as f:
            res["bench"]["loadavg"] = f.read().split()[:3]
    os.makedirs(os.path.join(HERE, "results"), exist_ok=True)
    with open(os.path.join(HERE, "results", f"{a.model}.{a.split}.json"), "w") as f:
        json.dump(res, f, indent=1)
    print(json.dumps(res, indent=1))


if __name__ == "__main__":
    main()
