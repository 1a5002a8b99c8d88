"""Trains one note model on its rendered audio; resumable.

usage: train.py MODEL [--minutes M] [--steps S] [--threads T]
Checkpoints: tools/model/checkpoints/MODEL/last.pt (weights, optimiser state, step,
learning rate and CPU time) and best.pt (weights of the best validation onset F1 so
far). Training resumes from last.pt, or from best.pt when last.pt is missing; a
checkpoint of the earlier single-plane network is taken over by net.warm_start.
Training stops at --steps or after --minutes of this run, whichever comes first.
Every run appends to results/MODEL.train.jsonl: its start (settings), each
validation (step, learning rate, F1, CPU seconds so far) and each rate change; the
model card is written from that record.
"""
import argparse
import json
import glob
import os
import queue
import threading
import time

os.environ.setdefault("OMP_WAIT_POLICY", "PASSIVE")

import numpy as np
import torch
import torch.nn.functional as F

import decoder
import synth
from models import MODELS
from net import NoteModel, HOP, warm_start

HERE = os.path.dirname(os.path.abspath(__file__))
CROP = 128000         # 8 s: the network sees 1.5 s of context each way
BATCH = 4


def load_split(model, split, skip=(), raw=False):
    """[(name, audio, notes)] of a split; raw keeps the audio as stored (int16, half the memory)."""
    files = sorted(glob.glob(os.path.join(HERE, "work", model, split, "*.npz")))
    out = []
    for f in files:
        if os.path.basename(f) in skip:
            continue
        d = np.load(f)
        audio = d["audio"] if raw else d["audio"].astype(np.float32) / 32767.0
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
        x = synth.distort(x, rng)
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


def loss_fn(lg, note, onset, vel, vmask):
    l_note = F.binary_cross_entropy_with_logits(lg[:, 0], note)
    l_onset = F.binary_cross_entropy_with_logits(lg[:, 1], onset, pos_weight=torch.tensor(4.0))
    l_vel = ((torch.sigmoid(lg[:, 2]) - vel) ** 2 * vmask).sum() / vmask.sum().clamp(min=1)
    return l_note + l_onset + 0.5 * l_vel, (l_note.item(), l_onset.item(), l_vel.item())


@torch.no_grad()
def activations(net, audio):
    """Runs the model as the plug-in does (preprocessing, one chunk); returns numpy [88, T] x3."""
    buf = torch.from_numpy(decoder.preprocess(audio))
    onset, vel, note = net(buf, torch.tensor([0.1]))
    return onset[0].numpy(), note[0].numpy(), vel[0].numpy()


THRESHOLDS = [0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5, 0.55, 0.6, 0.65, 0.7, 0.75, 0.8, 0.85, 0.9]


def validate(net, val, sensitivity):
    """Pooled onset F1 per sensitivity threshold; returns (f1 at the profile's, best f1, best thr)."""
    net.eval()
    c = {t: np.zeros(4) for t in THRESHOLDS + [sensitivity]}
    for name, audio, notes in val:
        o, n, v = activations(net, audio)
        dec = decoder.decode(o, n, v)
        ref = [tuple(x) for x in notes]
        for t in c:
            c[t] += decoder.counts(ref, decoder.to_source_notes(dec, t))
    net.train()
    f1 = {t: decoder.pooled(c[t])[0][2] for t in c}
    best = max(THRESHOLDS, key=lambda t: f1[t])
    return f1[sensitivity], f1[best], best


def record(model, **event):
    """Appends one event to the model's training record."""
    event["time"] = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())
    with open(os.path.join(HERE, "results", f"{model}.train.jsonl"), "a") as f:
        f.write(json.dumps(event) + "\n")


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
    ap.add_argument("--patience", type=int, default=4,
                    help="validations without a new best before the rate halves")
    a = ap.parse_args()
    torch.set_num_threads(a.threads)
    torch.manual_seed(0)
    cfg = MODELS[a.model]
    ckdir = os.path.join(HERE, "checkpoints", a.model)
    os.makedirs(ckdir, exist_ok=True)
    os.makedirs(os.path.join(HERE, "results"), exist_ok=True)

    # The training audio stays int16 (crops are converted as they are cut): the machine is shared.
    train = load_split(a.model, "train", raw=True)
    val = load_split(a.model, "val")
    train_minutes = sum(len(x[1]) for x in train) / 16000 / 60
    print(f"train files {len(train)} ({train_minutes:.1f} min), val clips {len(val)}", flush=True)

    net = NoteModel()
    opt = torch.optim.Adam(net.parameters(), lr=a.lr)
    state = dict(step=0, best_f1=-1.0, lr=a.lr, stale=0, cpu_seconds=0.0)
    last = os.path.join(ckdir, "last.pt")
    resume = last if os.path.exists(last) else os.path.join(ckdir, "best.pt")
    origin = "fresh"
    if os.path.exists(resume):
        ck = torch.load(resume)
        if "context.0.conv.weight" in ck["model"]:
            net.load_state_dict(ck["model"], strict=False)
            if "opt" in ck:
                opt.load_state_dict(ck["opt"])
            for k in state:
                state[k] = ck.get(k, state[k])
            origin = os.path.basename(resume)
        else:
            # The earlier network: its weights start the new one, its scores do not carry over.
            warm_start(net, ck["model"])
            origin = f"warm start from the earlier network's {os.path.basename(resume)} (step {ck['step']})"
        print(f"resumed from {origin} at step {state['step']}, best f1 {state['best_f1']:.4f}", flush=True)
    record(a.model, event="run", origin=origin, step=state["step"], lr=state["lr"], threads=a.threads, nice=os.nice(0),
           batch=BATCH, crop_seconds=CROP / 16000, train_files=len(train), train_minutes=round(train_minutes, 1),
           val_clips=len(val), minutes_limit=a.minutes, patience=a.patience, min_lr=a.min_lr)

    q = queue.Queue(maxsize=6)
    threading.Thread(target=batches, args=(train, a.model, state["step"] + 1, q), daemon=True).start()

    def save(path, with_opt):
        weights = {k: v for k, v in net.state_dict().items() if k not in ("kernels", "low_kernels")}
        ck = dict(state, model=weights)
        if with_opt:
            ck["opt"] = opt.state_dict()
        torch.save(ck, path + ".tmp")
        os.replace(path + ".tmp", path)

    t0 = time.time()
    cpu0 = time.process_time()
    cpu_base = state["cpu_seconds"]
    run = np.zeros(3)
    net.train()
    while state["step"] < a.steps and time.time() - t0 < a.minutes * 60:
        x, (note, onset, vel, vmask) = q.get()
        for g in opt.param_groups:
            g["lr"] = state["lr"]
        lg = net.forward_train(x)
        loss, parts = loss_fn(lg, note, onset, vel, vmask)
        opt.zero_grad()
        loss.backward()
        opt.step()
        state["step"] += 1
        step = state["step"]
        run = 0.98 * run + 0.02 * np.array(parts)
        if step % 50 == 0:
            print(f"step {step} note {run[0]:.4f} onset {run[1]:.4f} vel {run[2]:.4f} "
                  f"{(time.time() - t0) / 60:.1f} min", flush=True)
        if step % a.save_every == 0 and len(train) < cfg["train_files"]:
            # Pieces the render step finished since the start join the material.
            added = load_split(a.model, "train", {x[0] for x in train}, raw=True)
            if added:
                train.extend(added)
                record(a.model, event="data", step=step, train_files=len(train),
                       train_minutes=round(sum(len(x[1]) for x in train) / 16000 / 60, 1))
        if step % a.val_every == 0:
            f1_sens, f1_best, thr = (float(v) for v in validate(net, val, cfg["sensitivity"]))
            state["cpu_seconds"] = cpu_base + time.process_time() - cpu0
            improved = bool(f1_best > state["best_f1"])
            if improved:
                state["best_f1"] = float(f1_best)
                state["stale"] = 0
                save(os.path.join(ckdir, "best.pt"), False)
            else:
                state["stale"] += 1
            record(a.model, event="val", step=step, lr=state["lr"], f1_at_sensitivity=round(f1_sens, 4),
                   f1_best=round(f1_best, 4), threshold=thr, new_best=improved,
                   cpu_seconds=round(state["cpu_seconds"]), loss_note=round(run[0], 4),
                   loss_onset=round(run[1], 4))
            if state["stale"] >= a.patience and state["lr"] > a.min_lr:
                state["lr"] = max(a.min_lr, state["lr"] / 2)
                state["stale"] = 0
                record(a.model, event="lr", step=step, lr=state["lr"])
            print(f"VAL step {step} f1@{cfg['sensitivity']} {f1_sens:.4f} best f1 {f1_best:.4f} "
                  f"@ {thr} (best so far {state['best_f1']:.4f}) lr {state['lr']:g}", flush=True)
        if step % a.save_every == 0 or step % a.val_every == 0:
            # Often, so that a stopped run loses little.
            state["cpu_seconds"] = cpu_base + time.process_time() - cpu0
            save(last, True)
    state["cpu_seconds"] = cpu_base + time.process_time() - cpu0
    save(last, True)
    record(a.model, event="stop", step=state["step"], cpu_seconds=round(state["cpu_seconds"]))
    print("done", state["step"], flush=True)


if __name__ == "__main__":
    main()
