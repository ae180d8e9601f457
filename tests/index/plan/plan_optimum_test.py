#!/usr/bin/python3
"""The cabinet plan against an exact solver of its own.

Generates seeded indexes of 1-300 valves whose configuration sets are drawn to make the
rounding of modules matter (sets of the rows that serve 4 and 2 valves a module, of several
models, mixed with rows of one or more modules, sets cut to a gas group's rows, pins as single
rows, valves not planned), plans them with plan_solver, and holds each plan:
- valid: each valve on one of its configurations, no channel of a module used twice, each
  module in one configuration, the bill of materials the sum of the valves' modules;
- optimal: its modules, models and spare channels those of an integer programme over the same
  sets solved by CBC (through PuLP), which knows nothing of the planner's method.

Usage: plan_optimum_test.py PLAN_SOLVER [COUNT] [SEED]
"""

import json
import random
import subprocess
import sys

import pulp

# The driver table's Model, Channels and Units, row by row.
TABLE = [
    ("KV506C", 1, 1), ("KV506C", 2, 1), ("KV506C", 3, 1), ("KV506C", 4, 1),
    ("KV506C", 5, 2), ("KV506C", 7, 2),
    ("KV528C", 1, 1), ("KV528C", 2, 1), ("KV528C", 3, 1), ("KV528C", 4, 1),
    ("KV528C", 6, 2),
    ("KV537C", 1, 1), ("KV537C", 2, 1), ("KV537C", 3, 1), ("KV537C", 4, 1),
    ("KV537C", 7, 2), ("KV537C", 10, 3),
]
MODELS = ["KV506C", "KV528C", "KV537C"]
# Rows whose GasGroup lists IIC, IIB: the sets of a gas-group column.
IIC = {0, 1, 6, 11, 12, 13}
IIB = set(range(17)) - {5, 16}


def valves_per_setup(row):
    _, channels, units = TABLE[row]
    return 1 if units > 1 else 4 // channels


def draw_set(rng):
    kind = rng.random()
    if kind < 0.08:
        return {rng.randrange(17)}  # a pinned configuration
    rounding = [0, 1, 6, 7, 11, 12]
    singles = [2, 3, 8, 9, 13, 14]
    multi = [4, 5, 10, 15, 16]
    rows = set(rng.sample(rounding, rng.randint(1, 4)))
    if rng.random() < 0.5:
        rows |= set(rng.sample(singles, rng.randint(1, 3)))
    if rng.random() < 0.2:
        rows |= set(rng.sample(multi, rng.randint(1, 2)))
    if rng.random() < 0.1:
        rows = set(rng.sample(singles + multi, rng.randint(1, 3)))
    if rng.random() < 0.25:  # a gas group cuts it
        cut = rows & (IIC if rng.random() < 0.6 else IIB)
        rows = cut or rows
    return rows


def draw_index(rng):
    size = rng.choice([rng.randint(1, 12), rng.randint(1, 40), rng.randint(1, 300)])
    palette = [draw_set(rng) for _ in range(rng.randint(1, 7))]
    weights = [rng.random() + 0.05 for _ in palette]
    valves = []
    for _ in range(size):
        if rng.random() < 0.05:
            valves.append(set())  # not planned
        else:
            valves.append(rng.choices(palette, weights)[0])
    return valves


def mask(rows):
    return sum(1 << r for r in rows)


def optimum(valves):
    """Modules, models and spare channels of the best plan, by CBC."""
    groups = {}
    for rows in valves:
        if rows:
            key = frozenset(rows)
            groups[key] = groups.get(key, 0) + 1
    if not groups:
        return 0, 0, 0
    total = sum(groups.values())
    problem = pulp.LpProblem("plan", pulp.LpMinimize)
    z = {}
    for g, (rows, count) in enumerate(groups.items()):
        for r in rows:
            z[g, r] = pulp.LpVariable(f"z_{g}_{r}", lowBound=0, cat="Integer")
        problem += pulp.lpSum(z[g, r] for r in rows) == count
    setups = {r: pulp.LpVariable(f"y_{r}", lowBound=0, cat="Integer") for r in range(17)}
    used = {m: pulp.LpVariable(f"u_{m}", cat="Binary") for m in MODELS}
    for r in range(17):
        on_row = [z[g, r] for g, (rows, _) in enumerate(groups.items()) if r in rows]
        problem += pulp.lpSum(on_row) <= valves_per_setup(r) * setups[r]
        problem += setups[r] <= total * used[TABLE[r][0]]
    modules = pulp.lpSum(TABLE[r][2] * setups[r] for r in range(17))
    channels = pulp.lpSum(TABLE[r][1] * var for (g, r), var in z.items())
    models = pulp.lpSum(used.values())
    # Lexicographic by weights: spare channels stay below 4 * 3 * 300 < 10^4, models below 4.
    problem += 100000 * modules + 10000 * models + (4 * modules - channels)
    status = problem.solve(pulp.COIN_CMD(msg=False))
    assert pulp.LpStatus[status] == "Optimal", pulp.LpStatus[status]
    m = round(pulp.value(modules))
    return m, round(pulp.value(models)), 4 * m - round(pulp.value(channels))


def check_valid(valves, plan):
    """Each valve on its rows, no channel twice, a module in one configuration, the bill."""
    taken = {}  # (model, module) -> (row, set of channels)
    per_row = [0] * 17
    for rows, (row, first, count, channel, channels) in zip(valves, plan["valves"]):
        if not rows:
            assert row == -1, "a valve not planned got a place"
            continue
        assert row in rows, f"row {row} is not among {sorted(rows)}"
        per_row[row] += 1
        model, joined, units = TABLE[row]
        assert count == units and first >= 1
        for module in range(first, first + count):
            setup, used = taken.setdefault((model, module), (row, set()))
            assert setup == row, f"{model} module {module} in two configurations"
            for c in range(channel, channel + channels):
                assert 1 <= c <= 4 and c not in used, f"{model} {module} channel {c} twice"
                used.add(c)
        if units == 1:
            assert channels == joined, "a valve on the wrong number of channels"
    bill = {}
    for (model, module), (row, _) in taken.items():
        bill[row] = bill.get(row, 0) + 1
    assert bill == {int(r): n for r, n in plan["bom"].items()}, (bill, plan["bom"])
    modules = sum(bill.values())
    assert modules == plan["modules"]
    # Numbered from 1 without gaps within each model.
    for model in MODELS:
        numbers = sorted(m for (mm, m) in taken if mm == model)
        assert numbers == list(range(1, len(numbers) + 1)), (model, numbers)
    assert plan["models"] == len({model for model, _ in taken})
    channels = sum(TABLE[r][1] * n for r, n in enumerate(per_row))
    assert plan["spare"] == 4 * modules - channels


def main():
    solver = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 34)
    indexes = [draw_index(rng) for _ in range(count)]
    # Indexes where the rounding is the whole question: counts around multiples of 4 and 2.
    for n in range(1, 13):
        indexes.append([{0, 6}] * n + [{1, 7}] * (13 - n))
        indexes.append([{0, 1}] * n + [{6, 7, 8}] * (n % 3) + [{11}] * (n % 4))
    text = "".join(" ".join(format(mask(v), "x") for v in valves) + "\n" for valves in indexes)
    result = subprocess.run([solver], input=text, capture_output=True, text=True, check=True)
    plans = [json.loads(line) for line in result.stdout.splitlines()]
    assert len(plans) == len(indexes), "a plan for each index"
    failures = 0
    for number, (valves, plan) in enumerate(zip(indexes, plans)):
        try:
            check_valid(valves, plan)
            best = optimum(valves)
            got = (plan["modules"], plan["models"], plan["spare"])
            assert got == best, f"plan {got}, optimum {best}"
        except AssertionError as error:
            failures += 1
            if failures <= 5:
                print(f"index {number} ({len(valves)} valves): {error}")
                print("  sets:", [sorted(v) for v in valves][:40])
    sizes = [len(v) for v in indexes]
    print(f"{len(indexes)} indexes of {min(sizes)}-{max(sizes)} valves: {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
