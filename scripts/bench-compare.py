#!/usr/bin/env python3
"""Compares two logs of scripts/bench.sh figure by figure.

    scripts/bench-compare.py LOG1 LOG2 [--limit PERCENT] [--cpu]

Reads the table qvl_bench prints (wall-clock milliseconds and the counters
of every figure per database) and the lines of the programs bench.sh runs
one process per database (open_peak, stall_open, app_open_peak), then lists
every figure whose two values are further apart than the limit (25 % unless
given), as a share of the smaller, largest gap first, and how many there are.
With --cpu the CPU milliseconds of the table are compared too. The load
lines of both logs are shown first: figures taken at different loads differ
for that reason alone.
"""

import argparse
import re
import sys

UNITS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}
# The console's counters: 1.46896k, 2.51449m.
SCALE = {"": 1.0, "k": 1e3, "M": 1e6, "G": 1e9, "m": 1e-3, "u": 1e-6}
COLOUR = re.compile(r"\x1b\[[0-9;]*m")
# A Google Benchmark console line: name, time, CPU time, iterations, counters.
CONSOLE = re.compile(r"^(\S+)\s+([\d.]+) (ns|us|ms|s)\s+([\d.]+) (ns|us|ms|s)\s+\d+\s*(.*)$")


def number(text):
    text = text.strip()
    try:
        return float(text)
    except ValueError:
        return None


def parse(path, with_cpu):
    figures = {}
    loads = []
    labels = []
    with open(path, errors="replace") as log:
        for line in log:
            line = COLOUR.sub("", line.rstrip("\n"))
            if line.startswith("load:"):
                loads.append(line)
                continue
            if " | " in line:
                cells = line.split(" | ")
                name = cells[0].strip()
                if name == "figure":
                    labels = [cell.split()[0] for cell in cells[1:]]
                    continue
                # Each cell: %9s ms, %6s ratio, %4s spread, %9s cpu ms, %6s ratio.
                for label, cell in zip(labels, cells[1:]):
                    wall = number(cell[0:9])
                    if wall is not None:
                        figures[f"{name} [{label}]"] = wall
                    cpu = number(cell[22:31])
                    if with_cpu and cpu is not None:
                        figures[f"{name} [{label} cpu]"] = cpu
                continue
            match = CONSOLE.match(line)
            if match and "/" in match.group(1) and not match.group(1).endswith(("_cv", "_stddev", "_mean")):
                # stall_open/10MB/iterations:3/manual_time -> stall_open [10MB]
                parts = match.group(1).split("/")
                name = f"{parts[0]} [{parts[1]}]"
                figures[name] = float(match.group(2)) * UNITS[match.group(3)]
                for key, value, scale in re.findall(r"(\w+)=([\d.]+)([kMGmu]?)", match.group(6)):
                    figures[f"{parts[0]}.{key} [{parts[1]}]"] = float(value) * SCALE[scale]
    return figures, loads


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("first")
    parser.add_argument("second")
    parser.add_argument("--limit", type=float, default=25.0, help="percent (25)")
    parser.add_argument("--cpu", action="store_true", help="compare the CPU column too")
    options = parser.parse_args()

    first, first_loads = parse(options.first, options.cpu)
    second, second_loads = parse(options.second, options.cpu)
    for path, loads in ((options.first, first_loads), (options.second, second_loads)):
        print(path)
        for load in loads:
            print("  " + load)

    compared = 0
    apart = []
    for name, a in first.items():
        if name not in second:
            continue
        b = second[name]
        compared += 1
        low, high = min(a, b), max(a, b)
        if high == 0:
            continue
        gap = 100.0 * (high - low) / low if low > 0 else float("inf")
        if gap > options.limit:
            apart.append((gap, name, a, b))
    missing = sorted(set(first) ^ set(second))

    print(f"\n{compared} figures compared, {len(apart)} more than {options.limit:g} % apart")
    for gap, name, a, b in sorted(apart, reverse=True):
        print(f"  {name:60s} {a:12.4g} {b:12.4g}  {gap:6.0f} %")
    if missing:
        print(f"in one log only: {', '.join(missing)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
