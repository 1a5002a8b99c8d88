"""Renders the training, validation and test audio of one model.

usage: render.py MODEL [--jobs N] [--splits train,val,test]
Writes tools/model/work/MODEL/{train,val,test}/*.npz: audio (int16, 16 kHz mono),
notes (start, end, pitch, velocity) aligned with the audio, programs (int16, the GM
program of each row of notes; -1 where the audio is not a GM program: the pipeline's
own synthesis), and meta (JSON: sound
set, texture, groove, song, guitar rig, recording chain); rendering the training
pieces also writes results/MODEL.songs.json, what the songs of Debian packages give
the model (songs.summary), and for a model with widened roles results/MODEL.parts.json,
the parts per GM family of its training pieces (parts_by_family). Validation and test clips go through a recording chain
(room reverb, EQ, noise, level rides) as a real recording would.
"""
import argparse
import glob
import json
import os
import subprocess
import sys
import tempfile
import wave
import zlib
from multiprocessing import Pool

import mido
import numpy as np

import material
import notegen
import songs
import synth
from models import MODELS, SOUND_SETS, SONG_SECONDS, VAL_SECONDS, FLUID_LATENCY, FAMILY_NAMES, eval_clips, family, \
    family_name

HERE = os.path.dirname(os.path.abspath(__file__))
SR = 16000


def detune_cents(rng):
    return rng.uniform(-10, 10) if rng.random() < 0.5 else rng.uniform(-40, 40)


def write_midi(path, played, pedals, programs, cents, volumes):
    mid = mido.MidiFile(ticks_per_beat=480)
    track = mido.MidiTrack()
    mid.tracks.append(track)
    track.append(mido.MetaMessage("set_tempo", tempo=500000))  # 960 ticks per second
    events = []
    for part, prog in enumerate(programs):
        ch = part if part < 9 else part + 1
        events.append((0.0, 0, mido.Message("program_change", channel=ch, program=prog)))
        events.append((0.0, 0, mido.Message("control_change", channel=ch, control=7, value=volumes[part])))
        bend = int(np.clip(cents[part] / 200.0 * 8192, -8192, 8191))
        events.append((0.0, 0, mido.Message("pitchwheel", channel=ch, pitch=bend)))
        for on, off, pitch, vel in played.get(part, []):
            events.append((on, 2, mido.Message("note_on", channel=ch, note=pitch, velocity=vel)))
            events.append((off, 1, mido.Message("note_off", channel=ch, note=pitch, velocity=0)))
        for down, up in pedals.get(part, []):
            events.append((down, 1, mido.Message("control_change", channel=ch, control=64, value=127)))
            events.append((up, 1, mido.Message("control_change", channel=ch, control=64, value=0)))
    events.sort(key=lambda e: (e[0], e[1]))
    now = 0
    for t, _, msg in events:
        tick = int(round(t * 960))
        msg.time = max(0, tick - now)
        now = max(now, tick)
        track.append(msg)
    mid.save(path)


def fluidsynth(midi_path, sf2):
    with tempfile.NamedTemporaryFile(suffix=".wav") as out:
        subprocess.run(["fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-r", str(SR), "-g", "0.3",
                        "-T", "wav", "-F", out.name, sf2, midi_path], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with wave.open(out.name) as w:
            raw = np.frombuffer(w.readframes(w.getnframes()), dtype=np.int16).astype(np.float32)
            ch = w.getnchannels()
    return raw.reshape(-1, ch).mean(axis=1) / 32768.0


def figure_parts(cfg, rng, model, seconds):
    """The earlier random figures (melodies, scales, arpeggios, chords, free polyphony)."""
    if model == "general":
        n = int(rng.integers(1, 4))
        progs = [int(p) for p in rng.choice(cfg["programs"], n, replace=False)]
        parts = [notegen.Part(*family(p)[:2], min(family(p)[2], 4)) for p in progs]
    else:
        low, high = cfg["range"]
        progs = [int(rng.choice(cfg["programs"]))]
        parts = [notegen.Part(low, high, 8 if model == "grand_piano" else 4, model == "grand_piano")]
    notes, pedals, played = notegen.generate(rng, parts, seconds)
    return {i: (progs[i], played.get(i, [])) for i in range(len(parts))}, pedals


ENSEMBLE_SIZES = {"ensemble": (2, 8), "small": (2, 3), "large": (5, 8)}


def make_piece(model, cfg, texture, rng, seconds, programs, wide=False):
    """(parts, pedals, extra meta) for one piece of a texture; wide: ensembles in material.WIDE_ROLES."""
    meta = {}
    if texture == "figures":
        parts, pedals = figure_parts(cfg, rng, model, seconds)
        if model != "general":
            parts = {k: (int(rng.choice(programs)), v[1]) for k, v in parts.items()}
        return parts, pedals, meta
    if texture in ("dense", "sparse"):
        parts, pedals = material.piano_two_hands(rng, seconds, texture == "dense")
    elif texture in material.PIANO_STYLES:
        parts, pedals = material.piano_two_hands(rng, seconds, True, texture)
    elif texture in ENSEMBLE_SIZES:
        parts, pedals = material.ensemble(rng, seconds, *ENSEMBLE_SIZES[texture], wide=wide)
    elif texture in material.GUITAR_STYLES:
        parts, pedals = material.guitar(rng, seconds, programs, texture)
    else:  # mma
        parts, groove = material.mma_piece(rng, seconds)
        meta["groove"] = groove
        parts = material.scale_velocities(rng, parts)
        pedals = {}
        if model == "grand_piano":
            if rng.random() < 0.6:
                allnotes = [n for _, ns in parts.values() for n in ns]
                spans = material.pedal_with_harmony(rng, allnotes, seconds)
                pedals = {k: spans for k in range(len(parts))}
        elif model == "guitar_dist":
            chosen = sorted(parts.values(), key=lambda v: -len(v[1]))
            chosen = [v for v in chosen if v[0] not in range(32, 40)]   # no bass lines
            chosen = chosen[: 1 if rng.random() < 0.7 else 2]
            parts = {i: (0, material.fit_range(v[1], 40, 88)) for i, v in enumerate(chosen)}
        if model == "general":   # pitched melodic programs only, as the labels assume
            parts = {k: v for k, v in parts.items() if v[0] in cfg["programs"]}
        parts = {i: v for i, v in enumerate(list(parts.values())[:8])}
    if model != "general":
        prog = int(rng.choice(programs))
        parts = {k: (prog if model == "grand_piano" else int(rng.choice(programs)), v[1]) for k, v in parts.items()}
    return parts, pedals, meta


def labels_of(parts, pedals):
    """Sounding notes (pedal holds included) of all parts: [start, end, pitch, velocity, part]."""
    out = []
    for pi, (prog, notes) in parts.items():
        spans = pedals.get(pi, [])
        for n in notes:
            end = n[1]
            for down, up in spans:
                if down <= end < up:
                    end = max(end, min(up, n[0] + 8.0))
            out.append([n[0], end, n[2], n[3], pi])
    merged = material.dedupe([n[:4] + [n[4]] for n in out])
    return merged


def recording_chain(audio, rng):
    """Room, microphone and level as a real recording has them; returns audio and settings."""
    s = {}
    if rng.random() < 0.5:
        audio = synth.apply_eq(audio, rng, rng.uniform(0.2, 0.7))
        s["eq"] = True
    if rng.random() < 0.8:
        audio = synth.reverb(audio, rng)
        s["reverb"] = True
    rides = rng.uniform(0, 6)
    if rides > 0.5:
        t = np.arange(len(audio)) / SR
        db = rides * np.sin(2 * np.pi * t / rng.uniform(4, 12) + rng.uniform(0, 6.3))
        audio = audio * 10 ** (db / 20)
        s["level_rides_db"] = round(float(rides), 1)
    snr = rng.uniform(20, 50)
    s["snr_db"] = round(float(snr), 1)
    noise = rng.standard_normal(len(audio))
    if rng.random() < 0.5:
        spec = np.fft.rfft(noise)
        spec /= np.sqrt(np.maximum(np.arange(len(spec)), 1))
        noise = np.fft.irfft(spec, len(audio))
    p = (audio ** 2).mean()
    audio = audio + noise * np.sqrt(p / max((noise ** 2).mean(), 1e-12) / 10 ** (snr / 10))
    s["level_db"] = round(float(rng.uniform(-30, 0)), 1)  # recording level before normalisation
    return audio, s


def save(path, audio, notes, meta, programs):
    peak = np.abs(audio).max()
    level = 10 ** (meta.get("chain", {}).get("level_db", 0.0) / 20)
    if peak > 0:
        audio = audio / peak * 0.95 * level
    arr = np.array([n[:4] for n in notes], dtype=np.float32).reshape(-1, 4)
    # Written aside and renamed: an interrupted render leaves no truncated file behind,
    # which a later run would take as done.
    with open(path + ".tmp", "wb") as f:
        np.savez(f, audio=(audio * 32767).astype(np.int16), notes=arr, meta=json.dumps(meta),
                 programs=np.array(programs, dtype=np.int16).reshape(len(arr)))
    os.replace(path + ".tmp", path)


def job(args):
    model, split, index, source, texture, seconds, dist, wide = args
    cfg = MODELS[model]
    rng = np.random.default_rng(zlib.crc32(f"{model}/{split}/{source}/{texture}/{index}/{dist}".encode()))
    name = f"{source}{'-dist' if dist else ''}-{texture}-{index:04d}.npz"
    out = os.path.join(HERE, "work", model, split, name)
    if os.path.exists(out):
        return out
    if texture == "song":
        parts, pedals, meta = songs.piece(model, index, seconds, rng, dist)
    else:
        # Through the rig: clean guitars in held-out clips, clean and overdriven ones in training.
        programs = (cfg["amp_programs"] if split == "train" else cfg["clean_programs"]) if dist else cfg["programs"]
        parts, pedals, meta = make_piece(model, cfg, texture, rng, seconds, programs, wide)
        if not parts or not any(len(v[1]) for v in parts.values()):
            parts, pedals, meta = make_piece(model, cfg, "figures", rng, seconds, programs)
    meta.update(source=source, texture=texture, distorted=bool(dist), wide_roles=bool(wide))
    notes = labels_of(parts, pedals)
    progs = [parts[k][0] for k in sorted(parts)]
    meta["programs"] = progs
    # Held-out audio stays near the grid: the plug-in corrects tuning before the model.
    cents = [detune_cents(rng) if split == "train" else rng.uniform(-8, 8) for _ in progs]
    if source == "synth":
        kinds = synth.Patch.KINDS + synth.Patch.WIDE_KINDS if wide else cfg["synth_kinds"] or synth.Patch.KINDS
        patches = [synth.Patch(rng, kinds[rng.integers(0, len(kinds))]) for _ in progs]
        audio = synth.render_song(notes, patches, seconds, rng, cents)
        latency = 0.0
    elif source == "salamander":
        import salamander
        audio = salamander.render(parts, pedals, seconds, rng, cents[0])
        latency = 0.0
    else:
        volumes = [int(rng.integers(70, 128)) for _ in progs]
        played = {k: parts[k][1] for k in parts}
        with tempfile.TemporaryDirectory() as tmp:
            mid = os.path.join(tmp, "song.mid")
            write_midi(mid, played, pedals, progs, cents, volumes)
            audio = fluidsynth(mid, SOUND_SETS[source])[: int(seconds * SR)]
        latency = FLUID_LATENCY
    if len(audio) < int(seconds * SR):
        audio = np.concatenate([audio, np.zeros(int(seconds * SR) - len(audio))])
    if dist:
        meta["amp"] = synth.amp_settings(rng, texture in cfg.get("harsh_textures", ()))
        audio = synth.distort(audio, meta["amp"])
    if split != "train":
        audio, meta["chain"] = recording_chain(audio, rng)
    programs = [-1 if source == "synth" else parts[n[4]][0] for n in notes]
    notes = [[n[0] + latency, n[1] + latency, n[2], n[3]] for n in notes]
    save(out, audio, notes, meta, programs)
    return out


def textures(mix, n):
    """n textures in the shares of mix, in a fixed interleaved order."""
    counts = {k: int(round(v * n)) for k, v in mix.items()}
    while sum(counts.values()) > n:
        counts[max(counts, key=counts.get)] -= 1
    while sum(counts.values()) < n:
        counts[min(counts, key=counts.get)] += 1
    order = []
    for k, c in counts.items():
        order += [(i / max(c, 1), k) for i in range(c)]
    return [k for _, k in sorted(order)]


def jobs_for(model, splits):
    """Validation and test clips first (training validates as soon as they exist), then
    the training pieces."""
    cfg = MODELS[model]
    jobs = []
    # Validation (checkpoint choice, onset calibration) and test (reported scores) use
    # sound-set families the model never trained on, with clips of each texture.
    for split in ("val", "test"):
        if split in splits:
            jobs += [(model, split, int(name.split("-")[-1][:4]), source, tex, VAL_SECONDS, dist, False)
                     for name, source, tex, dist in eval_clips(model, split)]
    if "train" in splits:
        jobs += interleaved(train_blocks(model))
    return jobs


def train_blocks(model):
    """The training jobs of each block of train_blocks, then those of the songs of Debian
    packages, a block of their own, numbered on their own."""
    cfg = MODELS[model]
    sets = [s for s in cfg["train_sets"] if s != "synth"]
    blocks, first = [], 0
    for block, n in enumerate(cfg["train_blocks"]):
        jobs, synth_jobs = [], []
        wide = block >= cfg.get("wide_roles_from_block", len(cfg["train_blocks"]))
        n_synth = n // 6 if "synth" in cfg["train_sets"] else 0
        for i, tex in enumerate(textures(cfg["train_mix"], n - n_synth), first):
            dist = model == "guitar_dist" and (i % 4 == 3 if block < cfg["amp_from_block"]
                                               else (i // len(sets)) % 2 == 1)
            jobs.append((model, "train", i, sets[i % len(sets)], tex, SONG_SECONDS, dist, wide))
        for i, tex in enumerate(textures(cfg["train_mix"], n_synth), first // 6):
            synth_jobs.append((model, "train", i, "synth", tex, SONG_SECONDS, model == "guitar_dist", wide))
        blocks.append(interleaved([jobs, synth_jobs]))
        first += n
    blocks.append([(model, "train", i, sets[(i + 2 * k) % len(sets)], "song", SONG_SECONDS, dist, False)
                   for i in range(len(songs.windows(model, SONG_SECONDS)))
                   for k, dist in enumerate(songs.renders(model))])
    return blocks


def interleaved(blocks):
    """The jobs of all blocks in one order that takes from each in proportion: a trainer
    started beside the render sees every block from the start."""
    order = [(k / len(b), i, job) for i, b in enumerate(blocks) for k, job in enumerate(b)]
    return [job for _, _, job in sorted(order, key=lambda x: x[:2])]


def parts_by_family(model):
    """Parts of the rendered training pieces per GM family, apart for the blocks with the
    earlier roles and those with widened ones (sampled sound sets only: the own synthesis
    plays no GM program)."""
    out = {"earlier blocks and songs": {}, "widened blocks": {}}
    for path in sorted(glob.glob(os.path.join(HERE, "work", model, "train", "*.npz"))):
        meta = json.loads(str(np.load(path)["meta"]))
        if meta.get("source") == "synth" or "programs" not in meta:
            continue
        counts = out["widened blocks" if meta.get("wide_roles") else "earlier blocks and songs"]
        counts.setdefault("pieces", {}).setdefault(meta["texture"], 0)
        counts["pieces"][meta["texture"]] += 1
        for p in meta["programs"]:
            name = family_name(p)
            counts[name] = counts.get(name, 0) + 1
    return {k: dict(pieces=v.pop("pieces", {}), parts={f: v.get(f, 0) for f in FAMILY_NAMES}) for k, v in out.items()}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("model", choices=sorted(MODELS))
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--splits", default="train,val,test")
    a = ap.parse_args()
    splits = a.splits.split(",")
    for split in splits:
        os.makedirs(os.path.join(HERE, "work", a.model, split), exist_ok=True)
    jobs = jobs_for(a.model, splits)
    if "train" in splits:
        # What the songs give this model, for its card.
        with open(os.path.join(HERE, "results", f"{a.model}.songs.json"), "w") as f:
            json.dump(songs.summary(a.model, SONG_SECONDS), f, indent=1)
    with Pool(a.jobs) as pool:
        for k, path in enumerate(pool.imap_unordered(job, jobs)):
            print(f"[{k + 1}/{len(jobs)}] {os.path.relpath(path, HERE)}", flush=True)
    if "train" in splits and "wide_roles_from_block" in MODELS[a.model]:
        with open(os.path.join(HERE, "results", f"{a.model}.parts.json"), "w") as f:
            json.dump(parts_by_family(a.model), f, indent=1)


if __name__ == "__main__":
    sys.exit(main())
