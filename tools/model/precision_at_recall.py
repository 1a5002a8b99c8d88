"""Compares training settings of one model at the same onset recall on its validation clips.

usage: precision_at_recall.py MODEL DIR [DIR...] [--checkpoint best|last] [--out FILE]
Each DIR is a checkpoint folder (one setting's run). The first is the reference: its
calibrated raw onset threshold (the one export.py would choose) gives a recall; every
run's precision is read off its own precision-recall curve over the calibration's
thresholds at that recall (linear between neighbouring thresholds, the highest where the
curve passes it more than once), pooled over the validation clips and per texture. The run with the highest pooled precision at the
reference recall is the setting to keep.
"""
import argparse
import json
import os

os.environ.setdefault("OMP_WAIT_POLICY", "PASSIVE")

import torch

import decoder
import train
from export import load_model
from models import MODELS

HERE = os.path.dirname(os.path.abspath(__file__))


def curve(raw, sensitivity):
    """Per raw threshold: (threshold, {texture or "pooled": (precision, recall)})."""
    out = []
    for t in train.THRESHOLDS:
        _, c, _ = train.shown_at(raw, sensitivity, t)
        c["pooled"] = sum(c.values())
        out.append((t, {k: decoder.pooled(v)[0][:2] for k, v in c.items()}))
    return out


def precision_at(points, recall):
    """The highest precision at a recall along a curve of (precision, recall) points in
    threshold order (the curve can turn back in recall); None where it never reaches it."""
    found = [p0 if r1 == r0 else p0 + (p1 - p0) * (recall - r0) / (r1 - r0)
             for (p0, r0), (p1, r1) in zip(points, points[1:]) if min(r0, r1) <= recall <= max(r0, r1)]
    return max(found, default=None)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("model", choices=sorted(MODELS))
    ap.add_argument("folders", nargs="+")
    ap.add_argument("--checkpoint", default="best")
    ap.add_argument("--out")
    a = ap.parse_args()
    torch.set_num_threads(1)
    sensitivity = MODELS[a.model]["sensitivity"]
    val = train.load_split(a.model, "val")
    runs = []
    for folder in a.folders:
        net, ck = load_model(a.model, a.checkpoint, folder)
        with torch.no_grad():
            raw = train.clip_outputs(net, val)
        calibrated = train.calibrate(raw, sensitivity)[2]
        runs.append(dict(folder=os.path.relpath(folder, HERE), step=ck.get("step"),
                         cpu_hours=round(ck.get("cpu_seconds", 0) / 3600, 2), threshold=calibrated,
                         curve=curve(raw, sensitivity)))
    ref = dict(runs[0]["curve"])[runs[0]["threshold"]]
    for run in runs:
        run["precision_at_reference_recall"] = {
            k: round(p, 4) if (p := precision_at([pts[k] for _, pts in run["curve"] if k in pts], r)) is not None
            else None for k, (_, r) in ref.items()}
        run["curve"] = [(t, {k: [round(v, 4) for v in pr] for k, pr in pts.items()}) for t, pts in run["curve"]]
        print(f"{run['folder']} (step {run['step']}, {run['cpu_hours']} CPU-hours): precision at the "
              f"reference's recall {run['precision_at_reference_recall']}", flush=True)
    result = dict(model=a.model, checkpoint=a.checkpoint, validation_clips=len(val),
                  reference_recall={k: round(r, 4) for k, (_, r) in ref.items()}, runs=runs)
    out = a.out or os.path.join(HERE, "results", f"{a.model}.precision_at_recall.json")
    with open(out, "w") as f:
        json.dump(result, f, indent=1)


if __name__ == "__main__":
    main()
