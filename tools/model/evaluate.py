"""Evaluates an exported note model the way the plug-in runs it.

usage: evaluate.py MODEL [--split test] [--onnx PATH] [--out FILE] [--bench]
Preprocesses each clip (768 leading zeros, peak 1/1.05), runs the ONNX model in
ONNX Runtime through Node.js (onnxruntime-node), decodes with the plug-in's
decoder rules, hides notes below the profile's sensitivity, and scores with
mir_eval (onset 50 ms, exact pitch; also with offsets). A model with family_scores
(models.py), whose clips store each reference note's GM program, is also scored by
family: onset recall per family of the reference notes, and onset precision with each
extra note counted against the family of the nearest sounding reference note (nearest
in pitch), or else of the reference note nearest in time; "found" keeps which
reference notes were found, in clip and note order, so that two models on the same
clips compare note by note.
With --bench it also times one minute of audio and measures the peak memory of a
420 s run.
"""
import argparse
import json
import os
import subprocess
import tempfile

import mir_eval
import numpy as np

import decoder
from models import FAMILY_NAMES, MODELS, family_name
from train import clips_digest, load_split, split_files, texture_of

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


def split_programs(model, split):
    """Each clip's GM program per reference note (None for a clip stored without them)."""
    out = []
    for path in split_files(model, split):
        d = np.load(path)
        out.append(d["programs"].astype(int) if "programs" in d.files else None)
    return out


def family_of(program):
    try:
        return family_name(program)
    except ValueError:
        return "other"


def family_counts(ref_notes, programs, est_notes):
    """Per family of the reference notes: found flags of its reference notes (in their order)
    and the estimates counted against it: matched ones by their reference note, extra ones
    by the nearest sounding reference note in pitch, or else the nearest in time (then in pitch)."""
    fams = [family_of(int(p)) for p in programs]
    out = {f: dict(found=[], estimates=0) for f in fams}
    if not ref_notes:
        return out
    ri = np.array([[n[0], max(n[1], n[0] + 0.001)] for n in ref_notes])
    rp = np.array([n[2] for n in ref_notes], dtype=float)
    found = np.zeros(len(ref_notes), bool)
    matched = set()
    if est_notes:
        ei = np.array([[n[0], max(n[1], n[0] + 0.001)] for n in est_notes])
        ep = np.array([n[2] for n in est_notes], dtype=float)
        hz = lambda p: 440.0 * 2 ** ((p - 69) / 12)
        for i, j in mir_eval.transcription.match_notes(ri, hz(rp), ei, hz(ep), onset_tolerance=0.05,
                                                       offset_ratio=None):
            found[i] = True
            matched.add(j)
            out[fams[i]]["estimates"] += 1
        for j in range(len(ei)):
            if j in matched:
                continue
            t = ei[j, 0]
            sounding = np.nonzero((ri[:, 0] <= t) & (t < ri[:, 1]))[0]
            if len(sounding):
                i = sounding[np.argmin(np.abs(rp[sounding] - ep[j]))]
            else:
                i = int(np.lexsort((np.abs(rp - ep[j]), np.maximum(ri[:, 0] - t, t - ri[:, 1])))[0])
            out[fams[i]]["estimates"] += 1
    for i, f in enumerate(fams):
        out[f]["found"].append(bool(found[i]))
    return out


def family_summary(per_clip):
    """Recall and precision per family pooled over clips, in the order of FAMILY_NAMES."""
    pooled = {}
    for counts in per_clip:
        for f, c in counts.items():
            p = pooled.setdefault(f, dict(found=[], estimates=0))
            p["found"] += c["found"]
            p["estimates"] += c["estimates"]
    out = {}
    order = FAMILY_NAMES + ["other"]
    for f, p in sorted(pooled.items(), key=lambda x: order.index(x[0])):
        tp = sum(p["found"])
        out[f] = dict(ref_notes=len(p["found"]), onset_recall=tp / len(p["found"]) if p["found"] else 0.0,
                      estimates=p["estimates"], onset_precision=tp / p["estimates"] if p["estimates"] else 0.0,
                      found="".join("1" if x else "0" for x in p["found"]))
    return out


def summary(c):
    (p, r, f), (po, ro, fo) = decoder.pooled(c)
    return dict(onset_precision=p, onset_recall=r, onset_f1=f, offset_precision=po, offset_recall=ro,
                offset_f1=fo, ref_notes=int(c[1]), est_notes=int(c[2]))


def evaluate(model_path, clips, sensitivity, programs=None):
    buffers = [decoder.preprocess(audio) for _, audio, _ in clips]
    acts = onnx_activations(model_path, buffers)
    totals = {"profile": np.zeros(4), "unfiltered": np.zeros(4)}
    by_texture = {}
    errors = {}
    per_clip = []
    families = []
    programs = programs or [None] * len(clips)
    for (name, audio, notes), (onset, vel, note), buf, progs in zip(clips, acts, buffers, programs):
        assert onset.shape[1] == (len(buf) + 383) // 384, (onset.shape, len(buf))
        dec = decoder.decode(onset, note, vel)
        ref = [tuple(x) for x in notes]
        shown = decoder.to_source_notes(dec, sensitivity)
        c = decoder.counts(ref, shown)
        totals["profile"] += c
        by_texture[texture_of(name)] = by_texture.get(texture_of(name), np.zeros(4)) + c
        e = errors.setdefault(texture_of(name), dict.fromkeys(("repeat", "octave", "fifth", "other", "missed"), 0))
        for k, v in decoder.error_classes(ref, shown).items():
            e[k] += v
        totals["unfiltered"] += decoder.counts(ref, decoder.to_source_notes(dec, 0.0))
        per_clip.append((name, decoder.score(ref, shown)["onset"][2]))
        if progs is not None:
            families.append(family_counts(ref, progs, shown))
    res = {k: summary(c) for k, c in totals.items()}
    res["textures"] = {k: dict(summary(c), errors=errors[k]) for k, c in sorted(by_texture.items())}
    res["texture_mean"] = float(np.mean([t["onset_f1"] for t in res["textures"].values()]))
    res["texture_offset_mean"] = float(np.mean([t["offset_f1"] for t in res["textures"].values()]))
    if families and len(families) == len(clips):
        res["families"] = family_summary(families)
    res["clips"] = len(clips)
    res["clips_digest"] = clips_digest(clips)
    res["seconds"] = sum(len(a) for _, a, _ in clips) / 16000
    res["worst_clips"] = sorted(per_clip, key=lambda x: x[1])[:3]
    return res


def chain_summary(model, split):
    """What the recording chain did to a split's clips (from each clip's own record)."""
    metas = []
    for path in split_files(model, split):
        d = np.load(path)
        metas.append(json.loads(str(d["meta"])) if "meta" in d.files else {})
    chains = [m.get("chain", {}) for m in metas]
    snr = [c["snr_db"] for c in chains if "snr_db" in c]
    rides = [c["level_rides_db"] for c in chains if "level_rides_db" in c]
    levels = [c["level_db"] for c in chains if "level_db" in c]
    return dict(clips=len(metas), reverb=sum("reverb" in c for c in chains), eq=sum("eq" in c for c in chains),
                snr_db=[min(snr), max(snr)] if snr else None, level_rides=len(rides),
                level_rides_db_max=max(rides) if rides else None,
                level_db=[min(levels), max(levels)] if levels else None,
                sources=sorted({m.get("source", "?") for m in metas}),
                distorted=sum(bool(m.get("distorted")) for m in metas),
                textures={t: sum(m.get("texture") == t for m in metas) for t in sorted({m.get("texture") for m in metas if m})})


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
    ap.add_argument("--out", help="result file (default results/MODEL.SPLIT.json)")
    a = ap.parse_args()
    cfg = MODELS[a.model]
    path = a.onnx or os.path.join(ROOT, "resources", "models", f"{cfg['name']}.onnx")
    clips = load_split(a.model, a.split)
    programs = split_programs(a.model, a.split) if cfg.get("family_scores") else None
    res = evaluate(path, clips, cfg["sensitivity"], programs)
    res["sensitivity"] = cfg["sensitivity"]
    res["split"] = a.split
    if a.bench:
        res["bench"] = bench(path)
        with open("/proc/loadavg") as f:
            res["bench"]["loadavg"] = f.read().split()[:3]
    res["recording_chain"] = chain_summary(a.model, a.split)
    out = a.out or os.path.join(HERE, "results", f"{a.model}.{a.split}.json")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        json.dump(res, f, indent=1)
    print(json.dumps(res, indent=1))


if __name__ == "__main__":
    main()
