#!/usr/bin/python3
"""Renders the sampler's four piano samples from Debian's FluidR3 GM soundfont.

Each note is played once (program 0, velocity 100) long enough to decay
naturally, rendered by fluidsynth at 44,100 Hz without reverb or chorus, then
trimmed: the silence before the onset and the tail below -60 dB of the loudest
note are cut and at most 10 s are kept. All four samples share one gain, so
their relative loudness is the soundfont's, with the loudest peak at -3 dBFS.
The output is reproducible: the same soundfont and fluidsynth give the same bytes.

Usage: tools/render-piano-samples.py [output folder]   (default: resources/samples)
Needs: fluidsynth, fluid-soundfont-gm, python3-numpy (installed by tools/setup.sh render).
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

import numpy as np

SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
LICENCE = "/usr/share/doc/fluid-soundfont-gm/copyright"
SAMPLE_RATE = 44100
VELOCITY = 100
HOLD_SECONDS = 9.0          # key held this long, then the damper's own release
RENDER_SECONDS = 12.0
MAX_SECONDS = 10.0
TAIL_DB = -60.0
PEAK_DB = -3.0
FADE_SECONDS = 0.02         # only when the 10 s limit cuts a still-audible tail

NOTES = [("F#2", 42), ("F#3", 54), ("F#4", 66), ("F#5", 78)]


def file_name (note_name):
    return "piano_" + note_name.replace ("#", "s") + ".wav"


def variable_length (value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append ((value & 0x7F) | 0x80)
        value >>= 7
    return bytes (reversed (out))


def single_note_midi_file (note):
    ticks_per_quarter = 480
    micros_per_quarter = 500000
    ticks = lambda seconds: int (round (seconds * 1e6 / micros_per_quarter * ticks_per_quarter))
    events = variable_length (0) + b"\xff\x51\x03" + micros_per_quarter.to_bytes (3, "big")
    events += variable_length (0) + bytes ([0xC0, 0])
    events += variable_length (0) + bytes ([0x90, note, VELOCITY])
    events += variable_length (ticks (HOLD_SECONDS)) + bytes ([0x80, note, 0])
    events += variable_length (ticks (RENDER_SECONDS) - ticks (HOLD_SECONDS)) + b"\xff\x2f\x00"
    header = b"MThd" + struct.pack (">IHHH", 6, 0, 1, ticks_per_quarter)
    return header + b"MTrk" + struct.pack (">I", len (events)) + events


def render (note, work_dir):
    midi_path = os.path.join (work_dir, "note%d.mid" % note)
    raw_path = os.path.join (work_dir, "note%d.raw" % note)
    with open (midi_path, "wb") as f:
        f.write (single_note_midi_file (note))
    subprocess.run (["fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-g", "1.0",
                     "-r", str (SAMPLE_RATE), "-T", "raw", "-O", "float", "-E", "little",
                     "-F", raw_path, SOUNDFONT, midi_path],
                    check=True, stdout=subprocess.DEVNULL)
    return np.fromfile (raw_path, dtype="<f4").reshape (-1, 2).astype (np.float64)


def trim (audio, loudest_peak):
    level = np.abs (audio).max (axis=1)
    audible = np.nonzero (level > loudest_peak * 10.0 ** (TAIL_DB / 20.0))[0]
    onset = np.nonzero (level > loudest_peak * 1e-4)[0][0]
    start = max (0, onset - 4)
    end = min (audible[-1] + 1, start + int (SAMPLE_RATE * MAX_SECONDS))
    out = audio[start:end].copy()
    if end < audible[-1] + 1:
        fade = int (SAMPLE_RATE * FADE_SECONDS)
        out[-fade:] *= np.linspace (1.0, 0.0, fade)[:, None]
    return out


def write_wav (path, audio):
    pcm = np.clip (np.round (audio * 32767.0), -32768, 32767).astype ("<i2")
    with wave.open (path, "wb") as w:
        w.setnchannels (2)
        w.setsampwidth (2)
        w.setframerate (SAMPLE_RATE)
        w.writeframes (pcm.tobytes())


def main():
    root = os.path.dirname (os.path.dirname (os.path.abspath (__file__)))
    out_dir = sys.argv[1] if len (sys.argv) > 1 else os.path.join (root, "resources", "samples")
    os.makedirs (out_dir, exist_ok=True)

    with tempfile.TemporaryDirectory() as work_dir:
        rendered = [(name, render (note, work_dir)) for name, note in NOTES]

    loudest_peak = max (np.abs (audio).max() for _, audio in rendered)
    gain = 10.0 ** (PEAK_DB / 20.0) / loudest_peak

    for name, audio in rendered:
        out = trim (audio, loudest_peak) * gain
        path = os.path.join (out_dir, file_name (name))
        write_wav (path, out)
        print ("%s: %.2f s -> %s" % (name, len (out) / SAMPLE_RATE, path))

    shutil.copyfile (LICENCE, os.path.join (out_dir, "FluidR3_GM-LICENSE.txt"))


if __name__ == "__main__":
    main()
