"""Writes resources/models/NAME.MODEL_CARD.md from the pipeline's recorded results.

usage: card.py MODEL
Reads results/MODEL.export.json, results/MODEL.test.json and, when present,
results/MODEL.basic_pitch.json and the training log work/logs/train-MODEL.log.
"""
import json
import os
import re
import sys

from models import GENERAL_PROGRAMS, MODELS, SONG_SECONDS, VAL_SECONDS

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
TARGETS = {"grand_piano": 0.90, "guitar_dist": 0.85, "general": 0.80}

DATA = {
    "grand_piano": "FluidR3 GM acoustic pianos (programs 1-4) with sustain pedal, polyphony up to 8, "
                   "plus the pipeline's own piano-like, plucked and additive timbres",
    "guitar_dist": "FluidR3 GM overdriven and distortion guitars (programs 30-31), FluidR3 clean guitars "
                   "(programs 25-29) through the pipeline's own distortion, and its own plucked timbres "
                   "through that distortion; polyphony up to 3",
    "general": f"FluidR3 GM melodic instruments ({len(GENERAL_PROGRAMS)} programs, no drums, 1 to 3 instruments mixed) plus "
               "the pipeline's own additive, FM, plucked and piano-like timbres",
}
TEST = {
    "grand_piano": "TimGM6mb acoustic pianos (programs 1-3)",
    "guitar_dist": "TimGM6mb overdriven and distortion guitars, and TimGM6mb clean guitars through the "
                   "pipeline's distortion (other settings than in training)",
    "general": "TimGM6mb melodic instruments, 1 to 3 mixed",
}


def fmt(x):
    return f"{x:.3f}"


def main():
    model = sys.argv[1]
    cfg = MODELS[model]
    res = os.path.join(HERE, "results")
    exp = json.load(open(os.path.join(res, f"{model}.export.json")))
    test = json.load(open(os.path.join(res, f"{model}.test.json")))
    bp_path = os.path.join(res, f"{model}.basic_pitch.json")
    bp = json.load(open(bp_path)) if os.path.exists(bp_path) else None
    log = os.path.join(HERE, "work", "logs", f"train-{model}.log")
    minutes = None
    if os.path.exists(log):
        # One log holds every run of this model (resumed runs append): sum their lengths.
        runs = open(log).read().split("train files")[1:]
        mins = [re.findall(r"step \d+ .* ([\d.]+) min", r) for r in runs]
        minutes = sum(float(m[-1]) for m in mins if m) or None
    p, u = test["profile"], test["unfiltered"]
    target = TARGETS[model]
    met = p["onset_f1"] >= target
    b = test.get("bench", {})
    lines = [
        f"# Note model \"{cfg['name']}\"",
        "",
        f"File: `{cfg['name']}.onnx` (embedded; found by that file name), {exp['bytes'] / 1e6:.1f} MB, "
        f"ONNX IR {exp['ir_version']}, opset {exp['opset']}. Made by `tools/model/run.sh {model}`.",
        "",
        "## Interface",
        "- Inputs: `input` float32 [n] (mono 16,000 Hz samples, 768 leading zeros, peak 1/1.05); "
        "`onset_thresh` float32 [1] (the plug-in feeds 0.1).",
        "- Outputs: `onset`, `velocity`, `note`, float32 [1, 88, ceil(n / 384)], values 0..1; row r is "
        "MIDI pitch r + 21, frame f covers samples from 384 f on.",
        f"- Onsets are calibrated for the profile's default sensitivity {cfg['sensitivity']}: the onset "
        f"logits carry a bias of {exp['onset_bias']:+.3f}, chosen on the validation clips so that onset F1 "
        "after the sensitivity filter is highest.",
        "",
        "## Architecture",
        f"{exp['parameters']:,} trained parameters. A fixed-weight strided convolution (windows up to 2048 "
        "samples, hop 384) computes a 3-bins-per-semitone magnitude spectrogram (MIDI 20.7 to 116.7), "
        "log-compressed and harmonically stacked (0.5 and 1 to 6 times the pitch); three 2-D convolutions "
        "(16 channels) bring it to one row per semitone; a per-pitch temporal convolution and a cross-pitch "
        "1-D convolution over all 88 rows give note, onset and velocity logits, then sigmoids.",
        "",
        "## Data",
        f"- Training: {DATA[model]}; {cfg['fluid_files'] + cfg.get('clean_files', 0) + cfg['synth_files']} "
        f"generated pieces of {SONG_SECONDS:.0f} s (melodies, scales, arpeggios, chords, repeated notes, "
        "intervals, free polyphony; velocities 8-127; tempos 50-200 bpm; staccato to held notes), "
        "rendered with fluidsynth at 16 kHz, detuned by up to 40 cents; augmented on the fly with EQ, room "
        "reverb, noise and level.",
        f"- Validation (checkpoint choice and onset calibration) and test (the scores below): {TEST[model]}, "
        f"{test['clips']} clips of {VAL_SECONDS:.0f} s each per split, newly generated material, within 8 "
        "cents of the grid. The model never trained on this sound set.",
        "",
        "## Training",
        f"Checkpoint of step {exp['step']} (batch 8 x 4 s, Adam 2e-3, then 6e-4 from 75 % of the first run "
        "and in resumed runs" + (f"; {minutes:.0f} min of CPU training on 3 threads in all, the machine shared "
        "with other builds" if minutes else "") + ").",
        "",
        f"## Scores on the test clips ({test['seconds'] / 60:.1f} min, {p['ref_notes']} notes)",
        "Run through ONNX Runtime (onnxruntime-node 1.30) with the plug-in's preprocessing and decoder rules; "
        "mir_eval, onset tolerance 50 ms, exact pitch; offsets with mir_eval's default 20 % / 50 ms rule.",
        "",
        "| notes scored | onset P | onset R | onset F1 | with offsets F1 |",
        "|---|---|---|---|---|",
        f"| shown at sensitivity {cfg['sensitivity']} | {fmt(p['onset_precision'])} | {fmt(p['onset_recall'])} "
        f"| **{fmt(p['onset_f1'])}** | {fmt(p['offset_f1'])} |",
        f"| all decoded notes | {fmt(u['onset_precision'])} | {fmt(u['onset_recall'])} | {fmt(u['onset_f1'])} "
        f"| {fmt(u['offset_f1'])} |",
    ]
    if bp:
        lines.append(f"| basic-pitch (npm, tfjs CPU), same clips | {fmt(bp['onset_precision'])} | "
                     f"{fmt(bp['onset_recall'])} | {fmt(bp['onset_f1'])} | {fmt(bp['offset_f1'])} |")
    lines += [
        "",
        f"Target onset F1 >= {target}: {'met' if met else 'NOT met'} "
        f"({fmt(p['onset_f1'])} after the sensitivity filter).",
    ]
    if b:
        lines += [
            "",
            "## Speed and memory (onnxruntime-node 1.30, default session options)",
            f"- 60 s of audio: median {b['60s']['median_s']:.2f} s, fastest {b['60s']['min_s']:.2f} s "
            f"(target < 1 s).",
            f"- One 420 s run: {b['420s']['median_s']:.1f} s; peak resident memory of the whole Node.js process "
            f"{b['420s']['peak_rss_mb']:.0f} MB (target < 600 MB).",
            f"- Machine shared with other builds while measured (load average {' '.join(b['loadavg'])} on 8 cores).",
        ]
    out = os.path.join(ROOT, "resources", "models", f"{cfg['name']}.MODEL_CARD.md")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print(out)


if __name__ == "__main__":
    main()
