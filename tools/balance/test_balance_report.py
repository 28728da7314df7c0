#!/usr/bin/env python3
"""Checks of the balance report's reading of a timeline and of its limits.

    python3 tools/balance/test_balance_report.py
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import balance_report as b  # noqa: E402


def ev(event, seconds, level, gold=0, credited=0, **fields):
    line = dict(event=event, seconds=seconds, level=level, gold=str(gold),
                goldCredited=str(credited))
    line.update(fields)
    return line


# Restaurant 1: a 70 s wait in its first ten minutes, then 20 minutes with nothing bought
# before moving on; built out at 700 s with 1000 gold credited, 7000 when left at 1300 s.
# Restaurant 2 is entered with gold its opening does not explain. Then a second pass.
TIMELINE = [
    ev("entered", 0.0, 1, gold=10, defaultCash=10),
    ev("unlock", 10.0, 1, price="0", station=0),
    ev("levelUp", 30.0, 1, price="5", station=0, toLevel=2),
    {"minute": 1, "level": 1, "gold": "40", "goldCredited": "60", "incomePerMinute": "60"},
    ev("upgrade", 100.0, 1, price="20", upgrade=1),
    ev("stationsTop", 700.0, 1, credited=1000, minutes=11.67),
    ev("upgradesBought", 700.0, 1, credited=1000, minutes=11.67),
    ev("movedOn", 1300.0, 2, gold=5000, credited=7000, **{"from": 1}),
    ev("entered", 1300.0, 2, gold=5000, credited=7000, defaultCash=40),
    ev("unlock", 1301.0, 2, price="0", station=0),
    ev("movedOn", 1400.0, 1, credited=9000, **{"from": 2}),
    ev("entered", 1400.0, 1, gold=10, credited=9000, defaultCash=10),
    ev("unlock", 1401.0, 1, price="0", station=0),
]


class Report(unittest.TestCase):
    def setUp(self):
        self.rs = b.restaurants_of(TIMELINE)

    def test_first_pass_waits_and_income(self):
        self.assertEqual([r.level for r in self.rs], [1, 2])
        one = self.rs[0]
        self.assertEqual(one.purchases, [10.0, 30.0, 100.0])
        self.assertEqual(one.waits(), [(0.0, 10.0), (10.0, 20.0), (30.0, 70.0), (100.0, 1200.0)])
        self.assertEqual(one.longest_wait(b.EARLY_MINUTES * 60), 1200.0)  # starts at 100 s
        self.assertAlmostEqual(one.minutes("movedOn"), 1300 / 60.0)
        # Moving on needs the Cost: without its own line it was reached on the move.
        self.assertAlmostEqual(one.minutes("costReached"), 1300 / 60.0)
        self.assertAlmostEqual(one.income_built(), 6000 / 10.0)
        self.assertFalse(one.tainted())
        self.assertTrue(self.rs[1].tainted())
        self.assertEqual(self.rs[1].carried, 4960)

    def test_limits(self):
        found, skipped = b.problems(self.rs, "7")
        self.assertEqual(len(found), 2, found)
        self.assertIn("seed 7 restaurant 1: a wait of 1200 s in the first 10 minutes", found)
        self.assertIn("seed 7 restaurant 1: a wait of 1200 s before the Cost was reached", found)
        # The restaurant entered with carried gold is listed apart, its 1.7 minutes not judged.
        self.assertEqual(len(skipped), 1)
        self.assertIn("restaurant 2: entered with 4.96K gold", skipped[0])

    def test_minutes_out_of_range_or_shorter_than_before(self):
        def moved(level, minutes):
            r = b.Restaurant(level, 0.0)
            r.marks["movedOn"] = minutes
            return r

        cases = [([25, 30], []), ([15, 30], ["restaurant 1: moved on after 15.0 minutes"]),
                 ([25, 61], ["restaurant 2: moved on after 61.0 minutes"]),
                 ([30, 28], ["restaurant 2: moved on after 28.0 minutes, not longer"])]
        for minutes, want in cases:
            with self.subTest(minutes=minutes):
                found, _ = b.problems([moved(i + 1, m) for i, m in enumerate(minutes)], "1")
                found = [f for f in found if "moved on" in f]  # no purchases: waits too
                self.assertEqual(len(found), len(want), found)
                for w, f in zip(want, found):
                    self.assertIn(w, f)


if __name__ == "__main__":
    unittest.main()
