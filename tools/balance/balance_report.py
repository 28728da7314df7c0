#!/usr/bin/env python3
"""Reads the timelines of autoplayed runs (diner --timeline) and writes the balance report:
a Markdown table per seed, the spread over the seeds, and the plots.

    balance_report.py --out DIR SEED=TIMELINE.jsonl [SEED=TIMELINE.jsonl ...]

Each run is cut at its first pass through the restaurants (a run that goes on after the
last restaurant starts again at the first). A purchase is an unlock, a level-up or an
upgrade; a wait is the time from entering, or from a purchase, to the next purchase or to
moving on. The report's limits are checked too: the exit code is 1 when a restaurant misses
one (the reasons printed), so a script can tell.
"""

import argparse
import json
import os
import sys

# What the balance aims at, minutes and seconds.
MOVE_ON_MINUTES = (20.0, 60.0)
EARLY_MINUTES = 10.0
EARLY_WAIT_SECONDS = 60.0
WAIT_SECONDS = 300.0
PURCHASES = ("unlock", "levelUp", "upgrade")


def read_timeline(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


class Restaurant:
    def __init__(self, level, entered):
        self.level = level
        self.entered = entered  # seconds of the run
        self.marks = {}  # event -> minutes from entering
        self.purchases = []  # seconds from entering
        self.credited = []  # (seconds from entering, gold credited since entering)
        self.credited0 = None
        self.built_credited = None  # (seconds, credited) when built out
        self.left_credited = None
        self.carried = 0  # gold held on entering beyond the opening gold
        self.opening = 0

    def tainted(self):
        """Entered with more than twice its opening gold: a payout of the restaurant left
        landed after the move, and the minutes here are not the tables'."""
        return self.carried > max(self.opening, 1)

    def minutes(self, key):
        if key == "costReached" and key not in self.marks:
            # Moving on takes the gold at Cost: a move within the second it was reached.
            return self.marks.get("movedOn")
        return self.marks.get(key)

    def waits(self):
        """(start seconds, length seconds) of every wait, from entering to moving on (or to
        the last purchase when the run ended here)."""
        points = [0.0] + self.purchases
        if "movedOn" in self.marks:
            points.append(self.marks["movedOn"] * 60.0)
        return [(a, b - a) for a, b in zip(points, points[1:])]

    def longest_wait(self, before_seconds=None):
        ws = [w for s, w in self.waits() if before_seconds is None or s < before_seconds]
        return max(ws) if ws else None

    def income_built(self):
        """Gold per minute once every station is at its top level and every upgrade bought:
        the credited gold from then to moving on (or to the run's end here)."""
        if self.built_credited is None or self.left_credited is None:
            return None
        (t0, c0), (t1, c1) = self.built_credited, self.left_credited
        if t1 - t0 < 10.0:
            return None
        return (c1 - c0) / ((t1 - t0) / 60.0)


def restaurants_of(lines):
    """The first pass through the restaurants, in order."""
    out = []
    cur = None
    for line in lines:
        ev = line.get("event")
        if ev is None:
            if cur is not None:
                t = line["minute"] * 60.0 - cur.entered
                cur.credited.append((t, int(line["goldCredited"]) - cur.credited0))
            continue
        t_run = line["seconds"]
        credited = int(line["goldCredited"])
        if ev == "entered":
            if any(r.level == line["level"] for r in out):
                break  # a second pass
            cur = Restaurant(line["level"], t_run)
            cur.credited0 = credited
            cur.opening = int(line.get("defaultCash", line["gold"]))
            cur.carried = max(0, int(line["gold"]) - cur.opening)
            cur.credited.append((0.0, 0))
            out.append(cur)
            continue
        if cur is None:
            continue
        t = t_run - cur.entered
        if ev in PURCHASES:
            cur.purchases.append(t)
        elif ev == "movedOn":
            cur.marks["movedOn"] = t / 60.0
            cur.left_credited = (t, credited - cur.credited0)
            cur.credited.append((t, credited - cur.credited0))
            cur = None
            continue
        else:
            cur.marks[ev] = line.get("minutes", t / 60.0)
        if ev in ("stationsTop", "upgradesBought") and \
                "stationsTop" in cur.marks and "upgradesBought" in cur.marks:
            cur.built_credited = (t, credited - cur.credited0)
    if cur is not None and lines:
        last = [l for l in lines if "event" not in l]
        if last:
            t = last[-1]["minute"] * 60.0 - cur.entered
            cur.left_credited = (t, int(last[-1]["goldCredited"]) - cur.credited0)
    return out


def money(x):
    if x is None:
        return "–"
    x = float(x)
    units = ["", "K", "M", "B", "T"]
    i = 0
    while x >= 1000 and i < 200:
        x /= 1000
        i += 1
    if i < len(units):
        suffix = units[i]
    else:
        k = i - len(units)
        suffix = chr(ord("a") + k // 26) + chr(ord("a") + k % 26)
    return ("%.3g" % x) + suffix


def fmt_min(m):
    return "–" if m is None else "%.1f" % m


def fmt_s(s):
    return "–" if s is None else "%.0f s" % s


def problems(rs, seed):
    """(limits missed, restaurants not judged)."""
    out, skipped = [], []
    lo, hi = MOVE_ON_MINUTES
    prev = None
    for r in rs:
        name = "seed %s restaurant %d" % (seed, r.level)
        moved = r.minutes("movedOn")
        if r.tainted():
            skipped.append("%s: entered with %s gold over its opening %s (an order of the "
                           "restaurant before paid after the move); moved on after %s minutes"
                           % (name, money(r.carried), money(r.opening), fmt_min(moved)))
            prev = None
            continue
        if moved is None:
            out.append("%s: never moved on" % name)
        elif not lo <= moved <= hi:
            out.append("%s: moved on after %.1f minutes (%g to %g)" % (name, moved, lo, hi))
        elif prev is not None and moved <= prev:
            out.append("%s: moved on after %.1f minutes, not longer than the one before (%.1f)"
                       % (name, moved, prev))
        prev = moved
        early = r.longest_wait(EARLY_MINUTES * 60.0)
        if early is not None and early > EARLY_WAIT_SECONDS:
            out.append("%s: a wait of %.0f s in the first %g minutes" % (name, early, EARLY_MINUTES))
        cost = r.minutes("costReached")
        if cost is not None:
            ws = [w for s, w in r.waits() if s < cost * 60.0]
            if ws and max(ws) > WAIT_SECONDS:
                out.append("%s: a wait of %.0f s before the Cost was reached" % (name, max(ws)))
    incomes = [r.income_built() for r in rs]
    for a, b, r in zip(incomes, incomes[1:], rs[1:]):
        if a and b and not 30.0 <= b / a <= 300.0:
            out.append("seed %s restaurant %d: income built %.0f times the one before"
                       % (seed, r.level, b / a))
    return out, skipped


def table(rs):
    rows = ["| Restaurant | stations unlocked | upgrades bought | stations at top level | "
            "Cost reached | moved on | purchases | income/min built | x previous | "
            "longest wait, first 10 min | longest wait |",
            "|---|---|---|---|---|---|---|---|---|---|---|"]
    prev = None
    for r in rs:
        inc = r.income_built()
        ratio = "–" if not (inc and prev) else "%.0f" % (inc / prev)
        rows.append("| %d | %s | %s | %s | %s | %s | %d | %s | %s | %s | %s |" % (
            r.level, fmt_min(r.minutes("stationsUnlocked")), fmt_min(r.minutes("upgradesBought")),
            fmt_min(r.minutes("stationsTop")), fmt_min(r.minutes("costReached")),
            fmt_min(r.minutes("movedOn")), len(r.purchases), money(inc), ratio,
            fmt_s(r.longest_wait(EARLY_MINUTES * 60.0)), fmt_s(r.longest_wait())))
        prev = inc
    return "\n".join(rows) + "\n"


def spread(runs):
    levels = sorted({r.level for rs in runs.values() for r in rs})
    rows = ["| Restaurant | moved on (min – max) | longest wait, first 10 min (max) | "
            "longest wait (max) | income/min built (min – max) | seeds |",
            "|---|---|---|---|---|---|"]
    for lv in levels:
        every = [r for x in runs.values() for r in x if r.level == lv]
        rs = [r for r in every if not r.tainted()]  # the ones listed as not judged apart
        moved = [r.minutes("movedOn") for r in rs if r.minutes("movedOn") is not None]
        early = [r.longest_wait(EARLY_MINUTES * 60.0) for r in rs]
        early = [w for w in early if w is not None]
        waits = [w for w in (r.longest_wait() for r in rs) if w is not None]
        inc = [i for i in (r.income_built() for r in rs) if i]
        rows.append("| %d | %s | %s | %s | %s | %d of %d |" % (
            lv, "%.1f – %.1f" % (min(moved), max(moved)) if moved else "–",
            fmt_s(max(early)) if early else "–", fmt_s(max(waits)) if waits else "–",
            "%s – %s" % (money(min(inc)), money(max(inc))) if inc else "–", len(rs), len(every)))
    return "\n".join(rows) + "\n"


def plots(runs, out_dir):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    seed, rs = next(iter(runs.items()))
    paths = []

    fig, ax = plt.subplots(figsize=(9, 5.5))
    for r in rs:
        xs = [t / 60.0 for t, c in r.credited if c > 0]
        ys = [c for t, c in r.credited if c > 0]
        ax.plot(xs, ys, label="restaurant %d" % r.level)
    ax.set_yscale("log")
    ax.set_xlabel("minutes in the restaurant")
    ax.set_ylabel("gold credited since entering")
    ax.set_title("Gold credited over time (seed %s)" % seed)
    ax.legend(fontsize=8)
    ax.grid(True, which="both", alpha=0.3)
    paths.append(save(fig, out_dir, "gold.png"))

    fig, ax = plt.subplots(figsize=(9, 5.5))
    for r in rs:
        xs = [0.0] + [t / 60.0 for t in r.purchases]
        ax.step(xs, range(len(xs)), where="post", label="restaurant %d" % r.level)
    ax.set_xlabel("minutes in the restaurant")
    ax.set_ylabel("purchases")
    ax.set_title("Purchases over time (seed %s)" % seed)
    ax.legend(fontsize=8)
    ax.grid(True, alpha=0.3)
    paths.append(save(fig, out_dir, "purchases.png"))

    fig, ax = plt.subplots(figsize=(9, 5.5))
    for r in rs:
        ws = r.waits()
        ax.plot([(s + w) / 60.0 for s, w in ws], [w for s, w in ws], ".", ms=4,
                label="restaurant %d" % r.level)
    ax.axhline(EARLY_WAIT_SECONDS, color="grey", ls="--", lw=1)
    ax.axhline(WAIT_SECONDS, color="grey", ls=":", lw=1)
    ax.axvline(EARLY_MINUTES, color="grey", ls="--", lw=1)
    ax.set_yscale("log")
    ax.set_xlabel("minutes in the restaurant (wait's end)")
    ax.set_ylabel("seconds waited since the previous purchase")
    ax.set_title("Waits between purchases (seed %s; lines at 60 s, 5 min, 10 min)" % seed)
    ax.legend(fontsize=8)
    ax.grid(True, which="both", alpha=0.3)
    paths.append(save(fig, out_dir, "waits.png"))

    fig, ax = plt.subplots(figsize=(9, 5.5))
    for s, x in runs.items():
        ax.plot([r.level for r in x], [r.minutes("movedOn") or float("nan") for r in x], "o-",
                label="seed %s" % s)
    carried = [r for x in runs.values() for r in x if r.tainted() and r.minutes("movedOn")]
    if carried:
        ax.plot([r.level for r in carried], [r.minutes("movedOn") for r in carried], "x",
                color="red", ms=12, label="entered with carried gold (not judged)")
    ax.axhspan(*MOVE_ON_MINUTES, color="green", alpha=0.1)
    ax.set_xlabel("restaurant")
    ax.set_ylabel("minutes to move on")
    ax.set_title("Minutes to move on, every seed")
    ax.legend(fontsize=8)
    ax.grid(True, alpha=0.3)
    paths.append(save(fig, out_dir, "moved_on.png"))
    return paths


def save(fig, out_dir, name):
    path = os.path.join(out_dir, name)
    fig.tight_layout()
    fig.savefig(path, dpi=100)
    import matplotlib.pyplot as plt
    plt.close(fig)
    return path


def calibration(runs):
    """The generator's LIVE_UNITS and LIVE_PACE as these runs measure them (the mean over
    the seeds), against the generator's own model of the committed curves: the factors it
    used in, the measured ones out; they agree once the tables are tuned."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import gen_tables as g
    model, _ = g.build_restaurants()
    units, pace = [], []
    for m in model:
        live = [r for rs in runs.values() for r in rs if r.level == m.id and not r.tainted()]
        inc = [r.income_built() for r in live if r.income_built()]
        moved = [r.minutes("movedOn") for r in live if r.minutes("movedOn") is not None]
        target = m.income(m.full_state()) * 60
        units.append(round(g.LIVE_UNITS[m.index] * sum(inc) / len(inc) / target, 2) if inc else None)
        pace.append(round(sum(moved) / len(moved) / m.minutes, 2) if moved else None)
    return ("LIVE_UNITS = %s\nLIVE_PACE = %s\n" % (units, pace)).replace("None", "?")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--no-plots", action="store_true")
    ap.add_argument("--calibrate", action="store_true",
                    help="also print the generator's live factors the runs measure")
    ap.add_argument("runs", nargs="+", metavar="SEED=TIMELINE")
    args = ap.parse_args()
    runs = {}
    for spec in args.runs:
        seed, _, path = spec.partition("=")
        runs[seed] = restaurants_of(read_timeline(path))
    os.makedirs(args.out, exist_ok=True)
    text = ["# Balance report\n",
            "Autoplayed from a new player through every restaurant; minutes from entering the "
            "restaurant. Limits: moved on in %g to %g minutes, later restaurants longer; no wait "
            "over %g s in the first %g minutes, none over %g s before the Cost is reached.\n"
            % (MOVE_ON_MINUTES[0], MOVE_ON_MINUTES[1], EARLY_WAIT_SECONDS, EARLY_MINUTES,
               WAIT_SECONDS)]
    for seed, rs in runs.items():
        text.append("## Seed %s\n" % seed)
        text.append(table(rs))
    if len(runs) > 1:
        text.append("## Spread over seeds %s\n" % ", ".join(runs))
        text.append(spread(runs))
    checked = [problems(rs, seed) for seed, rs in runs.items()]
    found = [p for f, _ in checked for p in f]
    skipped = [p for _, s in checked for p in s]
    text.append("## Limits\n")
    text.append("\n".join("- " + p for p in found) + "\n" if found else "Every limit holds.\n")
    if skipped:
        text.append("Not judged:\n\n" + "\n".join("- " + p for p in skipped) + "\n")
    if not args.no_plots:
        names = [os.path.basename(p) for p in plots(runs, args.out)]
        text.append("## Plots\n")
        text.append("\n".join("![%s](%s)" % (n, n) for n in names) + "\n")
    if args.calibrate:
        text.append("## The generator's live factors, as these runs measure them\n")
        text.append("```\n" + calibration(runs) + "```\n")
    with open(os.path.join(args.out, "report.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(text))
    sys.stdout.write("\n".join(text))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
