"""The three note models: their material, sound sets, splits and profile sensitivity."""

# Debian's sound sets. Families share samples (FluidR3 GM, FluidR3Mono and MuseScore
# General, a fork of FluidR3Mono; TimGM6mb and csound's GM bank, the 44.1 kHz
# originals of its samples): a family is either trained on or held out whole.
SOUND_SETS = {
    "fluid": "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "fluidmono": "/usr/share/sounds/sf3/FluidR3Mono_GM.sf3",
    "musescore": "/usr/share/sounds/sf2/MuseScore_General_Full.sf2",
    "timgm": "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "csound": "/usr/share/sounds/sf2/sf_GMbank.sf2",
    "opl3": "/usr/share/sounds/sf2/OPL-3_FM_128M.sf2",
}
FAMILIES_OF_SETS = {
    "fluid": "FluidR3", "fluidmono": "FluidR3", "musescore": "FluidR3",
    "timgm": "TimGM6mb", "csound": "TimGM6mb",
    "opl3": "OPL3 FM",
    "salamander": "Salamander Grand Piano",
    "synth": "the pipeline's own synthesis",
}
SET_TITLES = {
    "fluid": "FluidR3 GM", "fluidmono": "FluidR3Mono GM", "musescore": "MuseScore General (lossless)",
    "timgm": "TimGM6mb", "csound": "csound GM bank", "opl3": "OPL3 FM 128M",
    "salamander": "Salamander Grand Piano V3", "synth": "own synthesis",
}

# GM melodic programs (0-based) by family: pitch range and how many notes one part holds.
FAMILIES = [
    (range(0, 8), 21, 108, 10), (range(8, 16), 48, 96, 2), (range(16, 24), 36, 96, 6),
    (range(24, 32), 40, 84, 6), (range(32, 40), 28, 60, 1), (range(40, 47), 40, 96, 2),
    (range(48, 55), 36, 96, 4), (range(56, 64), 40, 84, 2), (range(64, 72), 45, 90, 1),
    (range(72, 80), 60, 96, 1), (range(80, 88), 48, 96, 2), (range(88, 96), 36, 96, 4),
    (range(104, 111), 48, 90, 1),
]
GENERAL_PROGRAMS = [p for fam in FAMILIES for p in fam[0]]


def family(program):
    for progs, low, high, poly in FAMILIES:
        if program in progs:
            return low, high, poly
    raise ValueError(program)


# Material mixes: texture -> share of the pieces of a split. Textures:
#   dense: two-hand piano with pedal, chords up to 10 notes; sparse: piano lines;
#   mma: mma's grooves over generated progressions; ensemble: 2-8 instruments on one
#   harmony; guitar: guitar parts; figures: the earlier random figures.
MODELS = {
    "grand_piano": dict(
        name="grand piano", sensitivity=0.65, programs=[0, 1, 2, 3], range=(21, 108),
        train_sets=["fluid", "fluidmono", "musescore", "opl3", "synth"],
        val_sets=["timgm", "csound"], test_sets=["salamander"],
        train_mix={"dense": 0.4, "sparse": 0.15, "mma": 0.3, "figures": 0.15},
        eval_mix={"dense": 0.4, "sparse": 0.3, "mma": 0.3},
        train_files=120, synth_kinds=["piano", "piano", "pluck", "additive"],
        val_clips=30, test_clips=30),
    "guitar_dist": dict(
        name="guitar dist", sensitivity=0.3, programs=[29, 30], clean_programs=[24, 25, 26, 27, 28],
        range=(40, 88),
        train_sets=["fluid", "fluidmono", "musescore", "synth"],
        val_sets=["opl3"], test_sets=["timgm", "csound"],
        train_mix={"guitar": 0.55, "mma": 0.25, "figures": 0.2},
        eval_mix={"guitar": 0.6, "mma": 0.4},
        train_files=100, synth_kinds=["pluck", "pluck", "additive"],
        val_clips=24, test_clips=30),
    "general": dict(
        name="general", sensitivity=0.6, programs=GENERAL_PROGRAMS,
        train_sets=["fluid", "fluidmono", "musescore", "synth"],
        val_sets=["opl3"], test_sets=["timgm", "csound"],
        train_mix={"ensemble": 0.45, "mma": 0.35, "figures": 0.2},
        eval_mix={"ensemble": 0.55, "mma": 0.45},
        train_files=150, synth_kinds=None,
        val_clips=30, test_clips=30),
}

SONG_SECONDS = 60.0
VAL_SECONDS = 20.0
FLUID_LATENCY = 0.006  # rendered onsets land about 6 ms after the MIDI times
