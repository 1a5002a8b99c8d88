#!/usr/bin/python3
"""Renders the bundled example recording: a short piano piece whose notes are known.

Writes resources/examples/piano-example.mid (the notes) and renders it with
fluidsynth and Debian's FluidR3 GM soundfont (program 0, reverb and chorus off)
into resources/examples/piano-example.flac, 22,050 Hz stereo.
Run from anywhere: tools/examples/render_piano_example.py (after tools/setup.sh render)
"""
import pathlib
import subprocess
import sys

import mido

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT_DIR = ROOT / "resources" / "examples"
SOUNDFONT = pathlib.Path("/usr/share/sounds/sf2/FluidR3_GM.sf2")
TICKS = 480
BPM = 100

# (start beat, length in beats, MIDI pitch, velocity): a melody over a bass line,
# with a few chords, over about 9 seconds.
NOTES = [
    (0.0, 1.0, 60, 90), (0.0, 4.0, 48, 70),
    (1.0, 1.0, 64, 85), (2.0, 1.0, 67, 95), (3.0, 1.0, 72, 100),
    (4.0, 2.0, 71, 90), (4.0, 4.0, 43, 70), (4.0, 2.0, 62, 60),
    (6.0, 1.0, 67, 80), (7.0, 1.0, 65, 85),
    (8.0, 2.0, 64, 95), (8.0, 2.0, 60, 70), (8.0, 4.0, 45, 75),
    (10.0, 0.5, 69, 85), (10.5, 0.5, 71, 80), (11.0, 1.0, 72, 100),
    (12.0, 1.0, 76, 90), (12.0, 4.0, 41, 75), (13.0, 1.0, 74, 85),
    (14.0, 2.0, 72, 95), (14.0, 2.0, 57, 65), (14.0, 2.0, 53, 65),
]
TAIL_BEATS = 2.0


def write_midi(path):
    midi = mido.MidiFile(type=0, ticks_per_beat=TICKS)
    track = mido.MidiTrack()
    midi.tracks.append(track)
    track.append(mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(BPM), time=0))
    track.append(mido.Message("program_change", program=0, channel=0, time=0))

    events = []
    for start, length, pitch, velocity in NOTES:
        events.append((round(start * TICKS), 1, pitch, velocity))
        events.append((round((start + length) * TICKS), 0, pitch, 0))
    events.sort()

    now = 0
    for tick, is_on, pitch, velocity in events:
        kind = "note_on" if is_on else "note_off"
        track.append(mido.Message(kind, note=pitch, velocity=velocity, channel=0, time=tick - now))
        now = tick

    end = max(start + length for start, length, _, _ in NOTES) + TAIL_BEATS
    track.append(mido.MetaMessage("end_of_track", time=round(end * TICKS) - now))
    midi.save(path)


def main():
    OUT_DIR.mkdir(parents=True, exist_ok=True)
    midi_path = OUT_DIR / "piano-example.mid"
    audio_path = OUT_DIR / "piano-example.flac"
    write_midi(midi_path)
    subprocess.run(["fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-g", "0.6", "-r", "22050",
                    "-T", "flac", "-O", "s16", "-F", str(audio_path), str(SOUNDFONT), str(midi_path)],
                   check=True)
    print(f"Wrote {midi_path} and {audio_path} ({audio_path.stat().st_size} bytes)")


if __name__ == "__main__":
    sys.exit(main())
