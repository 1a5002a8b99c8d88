"""The three note models: their material, sound sets, splits and profile sensitivity."""
import os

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
FAMILY_NAMES = ["piano", "chromatic percussion", "organ", "guitar", "bass", "strings", "ensemble", "brass",
                "reed", "pipe", "synth lead", "synth pad", "ethnic"]


def family(program):
    for progs, low, high, poly in FAMILIES:
        if program in progs:
            return low, high, poly
    raise ValueError(program)


def family_name(program):
    """The GM family of a melodic program, by the names of FAMILY_NAMES."""
    for (progs, *_), name in zip(FAMILIES, FAMILY_NAMES):
        if program in progs:
            return name
    raise ValueError(program)


# Material mixes: texture -> share of the pieces of a split. Training textures:
#   dense: two-hand piano with pedal, chords up to 10 notes; sparse: piano lines;
#   pedal: pedalled two-hand writing (accompaniment figures under a melody);
#   chords: dense block chords in both hands; mma: mma's grooves over generated
#   progressions; ensemble: 2-8 instruments on one harmony; small, large: 2-3 and 5-8
#   instruments, always with a bass and a middle voice; guitar: guitar parts of every
#   style; lines: single-note lines and dyads; riffs: riffs; strums: strums and power
#   chords; figures: the earlier random figures.
# train_blocks: the training pieces come in blocks, each in the shares of train_mix (a
# sixth of each from the own synthesis); a block added later leaves the earlier pieces as they are.
# harmonic_weight and held_weight: extra training loss on the octaves, fifths and twelfths
# of sounding notes and on onsets inside held notes (train.hard_negatives).
# eval_textures are what users of the model play: validation and test hold clips_per_texture
# clips of each, and checkpoints and candidates are chosen by the mean over them; on
# guarded_textures a candidate must also not lose to the model the embedded one replaced;
# on not_below_embedded textures neither its onset F1 nor its onset precision may fall below
# the embedded model's on the same test clips (ties pass).
# "guitar dist" sends clean guitars through its own guitar rig (synth.distort): every
# third validation and test clip, and every clip of harsh_textures with the harshest
# settings ("heavy": lead lines); in training every fourth piece of the first
# amp_from_block blocks (which fell on one sound set) and from then on half of each
# set's pieces, played on amp_programs (the clean and the overdriven guitars).
# From wide_roles_from_block on, a model's ensembles draw every program in the roles it plays
# (material.WIDE_ROLES: a family first, then a program) and its own synthesis adds the
# kinds of synth.Patch.WIDE_KINDS; the earlier blocks and the validation and test clips stay as rendered.
# examples: files of resources/examples an end-to-end test transcribes with the model
# (make_ci_clips.py measures the bound that test allows).
# family_scores: the test scores also go by GM family of the reference notes, and promotion
# guards each family's onset recall.
MODELS = {
    "grand_piano": dict(
        name="grand piano", sensitivity=0.65, programs=[0, 1, 2, 3], range=(21, 108),
        train_sets=["fluid", "fluidmono", "musescore", "opl3", "synth"],
        val_sets=["timgm", "csound"], test_sets=["salamander"],
        train_mix={"dense": 0.25, "pedal": 0.15, "chords": 0.15, "sparse": 0.15, "mma": 0.2, "figures": 0.1},
        eval_textures=["sparse", "pedal", "chords"], clips_per_texture=10,
        train_blocks=[240, 120, 120], synth_kinds=["piano", "piano", "bright", "pluck", "additive"],
        harmonic_weight=2.0, held_weight=2.0),
    "guitar_dist": dict(
        name="guitar dist", sensitivity=0.3, programs=[29, 30], clean_programs=[24, 25, 26, 27, 28],
        amp_programs=list(range(24, 32)), amp_from_block=3, range=(40, 88),
        train_sets=["fluid", "fluidmono", "musescore", "opl3", "synth"],
        val_sets=["timgm"], test_sets=["csound"],
        train_mix={"lines": 0.25, "riffs": 0.2, "strums": 0.15, "guitar": 0.15, "mma": 0.15, "figures": 0.1},
        eval_textures=["lines", "riffs", "strums", "heavy"], clips_per_texture=10, guarded_textures=["lines"],
        harsh_textures=["heavy"], not_below_embedded=["heavy"],
        train_blocks=[240, 120, 120, 240], synth_kinds=["pluck", "pluck", "bright", "additive"],
        harmonic_weight=2.0, held_weight=0.0),
    "general": dict(
        name="general", sensitivity=0.6, programs=GENERAL_PROGRAMS,
        train_sets=["fluid", "fluidmono", "musescore", "opl3", "synth"],
        val_sets=["timgm"], test_sets=["csound"],
        train_mix={"ensemble": 0.3, "small": 0.1, "large": 0.15, "mma": 0.3, "figures": 0.15},
        eval_textures=["small", "large"], clips_per_texture=15, examples=["piano-example"], family_scores=True,
        train_blocks=[300, 120, 120, 480], wide_roles_from_block=3, synth_kinds=None,
        harmonic_weight=2.0, held_weight=2.0),
}


def record_path(model):
    """A model's own training record (a run kept in another checkpoint folder may keep its own)."""
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "results", f"{model}.train.jsonl")


def eval_clips(model, split):
    """The validation or test clips of a model: [(file name, sound set, texture, distorted)].
    Each texture gets clips_per_texture clips, spread over the split's sound sets; for
    "guitar dist" every third clip of a texture, and every clip of a harsh texture, is a
    clean guitar through the pipeline's own distortion."""
    cfg = MODELS[model]
    sets = cfg[f"{split}_sets"]
    out = []
    for t, tex in enumerate(cfg["eval_textures"]):
        for k in range(cfg["clips_per_texture"]):
            i = t * cfg["clips_per_texture"] + k
            source = sets[i % len(sets)]
            dist = model == "guitar_dist" and (k % 3 == 2 or tex in cfg["harsh_textures"])
            out.append((f"{source}{'-dist' if dist else ''}-{tex}-{i:04d}.npz", source, tex, dist))
    return out


SONG_SECONDS = 60.0
VAL_SECONDS = 20.0
FLUID_LATENCY = 0.006  # rendered onsets land about 6 ms after the MIDI times
