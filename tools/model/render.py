"""Renders the training and validation audio of one model.

usage: render.py MODEL [--jobs N]
Writes tools/model/work/MODEL/{train,val}/*.npz: audio (int16, 16 kHz mono),
notes (start, end, pitch, velocity) aligned with the audio.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import wave
import zlib
from multiprocessing import Pool

import mido
import numpy as np

import notegen
import synth
from models import MODELS, FLUID, TIMGM, SONG_SECONDS, VAL_SECONDS, FLUID_LATENCY, family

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


def make_parts(cfg, rng, programs):
    if "max_parts" in cfg:
        n = int(rng.integers(1, cfg["max_parts"] + 1))
        progs = [int(p) for p in rng.choice(programs, n, replace=False)]
        parts = []
        for p in progs:
            low, high, poly = family(p)
            parts.append(notegen.Part(low, high, poly))
        return parts, progs
    low, high = cfg["range"]
    return [notegen.Part(low, high, cfg["poly"], cfg["pedal"])], [int(rng.choice(programs))]


def save(path, audio, notes):
    peak = np.abs(audio).max()
    if peak > 0:
        audio = audio / peak * 0.95
    arr = np.array([n[:4] for n in notes], dtype=np.float32).reshape(-1, 4)
    np.savez(path, audio=(audio * 32767).astype(np.int16), notes=arr)


def job(args):
    model, split, index, source, programs, seconds = args
    cfg = MODELS[model]
    rng = np.random.default_rng(zlib.crc32(f"{model}/{split}/{source}/{index}".encode()))
    out = os.path.join(HERE, "work", model, split, f"{source}-{index:04d}.npz")
    if os.path.exists(out):
        return out
    parts, progs = make_parts(cfg, rng, programs)
    notes, pedals, played = notegen.generate(rng, parts, seconds)
    # Held-out audio stays near the grid: the plug-in corrects tuning before the model.
    cents = [detune_cents(rng) if split == "train" else rng.uniform(-8, 8) for _ in parts]
    if source.startswith("synth"):
        kinds = cfg["synth_kinds"] or synth.Patch.KINDS
        patches = [synth.Patch(rng, kinds[rng.integers(0, len(kinds))]) for _ in parts]
        audio = synth.render_song(notes, patches, seconds, rng, cents)
        latency = 0.0
    else:
        sf2 = FLUID if source.startswith("fluid") else TIMGM
        volumes = [int(rng.integers(70, 128)) for _ in parts]
        with tempfile.TemporaryDirectory() as tmp:
            mid = os.path.join(tmp, "song.mid")
            write_midi(mid, played, pedals, progs, cents, volumes)
            audio = fluidsynth(mid, sf2)[: int(seconds * SR)]
        latency = FLUID_LATENCY
    if source.endswith("dist"):
        audio = synth.distort(audio, rng)
    notes = [[n[0] + latency, n[1] + latency, n[2], n[3]] for n in notes]
    save(out, audio, notes)
    return out


def jobs_for(model):
    cfg = MODELS[model]
    jobs = []
    for i in range(cfg["fluid_files"]):
        jobs.append((model, "train", i, "fluid", cfg["train_programs"], SONG_SECONDS))
    for i in range(cfg.get("clean_files", 0)):
        jobs.append((model, "train", i, "fluid-dist", cfg["clean_programs"], SONG_SECONDS))
    for i in range(cfg["synth_files"]):
        src = "synth-dist" if model == "guitar_dist" else "synth"
        jobs.append((model, "train", i, src, cfg["train_programs"], SONG_SECONDS))
    # Validation (checkpoint choice, onset calibration) and test (reported scores) use
    # the sound set the model never trained on.
    n_val = cfg["val_clips"]
    for split in ("val", "test"):
        if "val_clean_programs" in cfg:
            for i in range(n_val // 2):
                jobs.append((model, split, i, "timgm", cfg["val_programs"], VAL_SECONDS))
                jobs.append((model, split, i, "timgm-dist", cfg["val_clean_programs"], VAL_SECONDS))
        else:
            for i in range(n_val):
                jobs.append((model, split, i, "timgm", cfg["val_programs"], VAL_SECONDS))
    return jobs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("model", choices=sorted(MODELS))
    ap.add_argument("--jobs", type=int, default=3)
    a = ap.parse_args()
    for split in ("train", "val", "test"):
        os.makedirs(os.path.join(HERE, "work", a.model, split), exist_ok=True)
    jobs = jobs_for(a.model)
    with Pool(a.jobs) as pool:
        for k, path in enumerate(pool.imap_unordered(job, jobs)):
            print(f"[{k + 1}/{len(jobs)}] {os.path.relpath(path, HERE)}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
