"""Songs that Debian packages ship as MIDI, read from the installed packages (never
copied into the repository), cut into training pieces.

freedoom keeps its music as lumps of its WAD files: a WAD starts with "IWAD" or
"PWAD", the number of lumps and the offset of its directory (int32 each); each
directory entry is the lump's offset, size (int32) and 8-byte name. Music lumps are
named D_*; those that start with "MThd" are standard MIDI files, those that start with
"MUS\\x1a" are the engine's own format, skipped and counted (freedoom has none).

Each model takes the parts it transcribes from a song: "guitar dist" the guitars (GM
24-31), "general" every pitched melodic part, "grand piano" the piano and keyboard
parts (GM 0-7, 16-23), played on a piano. The drum channel (10) is left out of audio
and labels alike; pitch bends are left out (the renderer tunes each part itself).
"""
import functools
import hashlib
import io
import struct

import mido

import material
from models import MODELS

PACKAGES = {
    "freedoom": dict(licence="BSD (3-clause)", files=["/usr/share/games/doom/freedoom1.wad",
                                                      "/usr/share/games/doom/freedoom2.wad"]),
}
KEYBOARDS = list(range(0, 8)) + list(range(16, 24))
GUITARS = list(range(24, 32))
CLEAN_GUITARS = [24, 25, 26, 27, 28, 31]
MIN_NOTES = 20          # a window with fewer notes of the model's parts makes no piece
MIN_SECONDS = 10.0      # nor a song's last window when shorter
MAX_PARTS = 15          # MIDI channels the renderer has besides the drums'


def wad_lumps(path):
    """[(name, bytes)] of a WAD's lumps named D_* (its music)."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 12 or data[:4] not in (b"IWAD", b"PWAD"):
        raise ValueError(f"{path}: not a WAD file")
    count, directory = struct.unpack("<ii", data[4:12])
    if count < 0 or directory < 12 or directory + 16 * count > len(data):
        raise ValueError(f"{path}: directory outside the file")
    out = []
    for k in range(count):
        offset, size, name = struct.unpack("<ii8s", data[directory + 16 * k:directory + 16 * k + 16])
        name = name.split(b"\0")[0].decode("ascii", "replace")
        if name.startswith("D_") and 0 <= offset and offset + size <= len(data):
            out.append((name, data[offset:offset + size]))
    return out


def read_song(data):
    """A standard MIDI file's notes per part: ({(channel, program): [[start, end, pitch,
    velocity]]}, {channel: [(pedal down, up)]}, end of the last note), in seconds
    (mido follows the tempo changes); the drum channel left out."""
    mid = mido.MidiFile(file=io.BytesIO(data))
    t = 0.0
    progs, held, down = {}, {}, {}
    parts, pedals = {}, {}

    def end_note(key):
        s, v, prog = held.pop(key)
        parts.setdefault((key[0], prog), []).append([s, max(t, s + 0.03), key[1], v])

    for msg in mid:
        t += msg.time
        ch = getattr(msg, "channel", None)
        if ch is None or ch == 9:
            continue
        if msg.type == "program_change":
            progs[ch] = msg.program
        elif msg.type == "control_change" and msg.control == 64:
            if msg.value >= 64 and ch not in down:
                down[ch] = t
            elif msg.value < 64 and ch in down:
                pedals.setdefault(ch, []).append((down.pop(ch), t))
        elif msg.type in ("note_on", "note_off"):
            key = (ch, msg.note)
            if key in held:
                end_note(key)
            if msg.type == "note_on" and msg.velocity > 0:
                held[key] = (t, msg.velocity, progs.get(ch, 0))
    for key in list(held):
        end_note(key)
    for ch, s in down.items():
        pedals.setdefault(ch, []).append((s, t))
    end = max((n[1] for ns in parts.values() for n in ns), default=0.0)
    return parts, pedals, end


def _wanted(model, program):
    if model == "guitar_dist":
        return program in GUITARS
    if model == "grand_piano":
        return program in KEYBOARDS
    return program in MODELS[model]["programs"]


@functools.lru_cache(maxsize=None)
def library():
    """Every package's songs once each (the same lump in two WADs is one song):
    [(package, lump name, parts, pedals, end)], and {package: lumps skipped (MUS or unreadable)}."""
    songs, skipped, seen = [], {}, set()
    for package, p in PACKAGES.items():
        skipped[package] = 0
        for path in p["files"]:
            for name, data in wad_lumps(path):
                digest = hashlib.sha1(data).hexdigest()
                if digest in seen:
                    continue
                seen.add(digest)
                if data[:4] != b"MThd":     # MUS, or not music at all
                    skipped[package] += 1
                    continue
                try:
                    songs.append((package, name) + read_song(data))
                except (EOFError, IOError, ValueError, KeyError) as e:
                    print(f"{path} {name}: unreadable MIDI, skipped ({e})", flush=True)
                    skipped[package] += 1
    return songs, skipped


@functools.lru_cache(maxsize=None)
def windows(model, seconds):
    """The model's song pieces in a fixed order: [(song index, start, seconds used)],
    consecutive windows of `seconds` over each song holding at least MIN_NOTES notes of
    the model's parts."""
    out = []
    for k, (package, name, parts, pedals, end) in enumerate(library()[0]):
        notes = sorted(n[0] for key, ns in parts.items() if _wanted(model, key[1]) for n in ns)
        t0 = 0.0
        while notes and t0 < notes[-1]:
            used = min(seconds, end - t0)
            inside = sum(t0 <= s < t0 + seconds for s in notes)
            if inside >= MIN_NOTES and used >= MIN_SECONDS:
                out.append((k, t0, used))
            t0 += seconds
    return out


def renders(model):
    """How each song window is rendered: as written (False) and, for "guitar dist", again
    with its guitars on clean programs through the guitar rig (True)."""
    return (False, True) if model == "guitar_dist" else (False,)


def piece(model, index, seconds, rng, dist):
    """(parts, pedals, meta) of the model's song piece `index`, as make_piece gives them.
    With dist ("guitar dist"), the guitars are all clean ones, for the rig to distort."""
    k, t0, _ = windows(model, seconds)[index]
    package, name, song_parts, song_pedals, _ = library()[0][k]
    chosen = []
    for (ch, prog), notes in sorted(song_parts.items()):
        if not _wanted(model, prog):
            continue
        inside = [[n[0] - t0, n[1] - t0, n[2], n[3]] for n in notes if t0 <= n[0] < t0 + seconds]
        inside = material.clip_notes(inside, seconds)
        if inside:
            chosen.append((len(inside), ch, prog, inside))
    chosen = sorted(chosen, key=lambda c: -c[0])[:MAX_PARTS]
    piano = int(rng.choice(MODELS[model]["programs"])) if model == "grand_piano" else None
    parts, pedals = {}, {}
    for i, (_, ch, prog, notes) in enumerate(chosen):
        if piano is not None:
            prog = piano
        elif dist and prog not in CLEAN_GUITARS:
            prog = int(rng.choice(CLEAN_GUITARS))
        parts[i] = (prog, notes)
        spans = [(max(0.0, d - t0), min(seconds, u - t0)) for d, u in song_pedals.get(ch, [])
                 if u > t0 and d < t0 + seconds]
        if spans:
            pedals[i] = spans
    return parts, pedals, dict(package=package, song=name, song_start=round(t0, 3))


def summary(model, seconds):
    """What the model's song pieces take from each package: its licence, songs used (and
    in the package), minutes used, pieces rendered from them, lumps skipped."""
    songs, skipped = library()
    out = {}
    for k, t0, used in windows(model, seconds):
        package = songs[k][0]
        s = out.setdefault(package, dict(licence=PACKAGES[package]["licence"], songs=set(), seconds=0.0, pieces=0))
        s["songs"].add(songs[k][1])
        s["seconds"] += used
        s["pieces"] += len(renders(model))
    return {p: dict(licence=s["licence"], songs=len(s["songs"]), minutes=round(s["seconds"] / 60, 1),
                    pieces=s["pieces"], songs_in_package=sum(x[0] == p for x in songs),
                    lumps_skipped=skipped[p]) for p, s in out.items()}
