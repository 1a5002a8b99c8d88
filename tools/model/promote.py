"""Embeds a candidate model when it beats the embedded one on the test clips of every texture.

usage: promote.py MODEL [--dry-run]
Scores the embedded model (resources/models/NAME.onnx) and the candidate
(work/candidates/NAME.onnx, from export.py) on the same test clips the same way
(evaluate.py). The candidate replaces the embedded model, with its export and test
records in results/, only when
- its mean over textures of onset F1 (after the profile's sensitivity filter) is higher,
- no texture scores more than TEXTURE_SLACK below the embedded model
  (for a re-export of the embedded model's own weights with another calibration, these
  two instead: its mean over textures of onset+offset F1 is higher, its mean onset F1
  at most REEXPORT_MEAN_SLACK lower and no texture's onset F1 more than
  REEXPORT_TEXTURE_SLACK lower),
- no family of the reference notes (test clips that store their programs) loses more
  than FAMILY_RECALL_DROP of onset recall and more than two standard errors of the
  paired difference (the same notes found or missed by both models),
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
from the embedded model's own checkpoint with its own calibration is not scored again.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import time

import numpy as np

from export import CANDIDATES, ROOT, candidate_path
from models import MODELS

HERE = os.path.dirname(os.path.abspath(__file__))
PY = sys.executable
TEXTURE_SLACK = 0.02
REEXPORT_MEAN_SLACK = 0.002
REEXPORT_TEXTURE_SLACK = 0.01
FAMILY_RECALL_DROP = 0.03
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


def paired_difference(found_old, found_new):
    """Mean and standard error of found_new - found_old over the same reference notes ("0"/"1" strings)."""
    d = np.array([int(b) - int(a) for a, b in zip(found_old, found_new)], float)
    se = float(np.std(d, ddof=1) / np.sqrt(len(d))) if len(d) > 1 else float("inf")
    return float(d.mean()) if len(d) else 0.0, se


def family_table(old, new):
    """Per family of both models' test scores: notes, recall and precision of each, and the
    paired difference of recall with its standard error."""
    rows = {}
    for fam, r in new.get("families", {}).items():
        before = old.get("families", {}).get(fam)
        if not before or len(before["found"]) != len(r["found"]):
            continue
        diff, se = paired_difference(before["found"], r["found"])
        rows[fam] = dict(notes=r["ref_notes"], embedded_recall=before["onset_recall"],
                         candidate_recall=r["onset_recall"], embedded_precision=before["onset_precision"],
                         candidate_precision=r["onset_precision"], recall_difference=diff, standard_error=se)
    return rows


def rule_checks(model, cfg, old, new, size, reexport=False):
    """Each promotion rule with its figures: dicts of rule, candidate, limit and passed.
    reexport: the candidate has the embedded model's weights, only its calibration is new."""
    checks = []

    def check(rule, value, limit, passed):
        checks.append(dict(rule=rule, candidate=round(value, 4), limit=round(limit, 4), passed=bool(passed)))

    if reexport:
        check("mean over textures of onset+offset F1 above the embedded model's", new["texture_offset_mean"],
              old["texture_offset_mean"], new["texture_offset_mean"] > old["texture_offset_mean"])
        limit = old["texture_mean"] - REEXPORT_MEAN_SLACK
        check(f"mean over textures of onset F1 not more than {REEXPORT_MEAN_SLACK} below the embedded model's",
              new["texture_mean"], limit, new["texture_mean"] >= limit)
    else:
        check("mean over textures above the embedded model's", new["texture_mean"], old["texture_mean"],
              new["texture_mean"] > old["texture_mean"])
    slack = REEXPORT_TEXTURE_SLACK if reexport else TEXTURE_SLACK
    for tex, r in new["textures"].items():
        before = old["textures"].get(tex)
        if before:
            check(f"{tex} onset F1 not more than {slack} below the embedded model's", r["onset_f1"],
                  before["onset_f1"] - slack, r["onset_f1"] >= before["onset_f1"] - slack)
    for fam, r in family_table(old, new).items():
        # A loss counts only when it is larger than the test clips can tell apart from chance.
        limit = r["embedded_recall"] - max(FAMILY_RECALL_DROP, 2 * r["standard_error"])
        check(f"{fam} onset recall not more than {FAMILY_RECALL_DROP} and two standard errors of the paired "
              "difference below the embedded model's", r["candidate_recall"], limit, r["candidate_recall"] >= limit)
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


def keep_embedded_scores(model, scores):
    """Writes the embedded model's scores to results/MODEL.test.json, keeping its measured speed and memory."""
    path = os.path.join(HERE, "results", f"{model}.test.json")
    kept = json.load(open(path)) if os.path.exists(path) else {}
    scores["bench"] = kept.get("bench", scores.get("bench"))
    with open(path, "w") as f:
        json.dump(scores, f, indent=1)


def calibration(export_record):
    """The output biases an export chose (exports before the note bias had none)."""
    return round(export_record["onset_bias"], 6), round(export_record.get("note_bias", 0.0), 6)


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
    reexport = False
    if os.path.exists(embedded_export):
        emb = json.load(open(embedded_export))
        reexport = (emb["step"], emb.get("arch", "base")) == (cand["step"], cand.get("arch", "base"))
        # A training session with no new best exports the checkpoint that is embedded already.
        if reexport and calibration(emb) == calibration(cand):
            print(f"{model}: the candidate is the embedded model's own checkpoint (step {cand['step']}) with its "
                  "own calibration; nothing to promote")
            if not a.dry_run:
                # The note calibration chose what the embedded model has: keep its record of the choice.
                note_fields = {k: v for k, v in cand.items() if k.startswith(("note_", "val_note_"))}
                if note_fields and not all(k in emb for k in note_fields):
                    with open(embedded_export, "w") as f:
                        json.dump(dict(emb, **note_fields), f, indent=1)
                # Its scores still follow the test clips as they are now.
                keep_embedded_scores(model, score(model, embedded, os.path.join(CANDIDATES, f"{model}.embedded.test.json"),
                                                  False))
            return
    old = score(model, embedded, os.path.join(CANDIDATES, f"{model}.embedded.test.json"), False)
    new = score(model, candidate, os.path.join(CANDIDATES, f"{model}.candidate.test.json"), True)
    if old["clips_digest"] != new["clips_digest"]:
        raise SystemExit(f"{model}: the two scores are not on the same test clips")
    checks = rule_checks(model, cfg, old, new, os.path.getsize(candidate), reexport)
    reasons = held_back(checks)
    promoted = not reasons
    if a.dry_run:
        print(json.dumps(dict(embedded=old["textures"], candidate=new["textures"], embedded_mean=old["texture_mean"],
                              candidate_mean=new["texture_mean"], bench=new.get("bench"), reexport=reexport,
                              families=family_table(old, new), rules=checks,
                              would_embed=promoted,
                              held_back=reasons), indent=1))
        return
    if promoted:
        shutil.copyfile(candidate, embedded)
        shutil.copyfile(os.path.join(CANDIDATES, f"{model}.export.json"), os.path.join(results, f"{model}.export.json"))
        shutil.copyfile(os.path.join(CANDIDATES, f"{model}.candidate.test.json"), os.path.join(results, f"{model}.test.json"))
    else:
        keep_embedded_scores(model, old)
    history_path = os.path.join(results, f"{model}.promotion.json")
    history = json.load(open(history_path)) if os.path.exists(history_path) else []
    entry = dict(time=time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime()), candidate_step=cand["step"],
                 candidate_arch=cand.get("arch", "base"), reexport=reexport,
                 embedded_note_bias=round(emb.get("note_bias", 0.0), 4) if os.path.exists(embedded_export) else None,
                 candidate_note_bias=round(cand.get("note_bias", 0.0), 4),
                 embedded_onset_f1=round(old["profile"]["onset_f1"], 4),
                 candidate_onset_f1=round(new["profile"]["onset_f1"], 4),
                 embedded_texture_mean=round(old["texture_mean"], 4), candidate_texture_mean=round(new["texture_mean"], 4),
                 embedded_textures={k: round(v["onset_f1"], 4) for k, v in old["textures"].items()},
                 candidate_textures={k: round(v["onset_f1"], 4) for k, v in new["textures"].items()},
                 embedded_precision={k: round(v["onset_precision"], 4) for k, v in old["textures"].items()},
                 candidate_precision={k: round(v["onset_precision"], 4) for k, v in new["textures"].items()},
                 embedded_offset_f1=round(old["profile"]["offset_f1"], 4),
                 candidate_offset_f1=round(new["profile"]["offset_f1"], 4),
                 embedded_offset_textures={k: round(v["offset_f1"], 4) for k, v in old["textures"].items()},
                 candidate_offset_textures={k: round(v["offset_f1"], 4) for k, v in new["textures"].items()},
                 embedded_offset_mean=round(old["texture_offset_mean"], 4),
                 candidate_offset_mean=round(new["texture_offset_mean"], 4),
                 rules=checks, promoted=promoted)
    families = family_table(old, new)
    if families:
        entry["families"] = {f: {k: round(v, 4) for k, v in r.items()} for f, r in families.items()}
    if reasons:
        entry["held_back"] = "; ".join(reasons)
    history.append(entry)
    with open(history_path, "w") as f:
        json.dump(history, f, indent=1)
    print(json.dumps(history[-1]))


if __name__ == "__main__":
    main()
