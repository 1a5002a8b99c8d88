"""Embeds a candidate model when it beats the embedded one on the test clips of every texture.

usage: promote.py MODEL [--dry-run]
Scores the embedded model (resources/models/NAME.onnx) and the candidate
(work/candidates/NAME.onnx, from export.py) on the same test clips the same way
(evaluate.py). The candidate replaces the embedded model, with its export and test
records in results/, only when
- its mean over textures of onset F1 (after the profile's sensitivity filter) is higher,
- no texture scores more than TEXTURE_SLACK below the embedded model,
- on the model's guarded textures (models.py) it does not score below the model the
  embedded one replaced (the version before it in git history),
- on its not_below_embedded textures neither its onset F1 nor its onset precision is
  below the embedded model's (ties pass),
- it keeps to the size, speed and memory bounds (20 MB; 60 s of audio in under 1 s;
  a 420 s run in under 600 MB).
The comparison and the reasons a candidate was held back are kept in
results/MODEL.promotion.json either way, and results/MODEL.test.json always holds the
embedded model's scores on the current test clips. With --dry-run it only prints the
comparison and the decision (nothing embedded, no record written). A candidate exported
from the embedded model's own checkpoint is not scored again.
"""
import argparse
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
TEXTURE_SLACK = 0.02
MAX_BYTES = 20_000_000
MAX_MINUTE_SECONDS = 1.0
MAX_RUN_MB = 600


def score(model, onnx, out, bench):
    args = [PY, os.path.join(HERE, "evaluate.py"), model, "--onnx", onnx, "--out", out]
    subprocess.run(args + (["--bench"] if bench else []), check=True, stdout=subprocess.DEVNULL)
    return json.load(open(out))


def git(*args):
    return subprocess.run(["git", "-C", ROOT] + list(args), check=True, capture_output=True).stdout


def replaced_model(path, out):
    """Writes the version of the embedded model file that came before the committed one
    (the newest committed version that differs from it) to out; False when the history
    has none. The committed file is the current model even after a trial promotion left
    another one in the working tree."""
    rel = os.path.relpath(path, ROOT)
    try:
        current = git("show", f"HEAD:{rel}")
    except subprocess.CalledProcessError:
        current = open(path, "rb").read()
    for commit in git("log", "--format=%H", "--", rel).decode().split():
        try:
            blob = git("show", f"{commit}:{rel}")
        except subprocess.CalledProcessError:
            continue   # the commit removed the file
        if blob != current:
            with open(out, "wb") as f:
                f.write(blob)
            return True
    return False


def rule_checks(model, cfg, old, new, size):
    """Each promotion rule with its figures: dicts of rule, candidate, limit and passed."""
    checks = []

    def check(rule, value, limit, passed):
        checks.append(dict(rule=rule, candidate=round(value, 4), limit=round(limit, 4), passed=bool(passed)))

    check("mean over textures above the embedded model's", new["texture_mean"], old["texture_mean"],
          new["texture_mean"] > old["texture_mean"])
    for tex, r in new["textures"].items():
        before = old["textures"].get(tex)
        if before:
            check(f"{tex} onset F1 not more than {TEXTURE_SLACK} below the embedded model's", r["onset_f1"],
                  before["onset_f1"] - TEXTURE_SLACK, r["onset_f1"] >= before["onset_f1"] - TEXTURE_SLACK)
    # Guards against a loss to the embedded model, never against a fixed number.
    for tex in cfg.get("not_below_embedded", []):
        before = old["textures"].get(tex)
        if not before:
            continue
        for key, what in (("onset_f1", "onset F1"), ("onset_precision", "onset precision")):
            check(f"{tex} {what} not below the embedded model's", new["textures"][tex][key], before[key],
                  new["textures"][tex][key] >= before[key])
    guarded = cfg.get("guarded_textures", [])
    if guarded:
        embedded = os.path.join(ROOT, "resources", "models", f"{cfg['name']}.onnx")
        earlier = os.path.join(CANDIDATES, f"{cfg['name']}.replaced.onnx")
        if replaced_model(embedded, earlier):
            prev = score(model, earlier, os.path.join(CANDIDATES, f"{model}.replaced.test.json"), False)
            for tex in guarded:
                value, limit = new["textures"][tex]["onset_f1"], prev["textures"][tex]["onset_f1"]
                check(f"{tex} onset F1 not below the model the embedded one replaced", value, limit, value >= limit)
    check("file size in MB at most", size / 1e6, MAX_BYTES / 1e6, size <= MAX_BYTES)
    b = new.get("bench", {})
    if b:
        check("seconds for 60 s of audio below", b["60s"]["median_s"], MAX_MINUTE_SECONDS,
              b["60s"]["median_s"] < MAX_MINUTE_SECONDS)
        check("peak MB of a 420 s run below", b["420s"]["peak_rss_mb"], MAX_RUN_MB,
              b["420s"]["peak_rss_mb"] < MAX_RUN_MB)
    return checks


def held_back(checks):
    """The reasons not to embed the candidate (none: embed it)."""
    return [f"{c['rule']}: {c['candidate']:.3f} against {c['limit']:.3f}" for c in checks if not c["passed"]]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("model", choices=sorted(MODELS))
    ap.add_argument("--dry-run", action="store_true")
    a = ap.parse_args()
    model = a.model
    cfg = MODELS[model]
    embedded = os.path.join(ROOT, "resources", "models", f"{cfg['name']}.onnx")
    candidate = candidate_path(cfg)
    results = os.path.join(HERE, "results")
    cand = json.load(open(os.path.join(CANDIDATES, f"{model}.export.json")))
    embedded_export = os.path.join(results, f"{model}.export.json")
    if os.path.exists(embedded_export):
        # A training session with no new best exports the checkpoint that is embedded already.
        emb = json.load(open(embedded_export))
        if (emb["step"], emb.get("arch", "base")) == (cand["step"], cand.get("arch", "base")):
            print(f"{model}: the candidate is the embedded model's own checkpoint (step {cand['step']}); "
                  "nothing to promote")
            return
    old = score(model, embedded, os.path.join(CANDIDATES, f"{model}.embedded.test.json"), False)
    new = score(model, candidate, os.path.join(CANDIDATES, f"{model}.candidate.test.json"), True)
    checks = rule_checks(model, cfg, old, new, os.path.getsize(candidate))
    reasons = held_back(checks)
    promoted = not reasons
    if a.dry_run:
        print(json.dumps(dict(embedded=old["textures"], candidate=new["textures"], embedded_mean=old["texture_mean"],
                              candidate_mean=new["texture_mean"], bench=new.get("bench"), rules=checks,
                              would_embed=promoted,
                              held_back=reasons), indent=1))
        return
    if promoted:
        shutil.copyfile(candidate, embedded)
        shutil.copyfile(os.path.join(CANDIDATES, f"{model}.export.json"), os.path.join(results, f"{model}.export.json"))
        shutil.copyfile(os.path.join(CANDIDATES, f"{model}.candidate.test.json"), os.path.join(results, f"{model}.test.json"))
    else:
        kept_path = os.path.join(results, f"{model}.test.json")
        kept = json.load(open(kept_path)) if os.path.exists(kept_path) else {}
        old["bench"] = kept.get("bench", old.get("bench"))
        with open(kept_path, "w") as f:
            json.dump(old, f, indent=1)
    history_path = os.path.join(results, f"{model}.promotion.json")
    history = json.load(open(history_path)) if os.path.exists(history_path) else []
    entry = dict(time=time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime()), candidate_step=cand["step"],
                 candidate_arch=cand.get("arch", "base"),
                 embedded_onset_f1=round(old["profile"]["onset_f1"], 4),
                 candidate_onset_f1=round(new["profile"]["onset_f1"], 4),
                 embedded_texture_mean=round(old["texture_mean"], 4), candidate_texture_mean=round(new["texture_mean"], 4),
                 embedded_textures={k: round(v["onset_f1"], 4) for k, v in old["textures"].items()},
                 candidate_textures={k: round(v["onset_f1"], 4) for k, v in new["textures"].items()},
                 embedded_precision={k: round(v["onset_precision"], 4) for k, v in old["textures"].items()},
                 candidate_precision={k: round(v["onset_precision"], 4) for k, v in new["textures"].items()},
                 embedded_offset_f1=round(old["profile"]["offset_f1"], 4),
                 candidate_offset_f1=round(new["profile"]["offset_f1"], 4), rules=checks, promoted=promoted)
    if reasons:
        entry["held_back"] = "; ".join(reasons)
    history.append(entry)
    with open(history_path, "w") as f:
        json.dump(history, f, indent=1)
    print(json.dumps(history[-1]))


if __name__ == "__main__":
    main()
