"""Tests of the note calibration's choice, the scores per family and the promotion rules.

usage: cd tools/model && /usr/bin/python3 -m unittest test_calibration
"""
import unittest

import evaluate
import export
import promote

GUITAR, BASS, ORGAN = 24, 33, 16


class NoteBiasChoice(unittest.TestCase):
    def trials(self, table):
        return {t: dict(onset_mean=on, offset_mean=off) for t, on, off in table}

    def test_choice(self):
        cases = [
            # (raw threshold, mean onset F1, mean onset+offset F1), chosen threshold
            ([(0.2, 0.80, 0.50), (0.3, 0.80, 0.40), (0.5, 0.81, 0.45)], 0.2),  # an equal onset F1 passes
            ([(0.2, 0.79, 0.60), (0.3, 0.80, 0.40), (0.5, 0.80, 0.45)], 0.5),  # a lower onset F1 does not
            ([(0.2, 0.79, 0.60), (0.3, 0.80, 0.40), (0.5, 0.78, 0.45)], 0.3),  # nothing beats no bias
            ([(0.2, 0.80, 0.40), (0.3, 0.80, 0.40)], 0.3),                     # a tie keeps no bias
        ]
        for table, chosen in cases:
            with self.subTest(table=table):
                self.assertEqual(export.choose_note_bias(self.trials(table)), chosen)

    def test_no_bias_at_the_decoders_threshold(self):
        self.assertAlmostEqual(export.note_bias_for(0.3), 0.0)
        self.assertGreater(export.note_bias_for(0.2), 0.0)   # weaker frames still hold a note


class FamilyCounts(unittest.TestCase):
    # Reference notes (start, end, pitch, velocity) with their programs.
    REF = [(0.0, 1.0, 40, 80), (0.0, 1.0, 60, 80), (2.0, 2.5, 70, 80)]
    PROGRAMS = [BASS, GUITAR, ORGAN]

    def test_attribution(self):
        cases = [
            # (estimates, found flags per family, estimates counted per family)
            ([(0.01, 1.0, 40, 80)], {"bass": [True], "guitar": [False], "organ": [False]},
             {"bass": 1, "guitar": 0, "organ": 0}),
            # extra notes while both first notes sound go to the one nearest in pitch
            ([(0.5, 0.8, 43, 80), (0.5, 0.8, 58, 80)], {"bass": [False], "guitar": [False], "organ": [False]},
             {"bass": 1, "guitar": 1, "organ": 0}),
            # with nothing sounding, to the note nearest in time (its end or its start), the
            # nearest in pitch of notes as near in time
            ([(1.2, 1.4, 58, 80), (1.9, 2.0, 40, 80)], {"bass": [False], "guitar": [False], "organ": [False]},
             {"bass": 0, "guitar": 1, "organ": 1}),
            # an estimate within 50 ms of an onset matches it even after the note ended
            ([(2.04, 2.6, 70, 80)], {"bass": [False], "guitar": [False], "organ": [True]},
             {"bass": 0, "guitar": 0, "organ": 1}),
        ]
        for est, found, estimates in cases:
            with self.subTest(est=est):
                got = evaluate.family_counts(self.REF, self.PROGRAMS, est)
                self.assertEqual({f: c["found"] for f, c in got.items()}, found)
                self.assertEqual({f: c["estimates"] for f, c in got.items()}, estimates)

    def test_pooled_over_clips_in_order(self):
        a = evaluate.family_counts(self.REF, self.PROGRAMS, [(0.0, 1.0, 60, 80), (0.5, 0.9, 61, 80)])
        b = evaluate.family_counts(self.REF[:2], [GUITAR, GUITAR], [(0.0, 1.0, 40, 80)])
        got = evaluate.family_summary([a, b])
        self.assertEqual(list(got), ["organ", "guitar", "bass"])   # the order of FAMILY_NAMES
        self.assertEqual(got["guitar"]["found"], "110")
        self.assertAlmostEqual(got["guitar"]["onset_recall"], 2 / 3)
        self.assertAlmostEqual(got["guitar"]["onset_precision"], 2 / 3)


def scores(textures, offsets, found=None):
    """A test result as evaluate.py gives it: onset and offset F1 per texture, found flags per family."""
    res = dict(textures={t: dict(onset_f1=f, offset_f1=o, onset_precision=f) for (t, f), o in zip(textures.items(), offsets)})
    res["texture_mean"] = sum(textures.values()) / len(textures)
    res["texture_offset_mean"] = sum(offsets) / len(offsets)
    if found:
        res["families"] = {f: dict(found=s, ref_notes=len(s), onset_recall=s.count("1") / len(s), onset_precision=0.5)
                           for f, s in found.items()}
    return res


def failed(checks):
    return [c["rule"].split(" ")[0] if c["rule"].split(" ")[0] != "mean" else c["rule"] for c in checks
            if not c["passed"]]


class PromotionRules(unittest.TestCase):
    CFG = dict(name="x")
    OLD = scores({"small": 0.80, "large": 0.70}, [0.40, 0.30])

    def test_reexport_rules(self):
        cases = [
            # (candidate onset F1 per texture, offsets, rules failed)
            ({"small": 0.80, "large": 0.70}, [0.45, 0.35], []),
            ({"small": 0.80, "large": 0.70}, [0.40, 0.30],
             ["mean over textures of onset+offset F1 above the embedded model's"]),
            # the mean falls by 0.002 at most, a texture by 0.01 at most
            ({"small": 0.802, "large": 0.694}, [0.45, 0.35], []),
            ({"small": 0.808, "large": 0.689}, [0.45, 0.35], ["large"]),
            ({"small": 0.796, "large": 0.699}, [0.45, 0.35],
             ["mean over textures of onset F1 not more than 0.002 below the embedded model's"]),
        ]
        for textures, offsets, rules in cases:
            with self.subTest(textures=textures, offsets=offsets):
                checks = promote.rule_checks("general", self.CFG, self.OLD, scores(textures, offsets), 1, reexport=True)
                self.assertEqual(failed(checks), rules)

    def test_new_weights_keep_the_onset_rules(self):
        checks = promote.rule_checks("general", self.CFG, self.OLD, scores({"small": 0.80, "large": 0.70}, [0.5, 0.5]), 1)
        self.assertEqual(failed(checks), ["mean over textures above the embedded model's"])
        slack = promote.rule_checks("general", self.CFG, self.OLD, scores({"small": 0.90, "large": 0.685}, [0.5, 0.5]), 1)
        self.assertEqual(failed(slack), [])

    def test_family_guard(self):
        many_old = "1" * 400 + "0" * 100             # recall 0.8 over 500 notes
        cases = [
            # (embedded found flags, candidate found flags, held back)
            (many_old, "1" * 380 + "0" * 120, True),   # -0.04, paired SE 0.009: a real loss
            (many_old, "1" * 390 + "0" * 110, False),  # -0.02: within 0.03
            ("1" * 8 + "00", "1" * 7 + "000", False),  # -0.1 but two SE are 0.2 on 10 notes
            ("1" * 6 + "0" * 4, "0" * 4 + "1" * 6, False),  # same recall, other notes
        ]
        for old_found, new_found, held in cases:
            with self.subTest(old=old_found[-12:], new=new_found[-12:]):
                old = scores({"small": 0.8}, [0.4], {"brass": old_found})
                new = scores({"small": 0.9}, [0.4], {"brass": new_found})
                checks = promote.rule_checks("general", self.CFG, old, new, 1)
                self.assertEqual(failed(checks), ["brass"] if held else [])


if __name__ == "__main__":
    unittest.main()
