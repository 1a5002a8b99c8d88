"""The three note models: their material, sound sets and profile sensitivity."""

FLUID = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
TIMGM = "/usr/share/sounds/sf2/TimGM6mb.sf2"

# GM melodic programs (0-based) by family: pitch range and how many notes one part holds.
FAMILIES = [
    (range(0, 8), 21, 108, 4), (range(8, 16), 48, 96, 2), (range(16, 24), 36, 96, 4),
    (range(24, 32), 40, 84, 3), (range(32, 40), 28, 60, 1), (range(40, 47), 40, 96, 2),
    (range(48, 55), 36, 96, 3), (range(56, 64), 40, 84, 1), (range(64, 72), 45, 90, 1),
    (range(72, 80), 60, 96, 1), (range(80, 88), 48, 96, 1), (range(88, 96), 36, 96, 3),
    (range(104, 111), 48, 90, 1),
]
GENERAL_PROGRAMS = [p for fam in FAMILIES for p in fam[0]]


def family(program):
    for progs, low, high, poly in FAMILIES:
        if program in progs:
            return low, high, poly
    raise ValueError(program)


MODELS = {
    "grand_piano": dict(
        name="grand piano", sensitivity=0.65,
        train_programs=[0, 1, 2, 3], val_programs=[0, 1, 2],
        range=(21, 108), poly=8, pedal=True,
        fluid_files=40, synth_files=20, synth_kinds=["piano", "piano", "pluck", "additive"],
        val_clips=24),
    "guitar_dist": dict(
        name="guitar dist", sensitivity=0.3,
        train_programs=[29, 30], clean_programs=[24, 25, 26, 27, 28],
        val_programs=[29, 30], val_clean_programs=[24, 25, 26, 27],
        range=(40, 88), poly=3, pedal=False,
        fluid_files=24, clean_files=24, synth_files=16, synth_kinds=["pluck", "pluck", "additive"],
        val_clips=24),
    "general": dict(
        name="general", sensitivity=0.6,
        train_programs=GENERAL_PROGRAMS, val_programs=GENERAL_PROGRAMS,
        max_parts=3, pedal=False,
        fluid_files=60, synth_files=20, synth_kinds=None,
        val_clips=30),
}

SONG_SECONDS = 60.0
VAL_SECONDS = 20.0
FLUID_LATENCY = 0.006  # rendered onsets land about 6 ms after the MIDI times
