"""Calibrates the onset output of a trained model and exports it to ONNX.

usage: export.py MODEL [--checkpoint best|last] [--checkpoints DIR --record FILE] [--half-weights]
The onset logits get a bias chosen on the validation clips so that, after the
plug-in's sensitivity filter at the profile's default, the mean over textures of
onset F1 is highest. Then the note logits, which decide where the decoder ends a
note, get the bias with the highest mean over textures of onset+offset F1 among those
whose mean onset F1 is not below that of no note bias. The
model is then written as a candidate to work/candidates/NAME.onnx (NAME: "grand
piano", "guitar dist" or "general"; opset 17, IR 8) with MODEL.export.json beside
it. promote.py embeds a candidate when it beats the embedded model on the test clips.
With --half-weights the file stores its weights as float16, cast to float32 inside the
graph (the runtime computes in float32 as before; the file is about half the size).
A run kept in another checkpoint folder (another network, say) names its training
record with --record, so that the card describes the training that made the model.
"""
import argparse
import json
import os

os.environ.setdefault("OMP_WAIT_POLICY", "PASSIVE")

import numpy as np
import onnx
from onnx import numpy_helper
import torch

import decoder
import evaluate
from models import MODELS, record_path
import net
from net import NoteModel, InferenceModel
import train
from train import load_split, texture_of

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
CANDIDATES = os.path.join(HERE, "work", "candidates")


def candidate_path(cfg):
    return os.path.join(CANDIDATES, f"{cfg['name']}.onnx")


def load_model(model, which, folder=None):
    ck = torch.load(os.path.join(folder or os.path.join(HERE, "checkpoints", model), f"{which}.pt"))
    model_net = NoteModel(ck.get("arch", "base"))
    # last.pt keeps the averaged weights beside the trained ones; best.pt holds only them.
    model_net.load_state_dict(ck.get("average", ck["model"]), strict=False)
    model_net.eval()
    return model_net, ck


# Raw note (frame) thresholds the note calibration tries; 0.3 is the decoder's own, no bias.
NOTE_THRESHOLDS = [0.05, 0.07] + [round(0.1 + 0.01 * i, 2) for i in range(61)] + [0.75, 0.8]


def clip_logits(net, clips):
    """[(onset logits, note logits, velocity, reference notes, texture)] of each clip, [88, T]."""
    out = []
    with torch.no_grad():
        for name, audio, notes in clips:
            buf = torch.from_numpy(decoder.preprocess(audio)).unsqueeze(0)
            lg = net.logits(net.spectrogram(buf))[0].numpy()
            out.append((lg[1], lg[0], 1 / (1 + np.exp(-lg[2])), [tuple(x) for x in notes], texture_of(name)))
    return out


def calibrate_onsets(logits, sensitivity):
    # The note output as train.raw_outputs gives it, so that the onset bias is the one validation chose.
    raw = [(o, 1 / (1 + np.exp(-n)), v, ref, tex) for o, n, v, ref, tex in logits]
    mean, bias, t, per_texture, pooled, _, _ = train.calibrate(raw, sensitivity)
    print(f"  raw threshold {t:.2f} -> bias {bias:+.3f}: mean onset F1 {mean:.4f} "
          f"{ {k: round(v, 4) for k, v in per_texture.items()} }", flush=True)
    return bias, mean, t, per_texture


def note_bias_for(raw_threshold):
    """The note-logit bias that moves a raw note value of raw_threshold to the decoder's frame threshold."""
    return train.bias_for(decoder.FRAME_THRESHOLD, raw_threshold)


def note_trial(logits, sensitivity, onset_bias, note_bias):
    """Onset F1 and onset+offset F1 per texture of the notes shown with both biases in the graph."""
    c = {}
    for onset_logit, note_logit, vel, ref, texture in logits:
        note = (1 / (1 + np.exp(-(note_logit + np.float32(note_bias))))).astype(np.float32)
        shown = decoder.to_source_notes(decoder.decode(train.calibrated_onsets(onset_logit, onset_bias), note, vel),
                                        sensitivity)
        c[texture] = c.get(texture, np.zeros(4)) + decoder.counts(ref, shown)
    f1 = {k: decoder.pooled(v) for k, v in sorted(c.items())}
    return dict(onset={k: round(v[0][2], 4) for k, v in f1.items()}, offset={k: round(v[1][2], 4) for k, v in f1.items()},
                onset_mean=float(np.mean([v[0][2] for v in f1.values()])),
                offset_mean=float(np.mean([v[1][2] for v in f1.values()])))


def choose_note_bias(trials):
    """trials: {raw threshold: note_trial result}, the decoder's own threshold among them. The
    threshold with the highest mean onset+offset F1 of those whose mean onset F1 is not below
    no bias's (ties pass)."""
    floor = trials[decoder.FRAME_THRESHOLD]["onset_mean"]
    allowed = [t for t, r in trials.items() if r["onset_mean"] >= floor]
    return max(allowed, key=lambda t: (trials[t]["offset_mean"], t == decoder.FRAME_THRESHOLD))


def calibrate_notes(logits, sensitivity, onset_bias):
    trials = {}
    for t in NOTE_THRESHOLDS:
        trials[t] = note_trial(logits, sensitivity, onset_bias, note_bias_for(t))
        r = trials[t]
        print(f"  note threshold {t:.2f}: mean onset F1 {r['onset_mean']:.4f}, onset+offset F1 "
              f"{r['offset_mean']:.4f} {r['offset']}", flush=True)
    t = choose_note_bias(trials)
    print(f"  note threshold {t:.2f} -> bias {note_bias_for(t):+.3f}", flush=True)
    return t, trials


def store_half(model):
    """Stores the float32 weights of an ONNX model as float16, each cast back to float32
    by a node at the start of the graph (scalars and short vectors stay float32)."""
    casts = []
    for init in model.graph.initializer:
        if init.data_type != onnx.TensorProto.FLOAT or np.prod(init.dims) < 256:
            continue
        name = init.name
        init.CopyFrom(numpy_helper.from_array(numpy_helper.to_array(init).astype(np.float16), name + ".f16"))
        casts.append(onnx.helper.make_node("Cast", [name + ".f16"], [name], to=onnx.TensorProto.FLOAT))
    nodes = casts + list(model.graph.node)
    del model.graph.node[:]
    model.graph.node.extend(nodes)


def export(net, path, half_weights=False):
    x = torch.zeros(16000 * 3)
    th = torch.tensor([0.1])
    torch.onnx.export(net, (x, th), path, opset_version=17,
                      input_names=["input", "onset_thresh"], output_names=["onset", "velocity", "note"],
                      dynamic_axes={"input": {0: "n"}, "onset": {2: "frames"}, "velocity": {2: "frames"},
                                    "note": {2: "frames"}},
                      do_constant_folding=True)
    m = onnx.load(path)
    # Declare the fixed output dimensions the exporter leaves symbolic.
    for o in m.graph.output:
        d = o.type.tensor_type.shape.dim
        d[0].dim_value, d[1].dim_value, d[2].dim_param = 1, 88, "frames"
    if half_weights:
        store_half(m)
    onnx.checker.check_model(m)
    onnx.save(m, path)
    ins = {i.name: i for i in m.graph.input}
    assert list(ins) == ["input", "onset_thresh"], list(ins)
    assert [o.name for o in m.graph.output] == ["onset", "velocity", "note"]
    return m.ir_version, m.opset_import[0].version


def runtime_difference(path, x, expected):
    """The largest difference between the outputs of the ONNX file in ONNX Runtime and the
    expected [88, T] outputs (onset, velocity, note) for samples x. The onset output is
    compared before the graph halves values at or below 0.1, where a value crossing 0.1
    by a rounding would jump."""
    unhalved = lambda o: np.where(o > 0.1, o, o * 2)
    got = evaluate.onnx_activations(path, [x])[0]
    return max(float(np.abs(unhalved(g) - unhalved(e)).max()) if i == 0 else float(np.abs(g - e).max())
               for i, (g, e) in enumerate(zip(got, expected)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("model", choices=sorted(MODELS))
    ap.add_argument("--checkpoint", default="best")
    ap.add_argument("--checkpoints", help="checkpoint folder (default checkpoints/MODEL)")
    ap.add_argument("--record", help="the checkpoints' training record (default results/MODEL.train.jsonl)")
    ap.add_argument("--half-weights", action="store_true", help="store the weights as float16")
    a = ap.parse_args()
    torch.set_num_threads(2)
    cfg = MODELS[a.model]
    record = os.path.abspath(a.record or record_path(a.model))
    if not os.path.exists(record):
        raise SystemExit(f"no training record at {record}")
    trained, ck = load_model(a.model, a.checkpoint, a.checkpoints)
    step = ck["step"]
    val = load_split(a.model, "val")
    print(f"calibrating {a.model} (step {step}) on {len(val)} validation clips", flush=True)
    logits = clip_logits(trained, val)
    bias, f1, t, per_texture = calibrate_onsets(logits, cfg["sensitivity"])
    note_t, note_trials = calibrate_notes(logits, cfg["sensitivity"], bias)
    trained.onset_bias.fill_(bias)
    trained.note_bias.fill_(note_bias_for(note_t))
    inference = InferenceModel(trained).eval()
    with torch.no_grad():
        x = torch.from_numpy(decoder.preprocess(val[0][1][:16000 * 5]))
        expected = inference(x, torch.tensor([0.1]))
        diff = max(float((p - q).abs().max()) for p, q in zip(trained(x, torch.tensor([0.1])), expected))
    assert diff < 1e-4, f"inference graph differs from the trained model by {diff}"
    out = candidate_path(cfg)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    ir, opset = export(inference, out, a.half_weights)
    diff = runtime_difference(out, x.numpy(), [e[0].numpy() for e in expected])
    assert diff < 0.01, f"the exported model in ONNX Runtime differs from the inference graph by {diff}"
    info = dict(model=a.model, step=step, checkpoint=a.checkpoint, arch=trained.arch, half_weights=a.half_weights,
                onset_bias=bias, raw_threshold=t,
                val_onset_f1=f1, val_textures={k: round(v, 4) for k, v in per_texture.items()},
                note_bias=note_bias_for(note_t), note_raw_threshold=note_t,
                val_note_unbiased=note_trials[decoder.FRAME_THRESHOLD], val_note_calibrated=note_trials[note_t],
                note_trials=[dict(raw_threshold=k, onset_mean=round(v["onset_mean"], 4),
                                  offset_mean=round(v["offset_mean"], 4)) for k, v in note_trials.items()],
                ir_version=ir, opset=opset, bytes=os.path.getsize(out),
                parameters=sum(p.numel() for p in trained.parameters()),
                cpu_seconds=ck.get("cpu_seconds"), architecture=net.__doc__.split("\n\n")[1].replace("\n", " "),
                context_frames=63, record=os.path.relpath(record, HERE))
    with open(os.path.join(CANDIDATES, f"{a.model}.export.json"), "w") as f:
        json.dump(info, f, indent=1)
    print(json.dumps(info), flush=True)


if __name__ == "__main__":
    main()
