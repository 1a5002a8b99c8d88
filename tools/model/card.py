"""Writes resources/models/NAME.MODEL_CARD.md from the pipeline's own records.

usage: card.py MODEL
Reads results/MODEL.export.json (the embedded model's export), MODEL.test.json (its
scores on the current test clips), MODEL.basic_pitch.json (basic-pitch on the same
clips), MODEL.train.jsonl (every training run: settings, validations, rate changes,
CPU time; or the record the export names) and MODEL.promotion.json (candidates
compared with the embedded model).
Every figure in the card comes from those files.
"""
import json
import os
import sys

from models import FAMILIES_OF_SETS, FAMILY_NAMES, MODELS, SET_TITLES, SONG_SECONDS, VAL_SECONDS, eval_clips, record_path

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
TARGETS = {"grand_piano": 0.90, "guitar_dist": 0.90, "general": 0.80}
OFFSET_TARGETS = {"grand_piano": 0.50}
BASIC_PITCH_MARGIN = 0.08
# A family's recall is judged only with this many test notes and two standard errors of at most this.
MIN_FAMILY_NOTES = 50
MAX_FAMILY_TWO_SE = 0.1
TEXTURES = {
    "dense": "dense two-hand piano with pedal (chords up to 10 notes)",
    "sparse": "sparse piano (lines, light pedal)",
    "pedal": "pedalled two-hand writing (accompaniment figures under a melody)",
    "chords": "dense chords (block chords in both hands)",
    "mma": "mma grooves over generated progressions",
    "ensemble": "ensembles of 2-8 instruments on one harmony",
    "small": "small ensembles (2-3 instruments: bass, a middle voice, maybe a melody)",
    "large": "large ensembles (5-8 instruments with bass and middle voices)",
    "guitar": "guitar parts (strums, power chords, picked arpeggios, lines, riffs)",
    "lines": "single-note lead lines and dyads",
    "riffs": "riffs (palm-muted chugs, power-chord stabs, pentatonic notes)",
    "strums": "strums and power chords",
    "heavy": "lines, heavy distortion",
    "figures": "random figures (melodies, scales, arpeggios, chords, repeated notes)",
    "song": "songs of Debian packages",
}
ERRORS = {"repeat": "second onset inside a sounding note", "octave": "octave of a sounding note",
          "fifth": "fifth or twelfth of a sounding note", "other": "other"}
# What training does to its audio on the fly (train.augment).
TRAIN_AUGMENT = "EQ (half the crops), room reverb (40 %), noise at 15-60 dB SNR (half), level 0.25-1 (half)"


def fmt(x):
    return f"{x:.3f}"


def load(path, default=None):
    return json.load(open(path)) if os.path.exists(path) else default


def read_record(model, exp=None):
    """The training record of the exported checkpoints (exports made before they named it: the model's own)."""
    named = (exp or {}).get("record")
    path = os.path.join(HERE, named) if named else record_path(model)
    if not os.path.exists(path):
        return []
    return lineage([json.loads(line) for line in open(path) if line.strip()])


def lineage(events):
    """The events on the way to the latest run: a run that starts from an earlier step than
    the record had reached (a warm start from best.pt, the later checkpoints set aside)
    leaves out what was recorded after that step before it."""
    kept = []
    for e in events:
        if e["event"] == "run":
            kept = [k for k in kept if k.get("step", 0) <= e["step"]]
        kept.append(e)
    return kept


def current_set_validations(events):
    """The scored validations on the latest validation set, and the step it came in at (None
    when the record has no set change): scores on other clips do not compare."""
    vals = [e for e in events if e["event"] == "val" and "f1_mean" in e]
    sets = [e for e in events if e["event"] == "val_set"]
    if not sets:
        return vals, None
    since = [v for v in vals if v["time"] >= sets[-1]["time"]]
    return (since, sets[-1]["step"]) if since else (vals, None)


def as_it_ran(events, upto_step, kinds, value, text):
    """A training setting's values as they ran before a step, from the record's events of
    the given kinds: "value from step N, ..." (a change recorded at the step itself came after it)."""
    parts, current = [], None
    for e in events:
        if e["event"] not in kinds or e["step"] >= upto_step:
            continue
        v = value(e)
        if v != current:
            parts.append(f"{text(v)} from step {e['step']}")
            current = v
    return ", ".join(parts)


def schedule(events, upto_step):
    """The learning rates that actually ran up to a step."""
    return as_it_ran(events, upto_step, ("run", "lr"), lambda e: e["lr"], lambda lr: f"{lr:g}")


def loss_weights(events, upto_step):
    """The extra loss weights (harmonics, onsets inside held notes) that ran up to a step;
    runs from before the weights existed had none."""
    return as_it_ran(events, upto_step, ("run",),
                     lambda e: (e.get("harmonic_weight") or 0.0, e.get("held_weight") or 0.0),
                     lambda w: f"{w[0]:g} and {w[1]:g}" if any(w) else "none")


def priority_text(runs):
    """The scheduling priority the runs recorded (niceness 19 is the lowest)."""
    nices = sorted({r["nice"] for r in runs if "nice" in r})
    unknown = sum("nice" not in r for r in runs)
    parts = []
    if nices:
        parts.append("niceness " + ", ".join(str(n) for n in nices) + (" (lowest priority)" if nices == [19] else ""))
    if unknown:
        parts.append(f"{unknown} run(s) without a recorded niceness")
    return "; ".join(parts)


def sets_text(sets):
    return ", ".join(f"{SET_TITLES[s]} ({FAMILIES_OF_SETS[s]} family)" if s != "synth" else SET_TITLES[s] for s in sets)


def run_cpu(events, up_to_step):
    """[(run event, CPU seconds the run spent up to up_to_step)] from the record: a run's CPU
    time is the last total it recorded by that step less the total it started from."""
    out = []
    for e in events:
        if e["event"] == "run":
            out.append([e, None])
        elif out and "cpu_seconds" in e and "cpu_seconds" in out[-1][0] and e.get("step", 0) <= up_to_step:
            out[-1][1] = e["cpu_seconds"] - out[-1][0]["cpu_seconds"]
    return out


def songs_lines(model, material):
    """The songs of Debian packages in the training material: each package with its licence,
    songs and minutes (results/MODEL.songs.json, from the render step), and how many of
    their pieces the exported step had trained on."""
    used = load(os.path.join(HERE, "results", f"{model}.songs.json"))
    if not used:
        return []
    trained = (material or {}).get("song_files", 0)
    lines = [f"- Songs (training only, never committed; read from the installed package): Debian's `{package}` "
             f"({s['licence']} licence), {s['songs']} of its {s['songs_in_package']} songs, {s['minutes']:.0f} min "
             f"of them, rendered as {s['pieces']} pieces of up to {SONG_SECONDS:.0f} s"
             + (f" ({s['lumps_skipped']} music lumps not standard MIDI, skipped)" if s["lumps_skipped"] else "") + "."
             for package, s in sorted(used.items())]
    lines.append(f"- Of the song pieces, {trained} were in the training by the exported step." if trained else
                 "- The song pieces were not yet in the training by the exported step.")
    return lines


def held_out_text(cfg, exp):
    val = {FAMILIES_OF_SETS[s] for s in cfg["val_sets"]}
    test = {FAMILIES_OF_SETS[s] for s in cfg["test_sets"]}
    if "architecture" not in exp:
        return "This earlier model was validated and calibrated on a sound set of the test family."
    if val & test:
        return (f"Neither is trained on, but validation and test are two sound sets of one family ({', '.join(val)}: "
                "the same recordings at different sample rates), the only sampled family besides FluidR3 the project "
                "may use for this model; checkpoint choice and calibration heard that family's instruments (never "
                "the test clips), so the test scores are less independent than a third family would make them.")
    return "Neither family is trained on."


def training_lines(model, cfg, exp, events):
    step = exp["step"]
    # A run that starts at the exported step added nothing to it.
    runs = [e for e in events if e["event"] == "run" and e["step"] < step] or \
        [e for e in events if e["event"] == "run"][:1]
    vals = [e for e in events if e["event"] == "val" and e["step"] <= step]
    if not runs:
        return [f"Checkpoint of step {step}; this model's training left no record (made before records were kept)."]
    first = runs[0]
    cpu = exp.get("cpu_seconds") or (vals[-1]["cpu_seconds"] if vals else 0)
    all_vals = [e for e in events if e["event"] == "val"]
    lines = [
        f"- Started as a {first['origin']}; {len(runs)} training run(s) up to the exported step {step} "
        f"(batch {first['batch']} x {first['crop_seconds']:g} s crops, Adam).",
        f"- Learning rate as it ran: {schedule(events, step)} (halved after {runs[-1]['patience']} validations "
        f"without a new best, not below {first['min_lr']:g}).",
        f"- CPU time up to the exported checkpoint: {cpu / 3600:.2f} CPU-hours, the trainer's process CPU time "
        f"({', '.join(sorted({str(r['threads']) for r in runs}))} torch thread(s), {priority_text(runs)}, on a "
        "machine shared with builds).",
    ]
    timed = [(r, c) for r, c in run_cpu(events, step) if c is not None and r["step"] < step]
    if timed:
        lines.append(f"- Of that, {sum(c for _, c in timed) / 3600:.2f} CPU-hours in the {len(timed)} run(s) that "
                     f"recorded their own CPU time (from step {timed[0][0]['step']}, {timed[0][0]['time'][:10]}).")
    if any(r.get("harmonic_weight") or r.get("held_weight") for r in runs):
        lines.append("- Extra loss weight on the octaves, fifths and twelfths of sounding notes and on onsets inside "
                     f"held notes, as it ran: {loss_weights(events, step)}.")
    if all_vals:
        last = all_vals[-1]
        scored, since = current_set_validations(events)
        clips = f" (on the validation clips in use since step {since})" if since is not None else ""
        best = (f"best validation mean over textures {max(v['f1_mean'] for v in scored):.3f}{clips}" if scored else
                f"best validation onset F1 {max(v['f1_best'] for v in all_vals):.3f}")
        lines.append(f"- Training record so far: {len(all_vals)} validations, last at step {last['step']} "
                     f"({last['cpu_seconds'] / 3600:.2f} CPU-hours); {best}; the exported checkpoint is the one of "
                     "the best validation mean over textures.")
    return lines


def differences(model, cfg, test, first_run):
    chain = test.get("recording_chain", {})
    lines = [
        f"- Sound sets: training {sets_text(cfg['train_sets'])}; validation {sets_text(cfg['val_sets'])}; "
        f"test {sets_text(cfg['test_sets'])}.",
        "- Tuning: training pieces are detuned by up to 40 cents, validation and test by up to 8 (the plug-in "
        "corrects tuning before the model).",
        f"- Material: training {', '.join(f'{int(v * 100)} % {k}' for k, v in cfg['train_mix'].items())}; "
        f"test {', '.join(f'{n} clips {k}' for k, n in chain.get('textures', {}).items())} (newly generated, other seeds).",
        f"- Recording: training crops get {TRAIN_AUGMENT} on the fly; the test clips went through a fixed chain: "
        f"room reverb on {chain.get('reverb', 0)} of {chain.get('clips', 0)} clips, EQ on {chain.get('eq', 0)}, "
        + (f"noise at {chain['snr_db'][0]:.0f}-{chain['snr_db'][1]:.0f} dB SNR on all, " if chain.get("snr_db") else "")
        + (f"slow level rides of up to {chain['level_rides_db_max']:.0f} dB on {chain['level_rides']}, " if chain.get("level_rides") else "")
        + (f"recording level {chain['level_db'][0]:.0f} to {chain['level_db'][1]:.0f} dB before the plug-in's "
           "peak normalisation." if chain.get("level_db") else ""),
    ]
    if chain.get("distorted"):
        harsh = sum(chain.get("textures", {}).get(t, 0) for t in cfg.get("harsh_textures", []))
        lines.append(f"- {chain['distorted']} test clips are clean guitars through the pipeline's own guitar rig "
                     "(clipping curve, drive, boost and cabinet at random"
                     + (f"; the {harsh} clips of {', '.join(TEXTURES[t] for t in cfg['harsh_textures'])} at its "
                        "harshest settings" if harsh else "")
                     + "), the rest the sound sets' own overdriven and distortion guitars.")
    return lines


def texture_table(test, bp, replaced):
    rows = ["| texture | notes | onset P | onset R | onset F1 | with offsets F1 | basic-pitch onset F1 | model replaced "
            "| extra notes: " + ", ".join(ERRORS.values()) + " | missed |", "|---|---|---|---|---|---|---|---|---|---|"]
    for tex, r in test.get("textures", {}).items():
        b = (bp or {}).get("textures", {}).get(tex)
        e = r.get("errors")
        before = (replaced or {}).get(tex)
        rows.append(f"| {TEXTURES.get(tex, tex)} | {r['ref_notes']} | {fmt(r['onset_precision'])} "
                    f"| {fmt(r['onset_recall'])} | {fmt(r['onset_f1'])} | {fmt(r['offset_f1'])} "
                    f"| {fmt(b['onset_f1']) if b else 'not run'} | {fmt(before) if before is not None else '-'} "
                    f"| {', '.join(str(e[k]) for k in ERRORS) if e else '-'} | {e['missed'] if e else '-'} |")
    return rows


def target_lines(model, test, bp, replaced):
    """Each target per texture and over all test clips."""
    p = test["profile"]
    target = TARGETS[model]
    textures = test.get("textures", {})
    met = lambda ok: "met" if ok else "NOT met"
    per = lambda f: ", ".join(f"{tex} {f(r)}" for tex, r in textures.items())
    lines = [f"- Onset F1 >= {target}: {met(p['onset_f1'] >= target and all(r['onset_f1'] >= target for r in textures.values()))} "
             f"(all clips {fmt(p['onset_f1'])}; {per(lambda r: fmt(r['onset_f1']))})."]
    if model in OFFSET_TARGETS:
        t = OFFSET_TARGETS[model]
        lines.append(f"- With-offset F1 >= {t}: {met(p['offset_f1'] >= t and all(r['offset_f1'] >= t for r in textures.values()))} "
                     f"(all clips {fmt(p['offset_f1'])}; {per(lambda r: fmt(r['offset_f1']))}).")
    if bp:
        lead = p["onset_f1"] - bp["onset_f1"]
        leads = {tex: r["onset_f1"] - bp["textures"][tex]["onset_f1"] for tex, r in textures.items()
                 if tex in bp.get("textures", {})}
        lines.append(f"- Ahead of basic-pitch by >= {BASIC_PITCH_MARGIN}: "
                     f"{met(lead >= BASIC_PITCH_MARGIN and all(v >= BASIC_PITCH_MARGIN for v in leads.values()))} "
                     f"(all clips {lead:+.3f}; " + ", ".join(f"{tex} {v:+.3f}" for tex, v in leads.items()) + ").")
    else:
        lines.append("- Ahead of basic-pitch: not scored on these test clips yet.")
    if replaced:
        drops = {tex: r["onset_f1"] - replaced[tex] for tex, r in textures.items() if tex in replaced}
        lines.append(f"- No texture more than 0.02 below the model it replaced: "
                     f"{met(all(d >= -0.02 for d in drops.values()))} ("
                     + ", ".join(f"{tex} {d:+.3f}" for tex, d in drops.items()) + ").")
    return lines


def note_bias_text(exp, last):
    """The note output's calibration: its bias and how it was chosen, or why there is none."""
    if "note_bias" not in exp:
        text = "The note output carries no calibration bias."
        if last and last.get("reexport") and not last["promoted"] and last.get("candidate_note_bias"):
            text += (f" A re-export of these weights with a note bias of {last['candidate_note_bias']:+.3f} was "
                     "held back (the last comparison below gives the rules).")
        return text
    if exp["note_bias"] == 0:
        unbiased = exp["val_note_unbiased"]
        best = max(exp["note_trials"], key=lambda t: t["offset_mean"])
        return ("The note logits carry no bias: on the validation clips every note bias that raised the mean over "
                f"textures of onset+offset F1 above no bias's {unbiased['offset_mean']:.3f} lowered the mean onset "
                f"F1 below no bias's {unbiased['onset_mean']:.3f} (the highest onset+offset F1, "
                f"{best['offset_mean']:.3f} at a raw note threshold of {best['raw_threshold']:g}, came with a mean "
                f"onset F1 of {best['onset_mean']:.3f}).")
    return (f"The note logits, which decide where the decoder ends a note, carry a bias of {exp['note_bias']:+.3f} "
            f"(a raw note value of {exp['note_raw_threshold']:g} reaches the decoder's frame threshold), chosen on "
            "the validation clips as the highest mean over textures of onset+offset F1 among the biases whose mean "
            f"onset F1 is not below no bias's: there {exp['val_note_calibrated']['offset_mean']:.3f} against "
            f"{exp['val_note_unbiased']['offset_mean']:.3f}, mean onset F1 {exp['val_note_calibrated']['onset_mean']:.3f} "
            f"against {exp['val_note_unbiased']['onset_mean']:.3f}.")


def before_after_table(entry):
    """Onset F1 and onset+offset F1 per texture of both models of a comparison."""
    rows = ["| texture | onset F1, embedded at the time | onset F1, candidate | with offsets F1, embedded at the time "
            "| with offsets F1, candidate |", "|---|---|---|---|---|"]
    for tex, after in entry["candidate_textures"].items():
        rows.append(f"| {TEXTURES.get(tex, tex)} | {fmt(entry['embedded_textures'][tex])} | {fmt(after)} "
                    f"| {fmt(entry['embedded_offset_textures'][tex])} | {fmt(entry['candidate_offset_textures'][tex])} |")
    rows.append(f"| mean over textures | {fmt(entry['embedded_texture_mean'])} | {fmt(entry['candidate_texture_mean'])} "
                f"| {fmt(entry['embedded_offset_mean'])} | {fmt(entry['candidate_offset_mean'])} |")
    return rows


def too_few(notes, recalls):
    """Whether the test clips hold too few notes of a family to judge its recall."""
    two_se = max(2 * (p * (1 - p) / notes) ** 0.5 for p in recalls)
    return notes < MIN_FAMILY_NOTES or two_se > MAX_FAMILY_TWO_SE


FAMILY_INTRO = ("Onset recall and precision per GM family of the reference notes on the test clips (an extra note "
                "counts against the family of the nearest sounding reference note in pitch, or else of the reference "
                "note nearest in time")


def family_lines(entry, test):
    """Onset recall and precision per GM family of the reference notes: both models of the last
    comparison when it measured them, or else the embedded model alone."""
    if entry and entry.get("families"):
        fams = entry["families"]
        few = [f for f, r in fams.items() if too_few(r["notes"], (r["embedded_recall"], r["candidate_recall"]))]
        rows = ["| family | notes | recall embedded | recall candidate | difference (paired SE) | precision embedded "
                "| precision candidate |", "|---|---|---|---|---|---|---|"]
        rows += [f"| {fam} | {r['notes']} | {fmt(r['embedded_recall'])} | {fmt(r['candidate_recall'])} "
                 f"| {r['recall_difference']:+.3f} ({r['standard_error']:.3f}) | {fmt(r['embedded_precision'])} "
                 f"| {fmt(r['candidate_precision'])} |" for fam, r in fams.items()]
        intro = (FAMILY_INTRO + "; the difference is the candidate's recall less the embedded model's over the same "
                 "notes), both models of the last comparison:")
    else:
        fams = test["families"]
        few = [f for f, r in fams.items() if too_few(r["ref_notes"], (r["onset_recall"],))]
        rows = ["| family | notes | onset recall | onset precision |", "|---|---|---|---|"]
        rows += [f"| {fam} | {r['ref_notes']} | {fmt(r['onset_recall'])} | {fmt(r['onset_precision'])} |"
                 for fam, r in fams.items()]
        intro = FAMILY_INTRO + "), the embedded model:"
    absent = [f for f in FAMILY_NAMES if f not in fams]
    return ["", intro, ""] + rows + [
        "", f"Too few notes to judge (fewer than {MIN_FAMILY_NOTES} test notes, or two standard errors of a recall "
            f"above {MAX_FAMILY_TWO_SE}): {', '.join(few) if few else 'none'}."
            + (f" Not on the test clips at all: {', '.join(absent)}." if absent else "")]


def main():
    model = sys.argv[1]
    cfg = MODELS[model]
    res = os.path.join(HERE, "results")
    exp = load(os.path.join(res, f"{model}.export.json"))
    test = load(os.path.join(res, f"{model}.test.json"))
    bp = load(os.path.join(res, f"{model}.basic_pitch.json"))
    if bp and (bp.get("clips_digest") != test.get("clips_digest") or not test.get("clips_digest")):
        bp = None   # scored on other clips (or on clips that cannot be told apart): not comparable
    events = read_record(model, exp)
    promotions = load(os.path.join(res, f"{model}.promotion.json"), [])
    p, u = test["profile"], test["unfiltered"]
    target = TARGETS[model]
    b = test.get("bench", {})
    if "architecture" not in exp:
        # Made by the earlier pipeline: FluidR3 GM and own timbres, random figures, chosen on TimGM6mb.
        cfg = dict(cfg, train_sets=["fluid", "synth"], val_sets=["timgm"], train_mix={"figures": 1.0})
        events = []
    first_run = next((e for e in events if e["event"] == "run"), None)
    # Pieces join a run while the render step goes on: the count the exported step had.
    material = next((e for e in reversed(events) if (e["event"] == "data" and e["step"] <= exp["step"])
                     or (e["event"] == "run" and e["step"] < exp["step"])), None)
    uses_salamander = "salamander" in cfg["train_sets"] + cfg["val_sets"] + cfg["test_sets"]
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
        f"logits carry a bias of {exp['onset_bias']:+.3f}, chosen on the validation clips so that "
        + ("the mean over textures of onset F1" if "val_textures" in exp else "onset F1")
        + " after the sensitivity filter is highest. " + note_bias_text(exp, promotions[-1] if promotions else None),
        "",
        "## Architecture",
        f"{exp['parameters']:,} trained parameters"
        + (f" (network \"{exp['arch']}\" of the pipeline's `net.ARCHS`). " if "arch" in exp else ". ")
        + exp.get("architecture", "A fixed-weight strided convolution (windows up to 2048 samples, hop 384) computes "
                  "a 3-bins-per-semitone magnitude spectrogram, harmonically stacked; three 2-D convolutions bring it "
                  "to one row per semitone; per-pitch and cross-pitch heads give note, onset and velocity."),
        "",
        "## Data",
        f"- Training: {sets_text(cfg['train_sets'])}; "
        + (f"{material['train_files'] - material.get('song_files', 0)} generated pieces"
           + (f" and {material['song_files']} pieces of songs" if material.get("song_files") else "")
           + f" of {SONG_SECONDS:.0f} s ({material['train_minutes']:.0f} min) by the exported step"
           if material else "generated pieces")
        + f"; material {', '.join(TEXTURES[k].split(' (')[0] for k in cfg['train_mix'])}.",
        f"- Validation (checkpoint choice and onset calibration): {sets_text(cfg['val_sets'])}, "
        f"{len(eval_clips(model, 'val'))} clips of {VAL_SECONDS:.0f} s. Test (the scores below): "
        f"{sets_text(cfg['test_sets'])}, {test['clips']} clips of {VAL_SECONDS:.0f} s. " + held_out_text(cfg, exp),
    ]
    lines += songs_lines(model, material)
    if uses_salamander:
        from salamander import ATTRIBUTION
        lines.append(f"- Recorded piano: {ATTRIBUTION}; rendered by the pipeline's own sampler, never committed.")
    lines += ["", "## What differs between training and test"] + differences(model, cfg, test, first_run)
    lines += ["", "## Training"] + training_lines(model, cfg, exp, events)
    lines += [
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
    # The model this one replaced, on the same clips when it was embedded.
    embedding = next((e for e in reversed(promotions) if e["promoted"] and e["candidate_step"] == exp["step"]
                      and "embedded_textures" in e), None)
    replaced = embedding["embedded_textures"] if embedding else None
    lines += ["", "Per texture, shown notes (\"model replaced\": the model embedded before this one, on the same "
                  "clips when this one replaced it; extra notes by kind, as counts):", ""] + texture_table(test, bp, replaced)
    if "texture_mean" in test:
        lines += ["", f"Mean over textures (how checkpoints and candidates are chosen): {fmt(test['texture_mean'])}."]
    lines += ["", "Targets (per texture and over all clips):"] + target_lines(model, test, bp, replaced)
    if promotions:
        last = promotions[-1]
        measure = "mean over textures" if "candidate_texture_mean" in last else "onset F1"
        pair = (last["candidate_texture_mean"], last["embedded_texture_mean"]) if "candidate_texture_mean" in last else \
            (last["candidate_onset_f1"], last["embedded_onset_f1"])
        lines += ["", f"Last comparison ({last['time']}): candidate of step {last['candidate_step']}"
                      + (f" (network \"{last['candidate_arch']}\")" if "candidate_arch" in last else "")
                      + f", {measure} "
                      f"{pair[0]:.3f} against the embedded model's {pair[1]:.3f} on these clips; "
                      f"{'embedded' if last['promoted'] else 'not embedded'}"
                      + (f" ({last['held_back']})." if last.get("held_back") else ".")]
        if "candidate_offset_textures" in last:
            lines += ["", "Both models of that comparison per texture"
                          + (" (the candidate is the embedded model's own weights with a new note calibration)"
                             if last.get("reexport") else "") + ":", ""] + before_after_table(last)
        if last.get("rules"):
            lines += ["", "| promotion rule | candidate | limit | passed |", "|---|---|---|---|"]
            lines += [f"| {c['rule']} | {c['candidate']:.3f} | {c['limit']:.3f} | {'yes' if c['passed'] else 'no'} |"
                      for c in last["rules"]]
    if test.get("families"):
        lines += family_lines(promotions[-1] if promotions else None, test)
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
