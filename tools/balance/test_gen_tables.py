#!/usr/bin/env python3
"""Checks of the balance generator's price model and table checks.

    python3 tools/balance/test_gen_tables.py
"""

import copy
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_tables as g  # noqa: E402


class PriceModel(unittest.TestCase):
    def test_price_by_level_follows_the_bands(self):
        # default 100, bands 5,10|1.1,1.2: steps 1-4 use 1.1, steps 5 and on use 1.2,
        # exact products truncated at the end.
        cases = [(0, 100), (1, 100), (2, 110), (3, 121), (5, 146), (6, 175), (7, 210),
                 (12, 524)]
        for level, want in cases:
            with self.subTest(level=level):
                self.assertEqual(g.price_by_level(100, [5, 10], [1.1, 1.2], level), want)

    def test_running_product_matches_level_by_level(self):
        levels, factors = [7, 30], [1.0322, 1.1991]
        table = g.prices_by_level(37, levels, factors, 30)
        self.assertEqual(table[0], 0)
        for lv in range(1, 31):
            self.assertEqual(table[lv], g.price_by_level(37, levels, factors, lv), lv)

    def test_factor_text_is_the_float_seven_digit_form(self):
        self.assertEqual(g.float_text(1.1), "1.1")
        self.assertEqual(g.float_text(1.0322), "1.0322")
        with self.assertRaises(ValueError):
            g.float_text(1.0e8)

    def test_money_text(self):
        cases = [(0, "0"), (999, "999"), (1000, "1K"), (12345, "12.34K"),
                 (1999999, "1.99M"), (10**15, "1aa"), (3 * 10**19, "30ab")]
        for value, want in cases:
            with self.subTest(value=value):
                self.assertEqual(g.money_text(value), want)

    def test_shown_odds_add_up_and_keep_rare_entries_visible(self):
        shown = g.percentages([7000, 2500, 450, 49, 1], 10000)
        self.assertEqual(sum(shown), 100)
        self.assertTrue(all(p >= 1 for p in shown))


class Tables(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rs, ratio = g.build_restaurants()
        equips = g.equip_rows()
        cls.tables = {
            "config": g.const_rows(ratio), "commodity": g.commodity_rows(cls.rs),
            "level": g.level_rows(cls.rs), "star": g.star_rows(cls.rs),
            "upgrade": g.upgrade_rows(cls.rs), "model": g.model_rows(cls.rs),
            "treasure": g.treasure_rows(), "equip": equips, "store": g.store_rows(),
            "box": g.box_rows(equips), "effect": g.effect_rows(), "signin": g.signin_rows(),
        }

    def test_generated_tables_pass_the_checks(self):
        self.assertEqual(g.check(self.tables), [])

    def test_checks_catch_broken_rows(self):
        breakages = [
            ("level", 0, "StarReward", "1,2,999", "star 999 missing"),
            ("equip", 0, "EquipEffect", "13,5,0.1", "main effect must be a global"),
            ("upgrade", 0, "Effect", "24,0.5", "does not fit scope 2"),
            ("upgrade", 0, "Effect", "21,1.5", "count 1.5 is not an integer"),
            ("upgrade", 0, "Effect", "31,1", "unknown attribute 31"),
            ("box", 0, "Elements", "999,10", "equipment 999,10 missing"),
            ("commodity", 0, "UnlockPrice", 2**31, "does not fit an int"),
        ]
        for table, row, column, value, message in breakages:
            with self.subTest(table=table, column=column):
                tables = copy.deepcopy(self.tables)
                tables[table][row][column] = value
                problems = g.check(tables)
                self.assertTrue(any(message in p for p in problems), problems)

    def test_economy_meets_its_targets(self):
        prev = None
        for r, target in zip(self.rs, g.TARGET_MINUTES):
            income = r.income(r.full_state()) * 60
            # The model's minutes at the live pace are what the live game should take.
            live = r.live_minutes()
            self.assertTrue(20 <= live <= 60, (r.id, live))
            self.assertLess(abs(live - target) / target, 0.15, (r.id, live))
            if prev is not None:
                self.assertAlmostEqual(income / prev, g.INCOME_RATIO, delta=g.INCOME_RATIO * 0.1)
            prev = income


if __name__ == "__main__":
    unittest.main()
