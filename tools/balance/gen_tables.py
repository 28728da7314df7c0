#!/usr/bin/env python3
"""Writes the twelve balance tables under assets/GameAssets/Config and prints an
economy check.

    tools/balance/gen_tables.py [--assets DIR] [--check] [--quiet]

Every number comes from the few named curves and targets at the top of this file. For
each restaurant the generator solves the sell-price growth so that the fully built
restaurant earns its target income, then plays the restaurant with the autoplayer's
policy (buy at once what the gold allows: the cheapest unlock, the cheapest upgrade, the
best price gain per gold) and scales the restaurant's costs until that player reaches the
restaurant's `Cost` in the target number of minutes over the live pace. The model's
income and pace carry factors measured on the live game (scripts/balance). The prices it plays with are
computed like the game computes them: default price times one band factor per level step,
exact decimals, truncated at the end; the sale price times the star income and the price
attributes.

--check writes nothing and exits 1 when a table on disk differs from what would be
written. Python 3 standard library only; the game never runs this.
"""

import argparse
import json
import math
import os
import struct
import sys
from decimal import Decimal, ROUND_DOWN, getcontext

getcontext().prec = 200

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
INT_MAX = 2**31 - 1

# ---------------------------------------------------------------------------------------
# Named curves and targets. A designer tunes these; everything else follows.

# Income (gold per minute) of restaurant 1 once every station is at its highest level and
# every upgrade is bought; each further restaurant earns INCOME_RATIO times the previous.
FIRST_INCOME_PER_MIN = 300000.0
INCOME_RATIO = 100.0

# Minutes the autoplayer (scripts/balance) needs from opening a restaurant to moving on:
# holding its Cost with every station at its highest level.
TARGET_MINUTES = [23, 27, 31, 35, 39, 43, 47, 52]

# The model against the live game, as scripts/balance measures it (the mean of seeds 1 to 3,
# balance_report.py --calibrate): measured again after a change of the curves or the game,
# and put back here until the measured and the used factors agree.
# LIVE_UNITS: the units a fully built restaurant serves in the live game over the model's
# throughput (the model's single trips and arrival times miss what the scenes add; measured
# over the few minutes between built out and moving on, so within about 15 %).
LIVE_UNITS = [0.95, 0.82, 0.81, 1.25, 0.67, 0.48, 0.73, 0.53]
# LIVE_PACE: the live autoplayer's minutes to move on over the model's player's (the same
# policy, but the model's income between built out and opening is its throughput guess).
LIVE_PACE = [0.98, 0.988, 0.957, 1.138, 0.728, 0.535, 0.741, 0.588]

# The Cost to move on is this many minutes of the fully built restaurant's income.
COST_MINUTES = 3.0

# Level-1 sell price of a restaurant's first commodity; each restaurant starts this many
# times higher (kept small enough that every int column stays below 2^31).
FIRST_SELL = 5
SELL_START_RATIO = 4.0
# Within a restaurant the i-th commodity sells for COMMODITY_PRICE_STEP^i times the first
# and takes one more second to make.
COMMODITY_PRICE_STEP = 5.0
FIRST_MAKE_TIME = 2

# A station's level-1 upgrade costs this many of its level-1 units, so the first minutes
# are quick; the upgrade price then grows faster per level than the sell price, by the
# factor that makes the restaurant last its target minutes (solved per restaurant).
UPGRADE_START = 4.0

# Station i is meant to open at progress i * UNLOCK_SPACING (0 = opening, 1 = fully
# built) and costs UNLOCK_MINUTES of the income sensible play has just before; the first
# station is free. A restaurant-wide upgrade costs UPGRADE_MINUTES of the income at its
# anchor. Unlock prices are ints in the table: late restaurants hit 2^31 - 1 and open
# their stations early.
UNLOCK_SPACING = 0.07
UNLOCK_MINUTES = 0.5
UPGRADE_MINUTES = 1.5

# Star steps: fraction of the highest level at which each star is reached, its income
# factor, whether it opens a production slot, and its diamond reward.
STARS = [
    # (fraction of max level, CommodityIncome, NewFacility, diamonds)
    (0.2, 2, 1, 5),
    (0.4, 3, 0, 5),
    (0.6, 5, 1, 10),
    (0.8, 8, 0, 10),
    (1.0, 12, 1, 20),
]

# A star's gold reward is worth this many seconds of income at that point.
STAR_GOLD_SECONDS = 30

# Seconds between the autoplayer's rounds (AutoPlayer::kInterval).
AUTOPLAYER_INTERVAL = 0.5

# Engine-side figures the throughput model uses (seconds, scene units).
ORDER_TIME = 1.5                # GameConst.OrderTime
STAFF_SPEED = 3.0               # LevelConfig.DefaultStaffSpeed
CUSTOMER_SPEED = 2.5            # walking customers
CAR_SPEED = 4.0                 # cars, route units per second
STAFF_TRIP = 9.0                # counter -> station -> counter, scene units
PRODUCER_TRIP = 7.0             # station -> order point -> station
RECEPTION_TRIP = 4.0            # order point -> counter
CUSTOMER_WALK = 11.0            # spawn point -> queue
CAR_ROUTE_TIME = 4.0            # seconds a car needs to clear the ordering point
QUANTITY_POOL = "1,2,3|60,30,10"
ORDER_MAX = "1,40|2,35|3,25"    # lines per car order once more than 3 stations are open

# ---------------------------------------------------------------------------------------
# Restaurants. Upgrade rows are (attribute, value text, anchor): the row's cost is the
# upgrade price of the anchored station at the anchored fraction of its highest level.

RESTAURANTS = [
    dict(name="Corner Grill", chapter=1, max_level=30, staff=1, cars=False, investor=False,
         goods=["Burger", "Fries", "Cola"], customers="1,2,3,4", reward="1,1"),
    dict(name="Harbour Cafe", chapter=1, max_level=40, staff=1, cars=False, investor=True,
         goods=["Coffee", "Donut", "Croissant", "Cake"], customers="2,3,4,5", reward="1,1"),
    dict(name="Lantern Noodles", chapter=1, max_level=50, staff=2, cars=False, investor=True,
         goods=["Ramen", "Dumpling", "Tea", "Rice"], customers="1,3,5,6", reward="2,1"),
    dict(name="Route 9 Drive-In", chapter=2, max_level=60, staff=2, cars=True, investor=True,
         goods=["Hot Dog", "Taco", "Shake", "Burrito"], customers="21,22,23,24", reward="2,1"),
    dict(name="Piazza Oven", chapter=2, max_level=70, staff=2, cars=False, investor=True,
         goods=["Pizza", "Pasta", "Salad", "Juice", "Ice Cream"], customers="2,4,6,7",
         reward="2,1"),
    dict(name="Blue Wave Sushi", chapter=2, max_level=80, staff=2, cars=False, investor=True,
         goods=["Sushi", "Onigiri", "Shrimp", "Soup", "Bento", "Green Tea"],
         customers="1,5,7,8", reward="3,1"),
    dict(name="Skyline Drive", chapter=3, max_level=90, staff=2, cars=True, investor=True,
         goods=["Chicken", "Sandwich", "Smoothie", "Pancake", "Waffle", "Popcorn"],
         customers="22,25,26,27", reward="3,1"),
    dict(name="Grand Bistro", chapter=3, max_level=100, staff=2, cars=False, investor=True,
         goods=["Steak", "Lobster", "Bread", "Cheese", "Pie", "Cupcake"],
         customers="3,6,8,9", reward="3,1"),
]

# Upgrade templates. Values are texts so the table shows exactly what is stored. Anchors:
# (commodity index, fraction of max level). "S" in a value is replaced by that commodity's
# build id. Walking-speed upgrades name the clerk kind that serves customers.
UPGRADES_STAFF1 = [
    (21, "1", (0, 0.04), "More customers", "One more customer visits"),
    (22, "1", (0, 0.10), "Hire a clerk", "One more all-around clerk"),
    (21, "1", (1, 0.05), "Word of mouth", "One more customer visits"),
    (28, "2", (1, 0.20), "New counter", "A new counter and two more customers"),
    (24, "S,2", (0, 0.30), "Secret recipe", "{0} sells for twice as much"),
    (23, "S,2", (1, 0.30), "Better tools", "{1} is made twice as fast"),
    (22, "1", (2, 0.15), "Hire a clerk", "One more all-around clerk"),
    (26, "2,1", (2, 0.30), "Comfortable shoes", "Clerks walk faster"),
    (21, "2", (2, 0.40), "Street sign", "Two more customers visit"),
    (18, "0.5", (1, 0.55), "Training day", "Everyone makes products faster"),
    (25, "2", (2, 0.60), "Famous menu", "Every product sells for twice as much"),
    (28, "2", (2, 0.70), "Terrace", "A new counter and two more customers"),
    (24, "S,3", (2, 0.80), "Chef's special", "{2} sells for three times as much"),
]
UPGRADES_STAFF2 = [
    (21, "1", (0, 0.04), "More customers", "One more customer visits"),
    (30, "1", (0, 0.10), "Hire a cook", "One more production clerk"),
    (29, "1", (1, 0.05), "Hire a waiter", "One more reception clerk"),
    (21, "1", (1, 0.12), "Word of mouth", "One more customer visits"),
    (28, "2", (1, 0.20), "New counter", "A new counter and two more customers"),
    (24, "S,2", (0, 0.30), "Secret recipe", "{0} sells for twice as much"),
    (30, "1", (2, 0.15), "Hire a cook", "One more production clerk"),
    (23, "S,2", (1, 0.30), "Better tools", "{1} is made twice as fast"),
    (26, "3,1", (2, 0.30), "Comfortable shoes", "Waiters walk faster"),
    (29, "1", (2, 0.40), "Hire a waiter", "One more reception clerk"),
    (21, "2", (3, 0.30), "Street sign", "Two more customers visit"),
    (18, "0.5", (2, 0.55), "Training day", "Everyone makes products faster"),
    (30, "1", (3, 0.50), "Hire a cook", "One more production clerk"),
    (25, "2", (3, 0.60), "Famous menu", "Every product sells for twice as much"),
    (28, "2", (3, 0.70), "Terrace", "A new counter and two more customers"),
    (24, "S,3", (-1, 0.80), "Chef's special", "{last} sells for three times as much"),
]
# Car levels have no furniture counters (the window is the only counter), so the counter
# upgrades there add cars instead.
CAR_SWAP = {28: 21}

# ---------------------------------------------------------------------------------------
# Attributes: scope (1 global, 2 per station, 3 per character kind) and combine mode
# (1 sum, neutral 0; 2 product, neutral 1). Product mode for the factors, sum mode for
# everything the formulas add to 1 or to a base.
EFFECTS = {
    1: (1, 1), 2: (1, 2), 3: (1, 1), 4: (1, 2), 5: (1, 2), 6: (1, 2), 7: (1, 2), 8: (1, 2),
    9: (3, 2), 10: (1, 2), 11: (1, 1), 12: (1, 1), 13: (3, 1), 14: (1, 1), 15: (3, 1),
    16: (1, 1), 17: (3, 1), 18: (1, 1), 19: (3, 1), 20: (1, 1), 21: (1, 1), 22: (1, 1),
    23: (2, 2), 24: (2, 2), 25: (1, 2), 26: (3, 1), 27: (1, 1), 28: (1, 1), 29: (1, 1),
    30: (1, 1),
}
PROTAGONIST, CUSTOMER = 5, 1

CONSTS = [
    ("UpgradesMax", "Every upgrade is bought!"),
    ("OrderTime", str(ORDER_TIME)),
    ("LeaderModel", "1"),
    ("LevelLoadTime", "1.5"),
    ("Offline_RewardRatio", None),      # solved below
    ("Offline_RewardDouble", "2"),
    ("AdDouble", "2"),
    ("AdDouble_duration", "300"),
    ("AdDouble_TimeMax", "7200"),
    ("EquipFrame_WhiteUnknown", "frame_white_unknown"),
    ("EquipFrame_GreenUnknown", "frame_green_unknown"),
    ("EquipFrame_PurpleUnknown", "frame_purple_unknown"),
    ("EquipFrame_OrangeUnknown", "frame_orange_unknown"),
    ("EquipFrame_White", "frame_white"),
    ("EquipFrame_Green", "frame_green"),
    ("EquipFrame_Purple", "frame_purple"),
    ("EquipFrame_Orange", "frame_orange"),
    ("Perfect", "2"),
    ("Offline_Start", "300"),
    ("Offline_Limit", "14400"),
    ("EquipFrame_RedUnknown", "frame_red_unknown"),
    ("EquipFrame_Red", "frame_red"),
]
# The offline reward per minute is this share of the live income per minute.
OFFLINE_SHARE = 0.35
# An investor's gift is worth about this many minutes of the live income.
INVESTOR_MINUTES = 3.0

# ---------------------------------------------------------------------------------------
# Prices as the game computes them.


def float_text(x):
    """The 7-significant-digit text of a 32-bit float, as the game converts a factor."""
    f = struct.unpack("f", struct.pack("f", x))[0]
    t = "%.7g" % f
    if "e" in t or "E" in t:
        raise ValueError("factor %r needs an exponent" % x)
    return t


def price_by_level(default, levels, factors, level):
    """Default times one band factor per step 1 .. level-1, exact, truncated."""
    price = Decimal(default)
    for i in range(1, level):
        f = factors[-1]
        for lv, fac in zip(levels, factors):
            if lv > i:
                f = fac
                break
        price *= Decimal(float_text(f))
    return int(price.to_integral_value(rounding=ROUND_DOWN))


def prices_by_level(default, levels, factors, max_level):
    """[0, price(1), ..., price(max_level)], each exactly as price_by_level gives it."""
    out = [0]
    price = Decimal(default)
    for lv in range(1, max_level + 1):
        if lv > 1:
            i = lv - 1
            f = factors[-1]
            for blv, fac in zip(levels, factors):
                if blv > i:
                    f = fac
                    break
            price *= Decimal(float_text(f))
        out.append(int(price.to_integral_value(rounding=ROUND_DOWN)))
    return out


def bands_text(levels, factors):
    return ",".join(str(x) for x in levels) + "|" + ",".join(float_text(f) for f in factors)


def sig(x, digits=2):
    """x rounded to `digits` significant digits, as an int (prices look authored)."""
    if x <= 0:
        return 0
    e = int(math.floor(math.log10(x))) - digits + 1
    return int(round(x / 10**e)) * 10**e if e > 0 else int(round(x))


def mean_weighted(pool):
    qs, ws = pool.split("|")
    qs = [int(q) for q in qs.split(",")]
    ws = [int(w) for w in ws.split(",")]
    return sum(q * w for q, w in zip(qs, ws)) / sum(ws)


QBAR = mean_weighted(QUANTITY_POOL)


def order_lines_mean(n_open):
    if n_open <= 0:
        return 1.0
    if n_open > 3:
        pairs = [tuple(int(x) for x in e.split(",")) for e in ORDER_MAX.split("|")]
        return sum(c * w for c, w in pairs) / sum(w for _, w in pairs)
    return (n_open + 1) / 2.0


# ---------------------------------------------------------------------------------------
# One restaurant: its rows and the model of its income.


class Restaurant:
    def __init__(self, index, plan, first_commodity_id, first_star_id, first_upgrade_id):
        self.index = index
        self.id = index + 1
        self.plan = plan
        self.max_level = plan["max_level"]
        self.n = len(plan["goods"])
        self.cars = plan["cars"]
        self.staff_type = plan["staff"]
        self.commodity_ids = [first_commodity_id + i for i in range(self.n)]
        self.star_ids = [first_star_id + i for i in range(len(STARS))]
        self.first_upgrade_id = first_upgrade_id
        self.star_levels = [max(2, int(round(f * self.max_level))) for f, _, _, _ in STARS]
        self.sell0 = [max(1, int(round(FIRST_SELL * SELL_START_RATIO**index
                                       * COMMODITY_PRICE_STEP**i))) for i in range(self.n)]
        self.make_time = [FIRST_MAKE_TIME + i for i in range(self.n)]
        self.templates = []
        base = UPGRADES_STAFF1 if self.staff_type == 1 else UPGRADES_STAFF2
        for attr, value, anchor, title, desc in base:
            if self.cars and attr in CAR_SWAP:
                attr, title, desc = CAR_SWAP[attr], "Bigger parking", "Two more cars come by"
            elif self.cars and attr == 21:
                desc = desc.replace("customer visits", "car comes by").replace(
                    "customers visit", "cars come by")
            self.templates.append((attr, value, anchor, title, desc))
        self.sell_growth = 1.1
        self.up_growth = 1.1

    # -- curves ---------------------------------------------------------------------------

    def sell_bands(self):
        return [self.max_level], [self.sell_growth]

    def upgrade_bands(self):
        return [self.max_level], [self.up_growth]

    def up0(self, i):
        return max(1, int(round(self.sell0[i] * UPGRADE_START)))

    def build_tables(self):
        """Fills the price arrays the model plays with, then prices unlocks and upgrades
        from the income of the reference path at the point where each is meant to come."""
        sl, sf = self.sell_bands()
        ul, uf = self.upgrade_bands()
        self.sell = [prices_by_level(self.sell0[i], sl, sf, self.max_level) for i in range(self.n)]
        self.upc = [prices_by_level(self.up0(i), ul, uf, self.max_level) for i in range(self.n)]
        self.upgrades = []
        for k, (attr, value, (ci, frac), title, desc) in enumerate(self.templates):
            ci = ci if ci >= 0 else self.n - 1
            v = value.replace("S", str(self.commodity_ids[ci]))
            self.upgrades.append(dict(attr=attr, value=v, cost=0, title=title, desc=desc,
                                      ci=ci, frac=max(frac, self.unlock_at(ci))))
        self.unlock = [0] + [min(INT_MAX, sig(self.reference_income(self.unlock_at(i) - 1e-9)
                                              * 60 * UNLOCK_MINUTES)) for i in range(1, self.n)]
        for u in self.upgrades:
            u["cost"] = sig(self.reference_income(u["frac"] - 1e-9) * 60 * UPGRADE_MINUTES)
        self.default_cash = sig(sum(self.upc[0][lv] for lv in range(1, 4)))

    def unlock_at(self, i):
        return i * UNLOCK_SPACING

    def reference_state(self, f):
        """Sensible play at progress f (0 .. 1): stations opened at their unlock points and
        levelled evenly from there, upgrades of earlier anchors bought."""
        lv = []
        for i in range(self.n):
            u = self.unlock_at(i)
            if f < u:
                lv.append(0)
            else:
                lv.append(max(1, min(self.max_level, int(round((f - u) / (1 - u) * self.max_level)))))
        bought = [k for k, u in enumerate(self.upgrades) if u["frac"] <= f]
        return dict(lv=lv, bought=bought)

    def reference_income(self, f):
        return self.income(self.reference_state(max(0.0, f)))

    def star_income(self, lv):
        f = 1
        for slv, (_, inc, _, _) in zip(self.star_levels, STARS):
            if lv >= slv:
                f = inc
        return f

    def slots(self, lv):
        return 1 + sum(1 for slv, (_, _, nf, _) in zip(self.star_levels, STARS)
                       if nf and lv >= slv)

    # -- the throughput model -------------------------------------------------------------

    def income(self, st):
        """Gold per second for a state: levels (0 = locked) and bought upgrade indices."""
        open_ = [i for i in range(self.n) if st["lv"][i] > 0]
        if not open_:
            return 0.0
        customers, clerks, cooks, waiters = 1, 1, 1, 1
        price_mul = [1.0] * self.n
        time_div = [1.0] * self.n
        all_price, staff_time, speed_add = 1.0, 0.0, 0.0
        for k in st["bought"]:
            u = self.upgrades[k]
            parts = u["value"].split(",")
            a = u["attr"]
            if a in (21, 28):
                customers += int(parts[0])
            elif a == 22:
                clerks += int(parts[0])
            elif a == 29:
                waiters += int(parts[0])
            elif a == 30:
                cooks += int(parts[0])
            elif a == 24:
                price_mul[self.commodity_ids.index(int(parts[0]))] *= float(parts[1])
            elif a == 23:
                time_div[self.commodity_ids.index(int(parts[0]))] *= float(parts[1])
            elif a == 25:
                all_price *= float(parts[0])
            elif a == 18:
                staff_time += float(parts[0])
            elif a == 26:
                speed_add += float(parts[1])
        speed = STAFF_SPEED + speed_add
        mts = [self.make_time[i] / time_div[i] / (1 + staff_time) for i in open_]
        mt = sum(mts) / len(mts)
        # Each open slot makes one unit at a time; customers spread over open stations.
        slot_rate = min(self.slots(st["lv"][i]) / m for i, m in zip(open_, mts)) * len(open_)
        lines = order_lines_mean(len(open_)) if self.cars else 1.0
        q = QBAR * lines
        if self.staff_type == 1:
            serve = ORDER_TIME + q * (mt + STAFF_TRIP / speed)
            staff_orders = clerks / serve
        else:
            serve = ORDER_TIME + q * (mt + PRODUCER_TRIP / STAFF_SPEED)
            staff_orders = min(waiters / (ORDER_TIME + q * RECEPTION_TRIP / speed),
                               cooks / (q * (mt + PRODUCER_TRIP / STAFF_SPEED)))
        if self.cars:
            arrive = CUSTOMER_WALK / CAR_SPEED
            cust_orders = min(customers / (arrive + serve), 1.0 / (ORDER_TIME + CAR_ROUTE_TIME))
        else:
            arrive = CUSTOMER_WALK / CUSTOMER_SPEED
            cust_orders = customers / (arrive + serve)
        units = min(staff_orders, cust_orders) * q
        units = min(units, slot_rate)
        prices = [self.sell[i][st["lv"][i]] * self.star_income(st["lv"][i]) * price_mul[i]
                  for i in open_]
        return units * LIVE_UNITS[self.index] * (sum(prices) / len(prices)) * all_price

    def full_state(self):
        return dict(lv=[self.max_level] * self.n, bought=list(range(len(self.upgrades))))

    def units_per_min_full(self):
        """Units per minute of the fully built restaurant (price-independent)."""
        st = self.full_state()
        saved = self.sell
        self.sell = [[1] * (self.max_level + 1) for _ in range(self.n)]
        inc = self.income(st)
        self.sell = saved
        return inc

    # -- solving --------------------------------------------------------------------------

    def solve_sell_growth(self, target_per_min):
        """Sell factor per level so that the fully built restaurant earns the target."""
        lo, hi = 1.0, 1.6
        for _ in range(40):
            mid = (lo + hi) / 2
            self.sell_growth = mid
            self.build_tables()
            if self.income(self.full_state()) * 60 < target_per_min:
                lo = mid
            else:
                hi = mid
        self.sell_growth = round(hi, 4)
        self.build_tables()

    def play(self, limit_minutes=600):
        """The autoplayer's policy (game/screens/AutoPlayer.h): whenever the gold allows it
        unlocks the cheapest station, else buys the cheapest upgrade, else levels up the
        station whose unit-price gain per gold is best; it never saves up. Between purchases
        the gold grows at the model's income. Returns (minutes to hold the Cost with every
        station at its top level, log of (seconds, kind, arg))."""
        st = dict(lv=[0] * self.n, bought=[])
        gold = float(self.default_cash)
        t = 0.0
        self.cost_value = self.level_cost()
        timeline = []
        while t < limit_minutes * 60:
            choice = self.autoplayer_choice(st, gold)
            if choice is None:
                inc = self.income(st)
                if all(lv >= self.max_level for lv in st["lv"]):
                    need = self.cost_value - gold
                    if need > 0:
                        t += need / inc
                    return t / 60.0, timeline
                cheapest = min(cost for _, _, cost in self.actions(st))
                if inc <= 0:
                    return float("inf"), timeline
                # It looks twice a second.
                wait = max((cheapest - gold) / inc, AUTOPLAYER_INTERVAL)
                t += wait
                gold += inc * wait
                continue
            kind, arg, cost = choice
            gold -= cost
            st = self.apply(st, kind, arg)
            if kind == "up":
                lv = st["lv"][arg]
                for slv in self.star_levels:
                    if lv == slv:
                        gold += self.star_gold(slv)
            timeline.append((t, kind, arg))
        return float("inf"), timeline

    def autoplayer_choice(self, st, gold):
        """The purchase the autoplayer makes with `gold` now, or None."""
        acts = [a for a in self.actions(st) if a[2] <= gold]
        for kind in ("unlock", "buy"):
            cheapest = min((a for a in acts if a[0] == kind), key=lambda a: a[2], default=None)
            if cheapest:
                return cheapest
        ups = [a for a in acts if a[0] == "up"]
        if not ups:
            return None
        price_mul = self.price_multipliers(st)

        def ratio(a):
            i, lv = a[1], st["lv"][a[1]]
            gain = (self.sell[i][lv + 1] * self.star_income(lv + 1)
                    - self.sell[i][lv] * self.star_income(lv)) * price_mul[i]
            return gain / a[2] if a[2] > 0 else float("inf")
        return max(ups, key=ratio)

    def price_multipliers(self, st):
        mul = [1.0] * self.n
        for k in st["bought"]:
            u = self.upgrades[k]
            if u["attr"] == 24:
                parts = u["value"].split(",")
                mul[self.commodity_ids.index(int(parts[0]))] *= float(parts[1])
        return mul

    def actions(self, st):
        """What could be bought next: (kind, index, price)."""
        out = []
        for i in range(self.n):
            lv = st["lv"][i]
            if lv == 0:
                out.append(("unlock", i, self.unlock[i]))
            elif lv < self.max_level:
                out.append(("up", i, self.upc[i][lv]))
        for k, u in enumerate(self.upgrades):
            if k not in st["bought"]:
                out.append(("buy", k, u["cost"]))
        return out

    @staticmethod
    def apply(st, kind, arg):
        nst = dict(lv=list(st["lv"]), bought=list(st["bought"]))
        if kind == "unlock":
            nst["lv"][arg] = 1
        elif kind == "up":
            nst["lv"][arg] += 1
        else:
            nst["bought"].append(arg)
        return nst

    def star_gold(self, star_level):
        """Gold reward of a star: STAR_GOLD_SECONDS of the income sensible play has when the
        first station reaches that level; none where that does not fit the int count."""
        g = sig(self.reference_income(star_level / self.max_level) * STAR_GOLD_SECONDS)
        return g if g <= INT_MAX else 0

    def level_cost(self):
        return sig(self.income(self.full_state()) * 60 * COST_MINUTES)

    def solve_costs(self, target_minutes):
        """Upgrade growth per level so that the model's player needs the target minutes."""
        lo, hi = self.sell_growth, self.sell_growth * 1.4
        best = None
        for _ in range(18):
            self.up_growth = round((lo + hi) / 2, 4)
            self.build_tables()
            minutes, _ = self.play()
            # The player's time is not strictly monotonic in the growth; keep the
            # closest one seen.
            if best is None or abs(minutes - target_minutes) < best[0]:
                best = (abs(minutes - target_minutes), self.up_growth)
            if minutes < target_minutes:
                lo = self.up_growth
            else:
                hi = self.up_growth
        self.up_growth = best[1]
        self.build_tables()
        self.minutes, self.timeline = self.play()

    def live_minutes(self):
        """What the live autoplayer should take: the model's minutes at the live pace."""
        return self.minutes * LIVE_PACE[self.index]

    def first_ten_minutes(self):
        """How many purchases the model's player makes in its first ten minutes."""
        return sum(1 for t, _, _ in self.timeline if t <= 600)

# ---------------------------------------------------------------------------------------
# Rows.


def slug(name):
    return "".join(ch if ch.isalnum() else "_" for ch in name.lower()).strip("_")


def level_rows(rs):
    rows = []
    for r in rs:
        s = r.plan
        nxt = rs[(r.index + 1) % len(rs)]
        rows_of_stations = math.ceil(r.n / 3)
        rows.append({
            "Id": r.id,
            "Chapter": s["chapter"],
            "ChapterIcon": "chapter_%d" % s["chapter"],
            "ChapterNameIcon": "chapter_name_%d" % s["chapter"],
            "LevelName": s["name"],
            "BigMapIcon": "map_level_%d" % r.id,
            "BigMap": "bigmap_%d" % s["chapter"],
            "BeginEffect": "fx_level_open",
            "DefaultCustomerSpeed": CAR_SPEED if r.cars else CUSTOMER_SPEED,
            "DefaultStaffSpeed": STAFF_SPEED,
            "LevelMap": "Level%d" % r.id,
            "DefaultCash": r.default_cash,
            "Cost": str(r.cost_value),
            "MaxCommodityLevel": r.max_level,
            "MaxCommodityStar": len(STARS),
            "NextLevelIcon": "map_level_%d" % nxt.id,
            "NextLevelName": nxt.plan["name"],
            "StarReward": ",".join(str(i) for i in r.star_ids),
            "IsInvestor": 1 if s["investor"] else 0,
            "StaffType": r.staff_type,
            "InvestorCd": 180,
            "InvestorAppearanceTime": 30,
            "InvestorIncome": r.investor_income,
            "InvestorDiamondIncome": 5,
            "CustomerType": 2 if r.cars else 1,
            # Kitchen levels stand their stations two units further back: start there so the
            # stations are not under the top bar.
            "CameraBase": -2.0 if r.staff_type == 2 else 0.0,
            "CameraMin": -2.0 - 4.0 * (rows_of_stations - 1) - (2.0 if r.staff_type == 2 else 0.0),
            "CameraMax": 3.0,
            "CameraSize": 9.0 if r.n <= 4 else 10.0,
            "Order_Max": ORDER_MAX,
            "SpecialType": 2 if r.cars else 1,
            "Reward": s["reward"],
        })
    return rows


def commodity_rows(rs):
    rows = []
    for r in rs:
        sl, sf = r.sell_bands()
        ul, uf = r.upgrade_bands()
        for i, name in enumerate(r.plan["goods"]):
            key = slug(name)
            rows.append({
                "Id": r.commodity_ids[i],
                "Level": r.id,
                "Facility_Num": 1,
                "Commodity_Name": name,
                "Commodity_Icon": "icon_" + key,
                "Commodity_Prefab": key,
                "Prefect_Prefab": key + "_perfect",
                "CommodityNeeds_Num": QUANTITY_POOL,
                "Facility_Prefab": "station_" + key,
                "MakeTime": r.make_time[i],
                "UnlockPrice": r.unlock[i],
                "DefaultUpgradePrice": r.up0(i),
                "UpgradePrice": bands_text(ul, uf),
                "DefaultSellPrice": r.sell0[i],
                "SellPrice": bands_text(sl, sf),
            })
    return rows


STAR_TEXT = {2: "Prices x2", 3: "Prices x3", 5: "Prices x5", 8: "Prices x8", 12: "Prices x12"}


def star_rows(rs):
    rows = []
    for r in rs:
        for k, (frac, inc, nf, dia) in enumerate(STARS):
            lv = r.star_levels[k]
            items = []
            g = r.star_gold(lv)
            if g > 0:
                items.append("1,%d" % g)
            items.append("2,%d" % dia)
            text = STAR_TEXT.get(inc, "Prices x%d" % inc)
            if nf:
                text += ", one more work place"
            rows.append({
                "Id": r.star_ids[k], "Level": lv, "CommodityIncome": inc, "NewFacility": nf,
                "Item": "|".join(items), "Text": text,
            })
    return rows


UPGRADE_ICON = {21: "up_customer", 22: "up_clerk", 23: "up_time", 24: "up_price",
                25: "up_allprice", 26: "up_speed", 18: "up_training", 28: "up_furniture",
                29: "up_waiter", 30: "up_cook"}


def upgrade_rows(rs):
    rows = []
    uid = 1
    for r in rs:
        goods = r.plan["goods"]
        for u in r.upgrades:
            desc = u["desc"].format(*goods, last=goods[-1])
            rows.append({
                "Id": uid, "Level": r.id, "Icon": UPGRADE_ICON[u["attr"]],
                "Icon_Left": "badge_staff" if u["attr"] in (22, 29, 30) else "",
                "Title": u["title"], "Description": desc, "Cost": str(u["cost"]),
                "Effect": "%d,%s" % (u["attr"], u["value"]),
            })
            uid += 1
    return rows


STAFF_MODELS = {2: "11,12,13", 3: "21,22,23", 4: "31,32,33", 5: "1"}


def model_rows(rs):
    rows = []
    mid = 1
    for r in rs:
        for kind in (1, 2, 3, 4, 5):
            rows.append({"Id": mid, "Type": kind, "Level": r.id,
                         "ModelPrefab": r.plan["customers"] if kind == 1 else STAFF_MODELS[kind]})
            mid += 1
    return rows


def effect_rows():
    return [{"Id": a, "Type": s, "Count": c} for a, (s, c) in sorted(EFFECTS.items())]


# Equipment: per slot, the main effect (a global attribute, "attr,value") grows with the
# quality; entries add a second bonus from the slot's entry pool.
QUALITY_NAMES = {1: "Plain", 2: "Fine", 3: "Grand", 4: "Royal", 5: "Mythic"}
EQUIP_SLOTS = {
    1: ("Hat", [("Cap", 12, 0.05), ("Beret", 14, 0.05), ("Toque", 16, 0.03)],
        [(6, 1.2), (4, 1.2)]),
    2: ("Apron", [("Apron", 18, 0.08), ("Jacket", 2, 1.05), ("Vest", 20, 0.03)],
        [(8, 1.2), (10, 1.3)]),
    3: ("Tool", [("Spatula", 12, 0.04), ("Whisk", 16, 0.04), ("Ladle", 18, 0.06)],
        [(11, 200.0), (1, 0.05)]),
}
# Protagonist-only entry bonuses (scope 3 attributes), one per item of quality 3 and up.
LEAD_ENTRIES = [(17, 0.2), (15, 0.05), (19, 0.05), (13, 0.3)]
QUALITY_MUL = {1: 1.0, 2: 1.6, 3: 2.4, 4: 3.5, 5: 5.0}
# How many items of each quality per slot.
QUALITY_COUNT = {1: 3, 2: 3, 3: 2, 4: 2, 5: 1}
SLOT_KEY = {1: "head", 2: "body", 3: "hand"}


def fmt_value(v):
    t = ("%.4f" % v).rstrip("0").rstrip(".")
    return t


def scale_bonus(attr, base, mul):
    """Scales a bonus by quality: sums scale directly, products scale their excess over 1."""
    scope, mode = EFFECTS[attr]
    if mode == 2:
        return 1 + (base - 1) * mul
    return base * mul


def equip_rows():
    rows = []
    eid = 1
    for slot, (slot_name, mains, entries) in EQUIP_SLOTS.items():
        for q in (1, 2, 3, 4, 5):
            for k in range(QUALITY_COUNT[q]):
                item, attr, base = mains[k % len(mains)]
                mul = QUALITY_MUL[q]
                value = scale_bonus(attr, base, mul)
                main = "%d,%s" % (attr, fmt_value(value))
                ent = []
                if q >= 2:
                    ea, eb = entries[(k + q) % len(entries)]
                    ent.append("%d,%s" % (ea, fmt_value(scale_bonus(ea, eb, mul))))
                if q >= 3:
                    la, lb = LEAD_ENTRIES[(k + slot + q) % len(LEAD_ENTRIES)]
                    ent.append("%d,%d,%s" % (la, PROTAGONIST, fmt_value(lb * mul / 2)))
                if q >= 4:
                    ent.append("9,%d,%s" % (CUSTOMER, fmt_value(1 + 0.05 * mul)))
                name = "%s %s" % (QUALITY_NAMES[q], item)
                key = "eq_%s_%s_q%d_%d" % (SLOT_KEY[slot], slug(item), q, k + 1)
                rows.append({
                    "Id": eid, "Quality": q, "Name": name, "Icon": "icon_" + key, "Type": slot,
                    "Prefab": key, "EquipEffect": main, "EntryEffect": "|".join(ent),
                    "MinLevel": 1, "EffectsTexture": "|".join(describe(e) for e in [main] + ent),
                })
                eid += 1
    return rows


ATTR_TEXT = {
    1: "Tip chance +{p}", 2: "All income x{v}", 4: "Offline time x{v}", 6: "Boost time x{v}",
    8: "Offline income x{v}", 9: "Customers walk x{v}", 10: "Investor gold x{v}",
    11: "Opening gold +{v}", 12: "All prices +{p}", 13: "Your walking +{v}",
    14: "Everyone walks +{p}", 15: "Your perfect chance +{p}", 16: "Perfect chance +{p}",
    17: "Your making speed +{p}", 18: "Making speed +{p}", 19: "Your instant chance +{p}",
    20: "Instant chance +{p}",
}


def describe(entry):
    parts = entry.split(",")
    a, v = int(parts[0]), float(parts[-1])
    return ATTR_TEXT[a].format(v=fmt_value(v), p="%d%%" % round(v * 100))


BOXES = [
    # name, spine, quantity, weight per quality (1..5)
    ("Wooden Box", "box_wood", 1, {1: 70, 2: 25, 3: 5, 4: 0, 5: 0}),
    ("Silver Box", "box_silver", 3, {1: 45, 2: 35, 3: 15, 4: 5, 5: 0}),
    ("Golden Box", "box_gold", 5, {1: 20, 2: 35, 3: 28, 4: 14, 5: 3}),
]


def box_rows(equips):
    rows = []
    for bid, (name, spine, qty, weights) in enumerate(BOXES, start=1):
        elements = []
        per_quality = {}
        for e in equips:
            w = weights[e["Quality"]]
            if w <= 0:
                continue
            n_q = sum(1 for x in equips if x["Quality"] == e["Quality"])
            # Each quality's share is split evenly over its items (weights in hundredths).
            iw = max(1, int(round(w * 100 / n_q)))
            elements.append("%d,%d" % (e["Id"], iw))
            per_quality[e["Quality"]] = per_quality.get(e["Quality"], 0) + iw
        total = sum(per_quality.values())
        top = 5 if weights[5] > 0 else 4
        shown = percentages([per_quality.get(q, 0) for q in range(1, top + 1)], total)
        rows.append({
            "Id": bid, "Name": name, "Spine": spine, "Icon": "icon_" + spine,
            "Elements": "|".join(elements), "Quantity": qty,
            "Probability": "|".join("%d,%d" % (q, p) for q, p in zip(range(1, top + 1), shown)),
        })
    return rows


def percentages(weights, total):
    """Whole percentages that add up to 100 (largest remainders), none of a non-zero odd 0."""
    raw = [w * 100.0 / total for w in weights]
    out = [int(x) for x in raw]
    for i in sorted(range(len(raw)), key=lambda i: raw[i] - out[i], reverse=True):
        if sum(out) >= 100:
            break
        out[i] += 1
    for i, w in enumerate(weights):
        if w > 0 and out[i] == 0:
            out[i] = 1
            j = max(range(len(out)), key=lambda j: out[j])
            out[j] -= 1
    return out


def store_rows():
    rows = [
        # Id, Type, Tab, banner, name, time, item, price, icon
        (1, 3, "Daily Gifts", "banner_daily", "Free Diamonds", "1,14400|2,86400,3", "2,20",
         "4,0", "shop_diamond_small"),
        (2, 4, "Daily Gifts", "banner_daily", "Free Wooden Box", "1,28800", "1,1", "4,0",
         "icon_box_wood"),
        (3, 3, "Daily Gifts", "banner_daily", "Diamond Bag", "2,86400,2", "2,10", "2,20000",
         "shop_diamond_small"),
        (4, 4, "Boxes", "banner_boxes", "Wooden Box", "", "1,1", "3,60", "icon_box_wood"),
        (5, 4, "Boxes", "banner_boxes", "Silver Box", "", "2,1", "3,180", "icon_box_silver"),
        (6, 4, "Boxes", "banner_boxes", "Golden Box", "2,86400,5", "3,1", "3,450",
         "icon_box_gold"),
        (7, 3, "Coins", "banner_coins", "Pouch of Gold", "1,3600", "1,50000", "3,30",
         "shop_gold_small"),
        (8, 3, "Coins", "banner_coins", "Chest of Gold", "2,604800,3", "1,5000000", "3,200",
         "shop_gold_big"),
    ]
    return [{"Id": i, "Type": t, "Tab": tab, "Tab_Banner": ban, "Name": name, "Time": tm,
             "Item": item, "Price": price, "layout": 1, "Icon": icon}
            for i, t, tab, ban, name, tm, item, price, icon in rows]


def signin_rows():
    days = [
        (3, "2,30", "signin_diamond"), (3, "1,5000", "signin_gold"), (4, "1,1", "icon_box_wood"),
        (3, "2,60", "signin_diamond"), (3, "1,100000", "signin_gold"),
        (4, "2,1", "icon_box_silver"), (4, "3,1", "icon_box_gold"),
    ]
    return [{"Id": d + 1, "Type": t, "Tab": "Day %d" % (d + 1), "Item": item, "layout": 1,
             "Icon": icon} for d, (t, item, icon) in enumerate(days)]


TREASURES = [
    ("Golden Spoon", "A spoon that once stirred the first soup of the town.", "Lucky spoon", 0),
    ("Old Recipe Book", "Handwritten pages full of forgotten dishes.", "Recipes", 50),
    ("Silver Bell", "Its ring calls every hungry passer-by.", "Calls guests", 100),
    ("Copper Kettle", "Never burns, never cools.", "Warm kettle", 200),
    ("Jade Teapot", "Pours exactly one perfect cup at a time.", "Perfect tea", 400),
    ("Crystal Plate", "Makes any meal look like a feast.", "Shiny plate", 800),
]


def treasure_rows():
    rows = []
    for tid, (name, detail, simple, unlock) in enumerate(TREASURES, start=1):
        levels = 10
        values = [round(0.01 * tid * lv, 2) for lv in range(1, levels + 1)]
        prices = [sig(10 * tid * 1.6**(lv - 1)) for lv in range(1, levels + 1)]
        rows.append({
            "Id": tid, "Name": name, "Icon": "treasure_%d" % tid, "DetailTexture": detail,
            "SimpleTexture": simple, "DefaultLevel": 1,
            "Value": "|".join(fmt_value(v) for v in values),
            "Price": "|".join(str(p) for p in prices), "UnlockDiamonds": unlock,
        })
    return rows


def const_rows(ratio):
    rows = []
    for i, (k, v) in enumerate(CONSTS, start=1):
        rows.append({"Id": i, "Key": k, "value": v if v is not None else ratio})
    return rows


# ---------------------------------------------------------------------------------------
# Economy, checks, output.


def money_text(x):
    """The game's short money text (K, M, B, T, aa ...), for the economy report."""
    x = Decimal(int(x))
    index = 0
    while x >= 1000:
        x /= 1000
        index += 1
    mant = int(x * 100) / 100.0
    if index == 0:
        return str(int(mant))
    m = ("%f" % mant).rstrip("0").rstrip(".")
    if index <= 4:
        return m + "KMBT"[index - 1]
    k = index - 5
    return m + chr(ord("a") + k // 26) + chr(ord("a") + k % 26)


def build_restaurants():
    rs = []
    cid, sid, uid = 1, 1, 1
    for i, plan in enumerate(RESTAURANTS):
        r = Restaurant(i, plan, cid, sid, uid)
        cid += r.n
        sid += len(STARS)
        uid += len(r.templates)
        target = FIRST_INCOME_PER_MIN * INCOME_RATIO**i
        r.target_income = target
        r.solve_sell_growth(target)
        r.solve_costs(TARGET_MINUTES[i] / LIVE_PACE[i])
        r.cost_value = r.level_cost()
        rs.append(r)
    # One offline ratio for the game: the mean over restaurants of the share it needs.
    shares = []
    for r in rs:
        st = r.full_state()
        shown = sum(r.sell[i][r.max_level] * r.star_income(r.max_level) for i in range(r.n))
        shares.append(r.income(st) * 60 * OFFLINE_SHARE / shown)
        r.shown_sum = shown
        r.investor_income = max(1, int(round(r.income(st) * 60 * INVESTOR_MINUTES / shown)))
    ratio = sum(shares) / len(shares)
    return rs, float_text(round(ratio, 2))


def check(tables):
    """Cross-table consistency; returns a list of problems."""
    problems = []
    ids = {name: {r["Id"] for r in rows} for name, rows in tables.items()}
    for name, rows in tables.items():
        if len(ids[name]) != len(rows):
            problems.append("%s: duplicate ids" % name)
    for lv in tables["level"]:
        for s in lv["StarReward"].split(","):
            if int(s) not in ids["star"]:
                problems.append("level %d: star %s missing" % (lv["Id"], s))
        if lv["Reward"] and int(lv["Reward"].split(",")[0]) not in ids["box"]:
            problems.append("level %d: reward box missing" % lv["Id"])
        if not any(m["Type"] == 1 and m["Level"] == lv["Id"] for m in tables["model"]):
            problems.append("level %d: no customer models" % lv["Id"])
    if ids["effect"] != set(range(1, 31)):
        problems.append("effect: rows must be exactly 1..30")
    for e in tables["equip"]:
        for entry in [x for x in (e["EquipEffect"] + "|" + e["EntryEffect"]).split("|") if x]:
            parts = entry.split(",")
            if int(parts[0]) not in EFFECTS:
                problems.append("equip %d: unknown attribute in %s" % (e["Id"], entry))
                continue
            scope = EFFECTS[int(parts[0])][0]
            if len(parts) != (2 if scope == 1 else 3):
                problems.append("equip %d: entry %s does not fit scope %d" % (e["Id"], entry, scope))
        if EFFECTS.get(int(e["EquipEffect"].split(",")[0]), (0, 0))[0] != 1:
            problems.append("equip %d: main effect must be a global attribute" % e["Id"])
    for u in tables["upgrade"]:
        parts = u["Effect"].split(",")
        a = int(parts[0])
        if a not in EFFECTS:
            problems.append("upgrade %d: unknown attribute %d" % (u["Id"], a))
            continue
        scope = EFFECTS[a][0]
        if len(parts) != (2 if scope == 1 else 3):
            problems.append("upgrade %d: effect %s does not fit scope %d" % (u["Id"], u["Effect"], scope))
        elif scope == 2 and not all(b.isdigit() and int(b) in ids["commodity"]
                                    for b in parts[1].split("&")):
            problems.append("upgrade %d: no station %s" % (u["Id"], parts[1]))
        # The upgrade screen reads the count of these as a strict integer.
        if a in (21, 22, 28, 29, 30) and not parts[1].isdigit():
            problems.append("upgrade %d: count %s is not an integer" % (u["Id"], parts[1]))
    for b in tables["box"]:
        for el in b["Elements"].split("|"):
            if int(el.split(",")[0]) not in ids["equip"]:
                problems.append("box %d: equipment %s missing" % (b["Id"], el))
        if sum(int(p.split(",")[1]) for p in b["Probability"].split("|")) != 100:
            problems.append("box %d: shown odds do not add up to 100" % b["Id"])
    for s in tables["store"] + tables["signin"]:
        item = [int(x) for x in s["Item"].split(",")]
        if s["Type"] == 4 and item[0] not in ids["box"]:
            problems.append("%s %d: box missing" % ("store/signin", s["Id"]))
    for name, rows in tables.items():
        for row in rows:
            for k, v in row.items():
                if isinstance(v, int) and not -2**31 <= v < 2**31:
                    problems.append("%s %d: %s does not fit an int" % (name, row["Id"], k))
    keys = {c["Key"] for c in tables["config"]}
    for k, _ in CONSTS:
        if k not in keys:
            problems.append("config: %s missing" % k)
    return problems


def dump(rows):
    # One row per line: readable diffs, compact files.
    return "[\n" + ",\n".join(json.dumps(r, ensure_ascii=False, separators=(",", ":"))
                              for r in rows) + "\n]\n"


def report(rs, ratio, out):
    out.write("Economy check (the autoplayer's policy on the model of gold per minute):\n")
    out.write("%-3s %-18s %5s %7s %10s %10s %8s %6s %8s %9s %6s\n" % (
        "lv", "restaurant", "maxLv", "sell x", "income/m", "Cost", "minutes", "live", "x prev",
        "buys@10m", "offl%"))
    prev = None
    for r in rs:
        inc = r.income(r.full_state()) * 60
        ratio_prev = "" if prev is None else "%.0f" % (inc / prev)
        offline = float(ratio) * r.shown_sum / inc * 100
        out.write("%-3d %-18s %5d %7s %10s %10s %8.1f %6.1f %8s %9d %5.0f%%  up x %s\n" % (
            r.id, r.plan["name"][:18], r.max_level, float_text(r.sell_growth),
            money_text(inc), money_text(r.cost_value), r.minutes, r.live_minutes(), ratio_prev,
            r.first_ten_minutes(), offline, r.up_growth))
        prev = inc
    out.write("Income at sensible levels (minute: gold per minute) for each restaurant:\n")
    for r in rs:
        marks = []
        st = dict(lv=[0] * r.n, bought=[])
        events = iter(r.timeline)
        nxt = next(events, None)
        for minute in (1, 5, 10, 20, 30, 45):
            while nxt is not None and nxt[0] <= minute * 60:
                st = r.apply(st, nxt[1], nxt[2])
                nxt = next(events, None)
            marks.append("%dm %s" % (minute, money_text(r.income(st) * 60)))
        out.write("  %d %s: %s\n" % (r.id, r.plan["name"], ", ".join(marks)))


README_HEAD = """# Balance tables

Written by tools/balance/gen_tables.py; edit the curves at the top of that script and run it
again (it prints the economy check below; `--check` fails when these files are stale), then
measure the live game with scripts/balance.
Never edit the JSON by hand. tools/balance/test_gen_tables.py checks the price model and
the cross-table checks.

## How the economy is shaped

- Eight restaurants in three chapters. A fully built restaurant (every station at its top
  level, every upgrade bought) earns {first_income} gold a minute in restaurant 1 and
  {ratio:g} times the previous one after that, so late restaurants count in B, T, aa and ab.
- Prices by level: one band per commodity, `SellPrice` "max|g" and `UpgradePrice` "max|h".
  g is solved so the fully built restaurant meets its income; h (faster than g, so each
  level pays back a little slower) is solved so the model's player (the autoplayer's
  policy: buys at once whatever the gold allows) holds the restaurant's `Cost` with every station maxed after the target
  minutes ({targets}) over the live pace. `Cost` is {cost_minutes:g} minutes of the full
  income.
- The model is calibrated against the live game (scripts/balance, seed 1 to 3): the live
  units a fully built restaurant serves over the model's ({units}) and the live
  autoplayer's minutes over the model's player's ({pace}). The check's "live" column is the
  model's minutes times that pace: what scripts/balance should measure.
- Within a restaurant commodity i sells for {step:g}^i times the first and takes one more
  second to make; a level-1 upgrade costs {upstart:g} level-1 units. Station i opens at
  {spacing:g} x i of the way and costs {unlock_min:g} minute(s) of the income sensible play has
  just before; each upgrade costs {upgrade_min:g} minutes of the income at its anchor.
- Stars at 20/40/60/80/100 % of the top level: income x2, x3, x5, x8, x12; the 1st, 3rd
  and 5th open a production slot; each pays diamonds and, while it fits an int, {star_s}
  seconds of income in gold.
- Income model: customers and staff start at one each; an order takes `OrderTime`
  ({order_time:g} s) plus, per unit, the making time and the walk; orders are limited by
  staff, by customers (walk in, wait) and by open slots; cars add lines per order and the
  ordering point limits them; the units are then scaled by the live factor. Restaurant 1 is gentle: cheap customers and a clerk first,
  {first_buys} purchases in its first ten minutes (first ones at {first_times}).
- Offline: `Offline_RewardRatio` makes the offline minute about {offline:.0%} of a live
  minute (a single constant for the game, so the share varies by restaurant, see the
  check); rewards start after `Offline_Start` s and count up to `Offline_Limit` s.
  Investors give about {investor:g} minutes of income (`InvestorIncome` per restaurant).
- The int columns (`DefaultSellPrice`, `DefaultUpgradePrice`, `UnlockPrice`, `DefaultCash`,
  star gold) cap at 2^31 - 1: level-1 prices start {start_ratio:g} times higher per restaurant and
  the growth per level does the rest; late unlock prices sit at the cap, and late star
  rewards are diamonds only.
- Attributes (effect table): product mode for 2, 4 to 10, 23, 24, 25; sum mode for the
  rest; per station (scope 2) for 23 and 24, per character kind (scope 3) for 9, 13, 15,
  17, 19 and 26, global for the others. Equipment main effects are global attributes only
  ("attr,value"); protagonist bonuses go in `EntryEffect` with kind 5.
- Treasure `Value` and `Price` cells hold one number per level joined by "|".

## Economy check

```
{report}```
"""


def asset_keys(tables):
    """Every asset key the rows name, grouped by where the game looks them up."""
    lv, cm, eq = tables["level"], tables["commodity"], tables["equip"]
    cs = {c["Key"]: c["value"] for c in tables["config"]}
    def uniq(xs):
        return sorted(set(x for x in xs if x), key=lambda k: (0, int(k), "") if k.isdigit() else (1, 0, k))
    models = tables["model"]
    npc = uniq(n for m in models if m["Type"] == 1 for n in m["ModelPrefab"].split(","))
    ch = uniq([cs["LeaderModel"]] + [n for m in models if m["Type"] != 1
                                     for n in m["ModelPrefab"].split(",")])
    cars = {str(n) for m in models if m["Type"] == 1
            for l in lv if l["Id"] == m["Level"] and l["CustomerType"] == 2
            for n in m["ModelPrefab"].split(",")}
    sprites = uniq([l[k] for l in lv for k in ("ChapterIcon", "ChapterNameIcon", "BigMapIcon",
                                               "NextLevelIcon")]
                   + [c["Commodity_Icon"] for c in cm]
                   + [u[k] for u in tables["upgrade"] for k in ("Icon", "Icon_Left")]
                   + [e["Icon"] for e in eq]
                   + [b["Icon"] for b in tables["box"]]
                   + [s[k] for s in tables["store"] for k in ("Icon", "Tab_Banner")]
                   + [s["Icon"] for s in tables["signin"]]
                   + [t["Icon"] for t in tables["treasure"]]
                   + [v for k, v in cs.items() if k.startswith("EquipFrame_")])
    return [
        ("Level scenes, \"Assets/GameAssets/Scene/<key>\" + the scene extension (`LevelMap`)",
         uniq(l["LevelMap"] for l in lv)),
        ("Opening effects, \"Assets/GameAssets/Fx/<key>.prefab\" (`BeginEffect`)",
         uniq(l["BeginEffect"] for l in lv)),
        ("Customer models, \"Assets/GameAssets/Prefab/ch/npc<n>.prefab\" (model rows of `Type` 1;"
         " the numbers of car levels are cars: %s)" % ", ".join(sorted(cars, key=int)), npc),
        ("Staff and protagonist models, \"Assets/GameAssets/Prefab/ch/ch<n>.prefab\" (model rows of"
         " `Type` 2 to 5 and `LeaderModel`)", ch),
        ("Product models, \"Assets/GameAssets/Prefab/product/<key>.prefab\" (`Commodity_Prefab`,"
         " `Prefect_Prefab`)", uniq([c["Commodity_Prefab"] for c in cm]
                                    + [c["Prefect_Prefab"] for c in cm])),
        ("Worn equipment, \"Assets/GameAssets/equipment/<key>.prefab\" (`Prefab`)",
         uniq(e["Prefab"] for e in eq)),
        ("Box opening animation skins (`Spine`)", uniq(b["Spine"] for b in tables["box"])),
        ("Sprites of the atlas \"GameFlowAtlas\" (icons, banners, map pictures, frames)", sprites),
        ("Named but not read by the game: `BigMap`, `Facility_Prefab`",
         uniq([l["BigMap"] for l in lv] + [c["Facility_Prefab"] for c in cm])),
    ]


def readme_text(rs, tables, report_text):
    first = rs[0]
    times = ["%d:%02d" % divmod(int(t), 60) for t, _, _ in first.timeline[:6]]
    head = README_HEAD.format(
        first_buys=first.first_ten_minutes(), first_times=", ".join(times),
        first_income=money_text(FIRST_INCOME_PER_MIN), ratio=INCOME_RATIO,
        targets=", ".join("%d" % m for m in TARGET_MINUTES) + " minutes",
        cost_minutes=COST_MINUTES, step=COMMODITY_PRICE_STEP, upstart=UPGRADE_START,
        spacing=UNLOCK_SPACING, unlock_min=UNLOCK_MINUTES, upgrade_min=UPGRADE_MINUTES,
        star_s=STAR_GOLD_SECONDS, order_time=ORDER_TIME, offline=OFFLINE_SHARE,
        investor=INVESTOR_MINUTES, start_ratio=SELL_START_RATIO, report=report_text,
        units=", ".join("%g" % u for u in LIVE_UNITS), pace=", ".join("%g" % p for p in LIVE_PACE))
    out = [head, "## Asset keys the rows name\n"]
    for title, keys in asset_keys(tables):
        out.append("- %s:\n  %s\n" % (title, ", ".join(keys)))
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--quiet", action="store_true")
    args = ap.parse_args()

    rs, ratio = build_restaurants()
    equips = equip_rows()
    tables = {
        "config": const_rows(ratio),
        "commodity": commodity_rows(rs),
        "level": level_rows(rs),
        "star": star_rows(rs),
        "upgrade": upgrade_rows(rs),
        "model": model_rows(rs),
        "treasure": treasure_rows(),
        "equip": equips,
        "store": store_rows(),
        "box": box_rows(equips),
        "effect": effect_rows(),
        "signin": signin_rows(),
    }
    problems = check(tables)
    if not args.quiet:
        report(rs, ratio, sys.stdout)
    if problems:
        for p in problems:
            sys.stderr.write("gen_tables: %s\n" % p)
        return 1

    import io
    buf = io.StringIO()
    report(rs, ratio, buf)
    files = {name + ".json": dump(rows) for name, rows in tables.items()}
    files["README.md"] = readme_text(rs, tables, buf.getvalue())
    folder = os.path.join(args.assets, "GameAssets", "Config")
    differ = []
    for name, text in files.items():
        path = os.path.join(folder, name)
        if args.check:
            old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
            if old != text:
                differ.append(name)
        else:
            os.makedirs(folder, exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
    if differ:
        sys.stderr.write("gen_tables: tables differ from the generator: %s\n" % ", ".join(differ))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
