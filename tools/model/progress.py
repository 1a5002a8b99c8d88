"""Shows how the training of each note model stands, from its training record.

usage: progress.py [--since 2026-12-14T02:50] [MODEL...]
Per model: the latest step, the trainer's process CPU time in total and since the given
time, the best and the latest validation (mean
over textures of onset F1 with the averaged weights, per texture) and whether a trainer
is running now.
"""
import argparse
import json
import os

from card import current_set_validations, read_record
from models import MODELS

HERE = os.path.dirname(os.path.abspath(__file__))


def running(model):
    try:
        pid = open(os.path.join(HERE, "work", f"train-{model}.pid")).read().strip()
        cmd = open(f"/proc/{pid}/cmdline").read().replace("\0", " ")
    except OSError:
        return None
    return pid if f"train.py {model} " in cmd else None


def cpu_since(events, since):
    """CPU seconds of training since `since` (ISO time): the total the record holds now less
    the total the first run from then started with (the total carries over from run to run
    in last.pt, so the time between a run's last record and its end counts too)."""
    cpu = [e for e in events if "cpu_seconds" in e]
    start = next((e["cpu_seconds"] for e in cpu if e["event"] == "run" and e["time"] >= since), None)
    return cpu[-1]["cpu_seconds"] - start if start is not None else 0.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("models", nargs="*", default=sorted(MODELS))
    ap.add_argument("--since", default="2026-12-14T02:50", help="count CPU time of runs started from then (UTC)")
    a = ap.parse_args()
    for model in a.models:
        events = read_record(model)
        vals = [e for e in events if e["event"] == "val" and "f1_mean" in e]
        since_set, _ = current_set_validations(events)
        cpu = [e["cpu_seconds"] for e in events if "cpu_seconds" in e]
        step = max((e["step"] for e in events if "step" in e), default=0)
        pid = running(model)
        print(f"{model}: step {step}, {cpu[-1] / 3600 if cpu else 0:.2f} CPU-hours in total, "
              f"{cpu_since(events, a.since) / 3600:.2f} since {a.since}; "
              + (f"trainer {pid} running" if pid else "no trainer running"))
        if vals:
            for label, v in (("best", max(since_set, key=lambda v: v["f1_mean"])), ("latest", vals[-1])):
                print(f"  {label:6s} step {v['step']}: mean {v['f1_mean']:.3f} "
                      + " ".join(f"{k} {x:.3f}" for k, x in v["textures"].items())
                      + f"; extra notes {json.dumps(v['errors'])}")


if __name__ == "__main__":
    main()
