"""Embeds a candidate model when it beats the embedded one on the test clips.

usage: promote.py MODEL
Scores the embedded model (resources/models/NAME.onnx) and the candidate
(work/candidates/NAME.onnx, from export.py) on the same test clips the same way
(evaluate.py); the candidate replaces the embedded model, with its export and test
records in results/, only when its onset F1 after the profile's sensitivity filter
is higher. The comparison is kept in results/MODEL.promotion.json either way, and
results/MODEL.test.json always holds the embedded model's scores on the current test clips.
"""
import json
import os
import shutil
import subprocess
import sys
import time

from export import CANDIDATES, ROOT, candidate_path
from models import MODELS

HERE = os.path.dirname(os.path.abspath(__file__))
PY = sys.executable


def score(model, onnx, out, bench):
    args = [PY, os.path.join(HERE, "evaluate.py"), model, "--onnx", onnx, "--out", out]
    subprocess.run(args + (["--bench"] if bench else []), check=True, stdout=subprocess.DEVNULL)
    return json.load(open(out))


def main():
    model = sys.argv[1]
    cfg = MODELS[model]
    embedded = os.path.join(ROOT, "resources", "models", f"{cfg['name']}.onnx")
    candidate = candidate_path(cfg)
    results = os.path.join(HERE, "results")
    old = score(model, embedded, os.path.join(CANDIDATES, f"{model}.embedded.test.json"), False)
    new = score(model, candidate, os.path.join(CANDIDATES, f"{model}.candidate.test.json"), True)
    f_old, f_new = old["profile"]["onset_f1"], new["profile"]["onset_f1"]
    promoted = f_new > f_old
    if promoted:
        shutil.copyfile(candidate, embedded)
        shutil.copyfile(os.path.join(CANDIDATES, f"{model}.export.json"), os.path.join(results, f"{model}.export.json"))
        shutil.copyfile(os.path.join(CANDIDATES, f"{model}.candidate.test.json"), os.path.join(results, f"{model}.test.json"))
    else:
        kept = json.load(open(os.path.join(results, f"{model}.test.json")))
        old["bench"] = kept.get("bench", old.get("bench"))
        with open(os.path.join(results, f"{model}.test.json"), "w") as f:
            json.dump(old, f, indent=1)
    cand = json.load(open(os.path.join(CANDIDATES, f"{model}.export.json")))
    history_path = os.path.join(results, f"{model}.promotion.json")
    history = json.load(open(history_path)) if os.path.exists(history_path) else []
    history.append(dict(time=time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime()), candidate_step=cand["step"],
                        embedded_onset_f1=round(f_old, 4), candidate_onset_f1=round(f_new, 4),
                        embedded_offset_f1=round(old["profile"]["offset_f1"], 4),
                        candidate_offset_f1=round(new["profile"]["offset_f1"], 4), promoted=promoted))
    with open(history_path, "w") as f:
        json.dump(history, f, indent=1)
    print(json.dumps(history[-1]))


if __name__ == "__main__":
    main()
