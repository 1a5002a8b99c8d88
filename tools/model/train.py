"""Trains one note model on its rendered audio; resumable.

usage: train.py MODEL [--minutes M] [--steps S] [--threads T]
Checkpoints: tools/model/checkpoints/MODEL/last.pt (weights, optimiser state and
step; not committed) and best.pt (weights of the best validation onset F1 so far;
committed). Training resumes from last.pt, or from best.pt when last.pt is missing. Training stops at --steps or after
--minutes of this run, whichever comes first.
"""
import argparse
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
from net import NoteModel, HOP

HERE = os.path.dirname(os.path.abspath(__file__))
CROP = 64000          # 4 s
BATCH = 8


def load_split(model, split):
    files = sorted(glob.glob(os.path.join(HERE, "work", model, split, "*.npz")))
    out = []
    for f in files:
        d = np.load(f)
        out.append((os.path.basename(f), d["audio"].astype(np.float32) / 32767.0, d["notes"]))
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
            x = augment(audio[start:start + CROP].astype(np.float64), rng, model)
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("model", choices=sorted(MODELS))
    ap.add_argument("--minutes", type=float, default=50)
    ap.add_argument("--steps", type=int, default=100000)
    ap.add_argument("--threads", type=int, default=3)
    ap.add_argument("--val-every", type=int, default=400)
    ap.add_argument("--lr", type=float, default=2e-3)
    ap.add_argument("--decay-at", type=int, default=0,
                    help="step from which the rate is 0.3 x; 0: after 75 percent of --minutes")
    a = ap.parse_args()
    torch.set_num_threads(a.threads)
    torch.manual_seed(0)
    cfg = MODELS[a.model]
    ckdir = os.path.join(HERE, "checkpoints", a.model)
    os.makedirs(ckdir, exist_ok=True)

    train = load_split(a.model, "train")
    val = load_split(a.model, "val")
    print(f"train files {len(train)} ({sum(len(x[1]) for x in train) / 16000 / 60:.1f} min), "
          f"val clips {len(val)}", flush=True)

    net = NoteModel()
    opt = torch.optim.Adam(net.parameters(), lr=a.lr)
    step, best_f1 = 0, -1.0
    # last.pt (with the optimiser state) stays on the machine that trained; best.pt is
    # committed, so another machine resumes from it.
    last = os.path.join(ckdir, "last.pt")
    resume = last if os.path.exists(last) else os.path.join(ckdir, "best.pt")
    if os.path.exists(resume):
        ck = torch.load(resume)
        net.load_state_dict(ck["model"], strict=False)
        if "opt" in ck:
            opt.load_state_dict(ck["opt"])
        step, best_f1 = ck["step"], ck.get("best_f1", -1.0)
        print(f"resumed at step {step}, best f1 {best_f1:.4f}", flush=True)

    q = queue.Queue(maxsize=6)
    threading.Thread(target=batches, args=(train, a.model, step + 1, q), daemon=True).start()

    def save(path, with_opt):
        state = {k: v for k, v in net.state_dict().items() if k != "kernels"}
        ck = {"model": state, "step": step, "best_f1": best_f1}
        if with_opt:
            ck["opt"] = opt.state_dict()
        torch.save(ck, path + ".tmp")
        os.replace(path + ".tmp", path)

    t0 = time.time()
    run = np.zeros(3)
    net.train()
    while step < a.steps and time.time() - t0 < a.minutes * 60:
        x, (note, onset, vel, vmask) = q.get()
        late = step >= a.decay_at if a.decay_at else time.time() - t0 > 0.75 * a.minutes * 60
        lr = a.lr * (0.3 if late else 1.0)
        for g in opt.param_groups:
            g["lr"] = lr
        lg = net.forward_train(x)
        loss, parts = loss_fn(lg, note, onset, vel, vmask)
        opt.zero_grad()
        loss.backward()
        opt.step()
        step += 1
        run = 0.98 * run + 0.02 * np.array(parts)
        if step % 50 == 0:
            print(f"step {step} note {run[0]:.4f} onset {run[1]:.4f} vel {run[2]:.4f} "
                  f"{(time.time() - t0) / 60:.1f} min", flush=True)
        if step % a.val_every == 0:
            f1_sens, f1_best, thr = validate(net, val, cfg["sensitivity"])
            if f1_best > best_f1:
                best_f1 = f1_best
                save(os.path.join(ckdir, "best.pt"), False)
            save(last, True)
            print(f"VAL step {step} f1@{cfg['sensitivity']} {f1_sens:.4f} best f1 {f1_best:.4f} "
                  f"@ {thr} (best so far {best_f1:.4f})", flush=True)
    save(last, True)
    print("done", step, flush=True)


if __name__ == "__main__":
    main()
