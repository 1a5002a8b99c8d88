"""Trains one note model on its rendered audio; resumable.

usage: train.py MODEL [--minutes M] [--steps S] [--threads T] [--arch A] [--warm-from CHECKPOINT]
Checkpoints: tools/model/checkpoints/MODEL/last.pt (weights, optimiser state, step,
learning rate, CPU time and architecture) and best.pt (weights of the best validation
onset F1 so far). Training resumes from last.pt, or from best.pt when last.pt is
missing; a checkpoint of the earlier single-plane network is taken over by
net.warm_start. Without either, --warm-from starts the network of --arch (net.ARCHS)
from another checkpoint's weights (net.warm_start fills a wider network's first
channels), its step, rate and CPU time, so that its record compares with the
original's at equal CPU time.
Training stops at --steps or after --minutes of this run, whichever comes first.
Validation waits until every validation clip of models.eval_clips exists; a new
validation set starts the best score afresh. Checkpoints are chosen by the mean over
textures of onset F1 (at the threshold where that mean is highest).
Every run appends to results/MODEL.train.jsonl: its start (settings), each
validation (step, learning rate, onset F1, precision and recall per texture, extra
notes by kind, the process's CPU seconds in this run and in total), each rate change
and the material's growth (pieces, minutes, pieces cut from songs); the model card is
written from that record. SIGTERM or SIGINT stops a run after its current step,
with last.pt saved and the stop recorded.
"""
import argparse
import hashlib
import json
import math
import glob
import os
import queue
import signal
import sys
import struct
import threading
import time
import zipfile

os.environ.setdefault("OMP_WAIT_POLICY", "PASSIVE")

import numpy as np
import torch
import torch.nn.functional as F

import decoder
import synth
from models import MODELS, eval_clips, record_path
from net import ARCHS, NoteModel, HOP, warm_start

HERE = os.path.dirname(os.path.abspath(__file__))
CROP = 128000         # 8 s: the network sees 1.5 s of context each way
BATCH = 4


def split_files(model, split):
    """The files of a split that exist, in name order: the training pieces of the
    training sound sets, or the validation or test clips models.eval_clips names (a
    clip of another set or texture left in the folder by an earlier layout is not one)."""
    folder = os.path.join(HERE, "work", model, split)
    if split == "train":
        sets = set(MODELS[model]["train_sets"])
        return sorted(f for f in glob.glob(os.path.join(folder, "*.npz")) if os.path.basename(f).split("-")[0] in sets)
    return sorted(p for p in (os.path.join(folder, c[0]) for c in eval_clips(model, split)) if os.path.exists(p))


def mapped_audio(path):
    """The int16 audio of a rendered file, mapped from the file rather than read: the
    kernel can drop its pages when memory runs short and read them again when needed."""
    with zipfile.ZipFile(path) as z:
        info = z.getinfo("audio.npy")
    if info.compress_type != zipfile.ZIP_STORED:
        return np.load(path)["audio"]
    with open(path, "rb") as f:
        f.seek(info.header_offset)
        local = f.read(30)
        name_len, extra_len = struct.unpack("<HH", local[26:30])
        f.seek(info.header_offset + 30 + name_len + extra_len)
        version = np.lib.format.read_magic(f)
        read_header = np.lib.format.read_array_header_1_0 if version == (1, 0) else np.lib.format.read_array_header_2_0
        shape, fortran, dtype = read_header(f)
        offset = f.tell()
    return np.memmap(path, dtype=dtype, mode="r", offset=offset, shape=shape, order="F" if fortran else "C")


def load_split(model, split, skip=(), raw=False):
    """[(name, audio, notes)] of a split; raw keeps the audio as stored (int16, mapped from the file)."""
    out = []
    for f in split_files(model, split):
        if os.path.basename(f) in skip:
            continue
        d = np.load(f)
        audio = mapped_audio(f) if raw else d["audio"].astype(np.float32) / 32767.0
        out.append((os.path.basename(f), audio, d["notes"]))
    return out


def labels(notes, start, n):
    """Frame targets of a crop of n samples from sample `start`."""
    T = (n + HOP - 1) // HOP
    note = np.zeros((88, T), np.float32)
    onset = np.zeros((88, T), np.float32)
    vel = np.zeros((88, T), np.float32)
    vmask = np.zeros((88, T), np.float32)
    for on, off, pitch, v in notes:
        r = int(pitch) - 21
        if not 0 <= r < 88:
            continue
        q0 = on * 16000 - start
        q1 = off * 16000 - start
        if q1 < 0 or q0 >= n:
            continue
        f0 = int(np.floor(q0 / HOP))
        f1 = max(int(np.floor(q1 / HOP)), f0 + 2)
        note[r, max(f0, 0):min(f1 + 1, T)] = 1
        if f0 >= 0:
            onset[r, f0] = 1
            a, b = max(f0 - 1, 0), min(f0 + 2, T)
            vel[r, a:b] = v / 127.0
            vmask[r, a:b] = 1
    return note, onset, vel, vmask


def augment(x, rng, model):
    if rng.random() < 0.5:
        x = synth.apply_eq(x, rng, rng.uniform(0.3, 1.2))
    if rng.random() < 0.4:
        x = synth.reverb(x, rng)
    if model == "guitar_dist" and rng.random() < 0.15:
        x = synth.distort(x, synth.amp_settings(rng))
    if rng.random() < 0.5:
        x = synth.add_noise(x, rng)
    peak = np.abs(x).max()
    if peak > 0:
        x = x / peak * 0.952 * (rng.uniform(0.25, 1.0) if rng.random() < 0.5 else 1.0)
    return x.astype(np.float32)


def batches(data, model, seed, out_q):
    rng = np.random.default_rng(seed)
    while True:
        xs, ys = [], []
        for _ in range(BATCH):
            name, audio, notes = data[rng.integers(0, len(data))]
            start = int(rng.integers(0, len(audio) - CROP))
            x = augment(audio[start:start + CROP].astype(np.float64) / 32767.0, rng, model)
            xs.append(x)
            ys.append(labels(notes, start, CROP))
        out_q.put((torch.from_numpy(np.stack(xs)),
                   [torch.from_numpy(np.stack([y[i] for y in ys])) for i in range(4)]))


HARMONIC_SHIFTS = (12, 19, 24, 7, -12)


def shifted(x, s):
    """x [B, 88, T] moved s rows up in pitch (rows leaving the range are dropped)."""
    out = torch.zeros_like(x)
    if s > 0:
        out[:, s:] = x[:, :-s]
    else:
        out[:, :s] = x[:, -s:]
    return out


def hard_negatives(note, onset, harmonic, held):
    """Loss weights of the note and onset outputs: extra weight where the errors are
    made, on the octaves, fifths and twelfths of sounding notes that are not
    themselves sounding (harmonic), and on onsets inside held notes (held)."""
    w_note = torch.ones_like(note)
    w_onset = torch.ones_like(onset)
    if harmonic:
        near = F.max_pool1d(onset, 3, 1, 1)     # onset frames and their neighbours
        for s in HARMONIC_SHIFTS:
            w_note = w_note + harmonic * shifted(note, s) * (1 - note)
            w_onset = w_onset + harmonic * shifted(near, s) * (1 - near)
    if held:
        inside = note * (1 - F.max_pool1d(onset, 5, 1, 2))
        w_onset = w_onset + held * inside
    return w_note.clamp(max=1 + 2 * max(harmonic, held)), w_onset.clamp(max=1 + 2 * max(harmonic, held))


def loss_fn(lg, note, onset, vel, vmask, harmonic=0.0, held=0.0):
    w_note, w_onset = hard_negatives(note, onset, harmonic, held)
    l_note = F.binary_cross_entropy_with_logits(lg[:, 0], note, weight=w_note)
    l_onset = F.binary_cross_entropy_with_logits(lg[:, 1], onset, weight=w_onset, pos_weight=torch.tensor(4.0))
    l_vel = ((torch.sigmoid(lg[:, 2]) - vel) ** 2 * vmask).sum() / vmask.sum().clamp(min=1)
    return l_note + l_onset + 0.5 * l_vel, (l_note.item(), l_onset.item(), l_vel.item())


@torch.no_grad()
def raw_outputs(net, audio):
    """Onset logits, note and velocity activations [88, T] of one clip (the plug-in's preprocessing)."""
    buf = torch.from_numpy(decoder.preprocess(audio)).unsqueeze(0)
    lg = net.logits(net.spectrogram(buf))[0].numpy()
    return lg[1], 1 / (1 + np.exp(-lg[0])), 1 / (1 + np.exp(-lg[2]))


def calibrated_onsets(logit, bias):
    """The exported onset output for a calibration bias (values at or below 0.1 halved, as the graph does)."""
    o = 1 / (1 + np.exp(-(logit + bias)))
    return np.where(o > 0.1, o, o * 0.5).astype(np.float32)


def bias_for(sensitivity, raw_threshold):
    """The onset-logit bias that moves a raw onset value of raw_threshold to the profile's sensitivity."""
    logit = lambda p: math.log(p / (1 - p))
    return logit(sensitivity) - logit(raw_threshold)


# Raw onset thresholds the calibration tries (export.py and the validation alike).
THRESHOLDS = [0.003, 0.005, 0.007, 0.01, 0.014, 0.02, 0.03, 0.04, 0.05, 0.07, 0.1, 0.13, 0.17, 0.22, 0.28, 0.35,
              0.43, 0.52, 0.62, 0.73, 0.85]
# Names how validation scores; part of the validation set's digest, so that a change of
# the scoring starts the best score afresh like new clips do.
VALIDATION = "averaged weights, calibrated mean over textures"
AVERAGE_STEPS = 1000


def texture_of(clip_name):
    """The texture a clip was generated as (its file name: SOURCE[-dist]-TEXTURE-INDEX.npz)."""
    return clip_name.split("-")[-2]


def clip_outputs(net, clips):
    """raw_outputs of each (name, audio, notes) clip with its reference notes and texture, as calibrate takes them."""
    return [raw_outputs(net, audio) + ([tuple(x) for x in notes], texture_of(name)) for name, audio, notes in clips]


def shown_at(raw, sensitivity, t):
    """The onset bias for raw threshold t, the counts per texture and the notes shown per clip
    once the onset output is calibrated to it."""
    bias = bias_for(sensitivity, t)
    c, shown = {}, []
    for logit, note, vel, ref, texture in raw:
        notes = decoder.to_source_notes(decoder.decode(calibrated_onsets(logit, bias), note, vel), sensitivity)
        shown.append(notes)
        c[texture] = c.get(texture, np.zeros(4)) + decoder.counts(ref, notes)
    return bias, c, shown


def calibrate(raw, sensitivity, thresholds=THRESHOLDS):
    """raw: [(onset logits, note, velocity, reference notes, texture)] of the validation clips.
    For each raw threshold, the notes shown at the profile's sensitivity once the onset output
    is calibrated to it; returns the best (mean over textures of onset F1, bias, threshold,
    F1 per texture, pooled F1, counts, shown notes per clip) by that mean."""
    best = None
    for t in thresholds:
        bias, c, shown = shown_at(raw, sensitivity, t)
        per_texture = {k: decoder.pooled(v)[0][2] for k, v in sorted(c.items())}
        mean = float(np.mean(list(per_texture.values())))
        if best is None or mean > best[0]:
            best = (mean, bias, t, per_texture, decoder.pooled(sum(c.values()))[0][2], sum(c.values()), shown)
    return best


def validate(net, val, sensitivity):
    """Calibrates the onset output on the validation clips as export.py will, by the mean
    over textures of onset F1. Returns that mean, the raw threshold, the F1 per texture,
    the onset precision and recall per texture, the pooled F1 and the extra and missed
    notes by kind there."""
    net.eval()
    raw = clip_outputs(net, val)
    net.train()
    mean, bias, t, per_texture, pooled, counts, shown = calibrate(raw, sensitivity)
    errors = dict(repeat=0, octave=0, fifth=0, other=0, missed=0)
    by_texture = {}
    for r, notes in zip(raw, shown):
        for k, v in decoder.error_classes(r[3], notes).items():
            errors[k] += v
        by_texture[r[4]] = by_texture.get(r[4], np.zeros(4)) + decoder.counts(r[3], notes)
    pr = {x: [round(v, 4) for v in decoder.pooled(c)[0][:2]] for x, c in sorted(by_texture.items())}
    return dict(threshold=t, f1_mean=mean, textures={x: round(f, 4) for x, f in per_texture.items()},
                precision_recall=pr, f1_pooled=pooled, notes=int(counts[1]), estimates=int(counts[2]), errors=errors)


def song_files(files):
    """How many of the training pieces are cut from songs of Debian packages (the card counts them)."""
    return sum(texture_of(name) == "song" for name, _, _ in files)


def clips_digest(clips, scoring=""):
    """Identifies a set of clips by names, audio and notes (and how they are scored): scores
    are comparable only on equal digests."""
    h = hashlib.sha1(scoring.encode())
    for name, audio, notes in clips:
        h.update(name.encode())
        h.update(np.ascontiguousarray(audio, np.float32).tobytes())
        h.update(np.ascontiguousarray(notes, np.float32).tobytes())
    return h.hexdigest()[:16]


def yield_to_builds():
    """Makes the trainer's niceness hold against the builds and tests of the same machine.
    Where the kernel groups processes by session (autogroup), niceness only ranks processes
    inside one session: a trainer started in a session of its own took a whole core from
    every compiler. Its own session at the session's lowest weight gives it only idle time."""
    try:
        with open("/proc/sys/kernel/sched_autogroup_enabled") as f:
            if f.read().strip() != "1":
                return
        if sys.stdin.isatty():
            return   # started from a terminal: its session holds the shell too, and Ctrl+C must reach it
        if os.getsid(0) != os.getpid():
            os.setsid()
        with open("/proc/self/autogroup", "w") as f:
            f.write(str(os.nice(0)))
    except OSError:
        pass   # no autogroup here, or not allowed: niceness alone applies


@torch.no_grad()
def check_warm_start(src, net):
    """Asserts that a network warm-started from the checkpoint src computes what src's own network does."""
    source = NoteModel(src.get("arch", "base"))
    source.load_state_dict(src["model"], strict=False)
    x = torch.from_numpy(np.random.default_rng(0).standard_normal((1, 16000 * 4), np.float32)) * 0.1
    diff = float((source.eval().forward_train(x) - net.eval().forward_train(x)).abs().max())
    net.train()
    assert diff < 1e-4, f"the warm-started network's logits differ from its source's by {diff}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("model", choices=sorted(MODELS))
    ap.add_argument("--minutes", type=float, default=50)
    ap.add_argument("--steps", type=int, default=1000000)
    ap.add_argument("--threads", type=int, default=2)
    ap.add_argument("--val-every", type=int, default=300)
    ap.add_argument("--save-every", type=int, default=50, help="steps between resumable checkpoints")
    ap.add_argument("--lr", type=float, default=1e-3, help="rate of a fresh run")
    ap.add_argument("--min-lr", type=float, default=1e-4)
    ap.add_argument("--restart-lr", type=float,
                    help="rate a resumed or warm-started run continues at (a warm restart of a run stuck at "
                         "the floor; default: the checkpoint's own)")
    ap.add_argument("--patience", type=int, default=6,
                    help="validations without a new best before the rate halves")
    ap.add_argument("--harmonic-weight", type=float,
                    help="extra loss weight on the octaves, fifths and twelfths of sounding notes (default: the model's)")
    ap.add_argument("--held-weight", type=float, help="extra loss weight on onsets inside held notes (default: the model's)")
    ap.add_argument("--validate-trained", action="store_true",
                    help="also validate the trained weights, not only their average (to compare the two)")
    ap.add_argument("--checkpoints", help="checkpoint folder (default checkpoints/MODEL)")
    ap.add_argument("--record", help="training record (default results/MODEL.train.jsonl)")
    ap.add_argument("--arch", choices=sorted(ARCHS), help="network of a fresh or warm-started run (default: the "
                    "checkpoint's, else base)")
    ap.add_argument("--warm-from", help="checkpoint whose weights start a run that has none of its own")
    a = ap.parse_args()
    yield_to_builds()
    torch.set_num_threads(a.threads)
    torch.manual_seed(0)
    cfg = MODELS[a.model]
    for k in ("harmonic_weight", "held_weight"):
        if getattr(a, k) is None:
            setattr(a, k, cfg[k])
    ckdir = a.checkpoints or os.path.join(HERE, "checkpoints", a.model)
    record_file = a.record or record_path(a.model)
    os.makedirs(ckdir, exist_ok=True)
    os.makedirs(os.path.dirname(record_file), exist_ok=True)

    def record(**event):
        event["time"] = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())
        with open(record_file, "a") as f:
            f.write(json.dumps(event) + "\n")

    # The training audio stays int16 (crops are converted as they are cut): the machine is shared.
    train = load_split(a.model, "train", raw=True)
    while not train:
        # The render step has not finished a piece yet.
        time.sleep(30)
        train = load_split(a.model, "train", raw=True)
    n_val = len(eval_clips(a.model, "val"))
    train_minutes = sum(len(x[1]) for x in train) / 16000 / 60
    print(f"train files {len(train)} ({train_minutes:.1f} min), val clips {len(split_files(a.model, 'val'))} "
          f"of {n_val}", flush=True)

    last = os.path.join(ckdir, "last.pt")
    resume = last if os.path.exists(last) else os.path.join(ckdir, "best.pt")
    ck = torch.load(resume) if os.path.exists(resume) else None
    arch = ck.get("arch", "base") if ck else a.arch or "base"
    if a.arch and a.arch != arch:
        ap.error(f"{resume} holds the {arch} network, not {a.arch}")
    net = NoteModel(arch)
    average = NoteModel(arch)   # the running average of the weights: what is validated and exported
    opt = torch.optim.Adam(net.parameters(), lr=a.lr)
    state = dict(step=0, best_f1=-1.0, lr=a.lr, stale=0, cpu_seconds=0.0, val_digest=None, average_steps=0,
                 arch=arch)
    origin = "fresh"
    if ck:
        if "context.0.conv.weight" in ck["model"]:
            net.load_state_dict(ck["model"], strict=False)
            average.load_state_dict(ck.get("average", ck["model"]), strict=False)
            if "opt" in ck:
                opt.load_state_dict(ck["opt"])
            for k in state:
                state[k] = ck.get(k, state[k])
            if "average" not in ck:
                state["average_steps"] = 0
            origin = os.path.basename(resume)
        else:
            # The earlier network: its weights start the new one, its scores do not carry over.
            warm_start(net, ck["model"])
            average.load_state_dict(net.state_dict())
            origin = f"warm start from the earlier network's {os.path.basename(resume)} (step {ck['step']})"
        print(f"resumed from {origin} at step {state['step']}, best f1 {state['best_f1']:.4f}", flush=True)
    elif a.warm_from:
        src = torch.load(a.warm_from)
        warm_start(net, src["model"])
        average.load_state_dict(net.state_dict())
        if "context.0.conv.weight" in src["model"]:
            check_warm_start(src, net)
        # Its scores were on another network: the best starts afresh.
        state.update(step=src["step"], lr=src["lr"], cpu_seconds=src["cpu_seconds"])
        origin = f"warm start of the {arch} network from {a.warm_from} ({src.get('arch', 'base')}, step {src['step']})"
        print(f"{origin}, {state['cpu_seconds'] / 3600:.2f} CPU-hours before", flush=True)
    if a.restart_lr is not None:
        state.update(lr=a.restart_lr, stale=0)
    record(event="run", origin=origin, arch=arch, step=state["step"], lr=state["lr"], threads=a.threads, nice=os.nice(0),
           batch=BATCH, crop_seconds=CROP / 16000, train_files=len(train), train_minutes=round(train_minutes, 1),
           song_files=song_files(train), val_clips=n_val, minutes_limit=a.minutes, patience=a.patience, min_lr=a.min_lr,
           harmonic_weight=a.harmonic_weight, held_weight=a.held_weight,
           cpu_seconds=round(state["cpu_seconds"]))

    q = queue.Queue(maxsize=6)
    threading.Thread(target=batches, args=(train, a.model, state["step"] + 1, q), daemon=True).start()

    def weights(model):
        return {k: v for k, v in model.state_dict().items() if k not in ("kernels", "low_kernels")}

    def save(path, resumable):
        """best.pt holds the averaged weights; last.pt the trained ones, their average and the optimiser."""
        if resumable:
            ck = dict(state, model=weights(net), average=weights(average), opt=opt.state_dict())
        else:
            ck = dict(state, model=weights(average))
        torch.save(ck, path + ".tmp")
        os.replace(path + ".tmp", path)

    trained_weights = weights(net)
    averaged = [(p, trained_weights[k]) for k, p in weights(average).items() if p.dtype.is_floating_point]

    @torch.no_grad()
    def update_average():
        # An exponential average over about AVERAGE_STEPS steps (fewer while the average is
        # young): the trained weights jump from step to step at this batch size.
        n = state["average_steps"]
        d = min(1 - 1 / AVERAGE_STEPS, (1 + n) / (10 + n))
        for p, q in averaged:
            p.mul_(d).add_(q, alpha=1 - d)
        state["average_steps"] = n + 1

    stop = []
    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, lambda *_: stop.append(True))
    # Where finish.sh finds the trainer of a model's own checkpoints to stop it.
    pidfile = None if a.checkpoints else os.path.join(HERE, "work", f"train-{a.model}.pid")
    if pidfile:
        with open(pidfile, "w") as f:
            f.write(f"{os.getpid()}\n")

    t0 = time.time()
    cpu0 = time.process_time()
    cpu_base = state["cpu_seconds"]
    run = np.zeros(3)
    net.train()

    def cpu_now():
        return cpu_base + time.process_time() - cpu0

    val = []

    def validation(step, only_new_clips=False):
        """Validates once the validation set is complete (with only_new_clips, only when
        the set differs from the one of the checkpoint's scores); keeps best.pt and adjusts the rate."""
        if not val:
            if len(split_files(a.model, "val")) < n_val:
                return
            val.extend(load_split(a.model, "val"))
            digest = clips_digest(val, VALIDATION)
            if digest == state["val_digest"] and only_new_clips:
                return
            if digest != state["val_digest"]:
                # Scores on other clips do not compare: the best starts afresh on these.
                state.update(val_digest=digest, best_f1=-1.0, stale=0)
                record(event="val_set", step=step, clips=len(val), digest=digest,
                       textures={t: sum(texture_of(n) == t for n, _, _ in val) for t in cfg["eval_textures"]})
        elif only_new_clips:
            return
        v = validate(average, val, cfg["sensitivity"])
        trained = validate(net, val, cfg["sensitivity"]) if a.validate_trained else None
        state["cpu_seconds"] = cpu_now()
        improved = bool(v["f1_mean"] > state["best_f1"])
        if improved:
            state["best_f1"] = float(v["f1_mean"])
            state["stale"] = 0
            save(os.path.join(ckdir, "best.pt"), False)
        else:
            state["stale"] += 1
        record(event="val", step=step, lr=state["lr"], f1_mean=round(v["f1_mean"], 4), textures=v["textures"],
               precision_recall=v["precision_recall"], threshold=v["threshold"], f1_best=round(v["f1_pooled"], 4),
               notes=v["notes"], estimates=v["estimates"], errors=v["errors"], new_best=improved,
               cpu_seconds=round(state["cpu_seconds"]),
               run_cpu_seconds=round(state["cpu_seconds"] - cpu_base),
               loss_note=round(run[0], 4), loss_onset=round(run[1], 4),
               **(dict(trained_f1_mean=round(trained["f1_mean"], 4), trained_textures=trained["textures"])
                  if trained else {}))
        if state["stale"] >= a.patience and state["lr"] > a.min_lr:
            state["lr"] = max(a.min_lr, state["lr"] / 2)
            state["stale"] = 0
            record(event="lr", step=step, lr=state["lr"])
        print(f"VAL step {step} mean f1 {v['f1_mean']:.4f} {v['textures']} @ {v['threshold']} "
              f"(best so far {state['best_f1']:.4f}) errors {v['errors']} lr {state['lr']:g}", flush=True)

    # The starting point's own score when the clips are new to it.
    validation(state["step"], only_new_clips=True)

    while state["step"] < a.steps and time.time() - t0 < a.minutes * 60 and not stop:
        x, (note, onset, vel, vmask) = q.get()
        for g in opt.param_groups:
            g["lr"] = state["lr"]
        lg = net.forward_train(x)
        loss, parts = loss_fn(lg, note, onset, vel, vmask, a.harmonic_weight, a.held_weight)
        opt.zero_grad()
        loss.backward()
        opt.step()
        state["step"] += 1
        step = state["step"]
        update_average()
        run = 0.98 * run + 0.02 * np.array(parts)
        if step % 50 == 0:
            print(f"step {step} note {run[0]:.4f} onset {run[1]:.4f} vel {run[2]:.4f} "
                  f"{(time.time() - t0) / 60:.1f} min", flush=True)
        if step % a.save_every == 0:
            # Pieces the render step finished since the start join the material.
            added = load_split(a.model, "train", {x[0] for x in train}, raw=True)
            if added:
                train.extend(added)
                record(event="data", step=step, train_files=len(train),
                       train_minutes=round(sum(len(x[1]) for x in train) / 16000 / 60, 1), song_files=song_files(train))
        if step % a.val_every == 0:
            validation(step)
        if step % a.save_every == 0 or step % a.val_every == 0:
            # Often, so that a stopped run loses little.
            state["cpu_seconds"] = cpu_now()
            save(last, True)
    state["cpu_seconds"] = cpu_now()
    save(last, True)
    record(event="stop", step=state["step"], cpu_seconds=round(state["cpu_seconds"]),
           run_cpu_seconds=round(state["cpu_seconds"] - cpu_base))
    if pidfile and os.path.exists(pidfile) and open(pidfile).read().strip() == str(os.getpid()):
        os.remove(pidfile)
    print("done", state["step"], flush=True)


if __name__ == "__main__":
    main()
