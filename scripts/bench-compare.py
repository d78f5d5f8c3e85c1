#!/usr/bin/env python3
"""Compares benchmark figures of two builds, or of two logs of scripts/bench.sh.

    scripts/bench-compare.py LOG1 LOG2 [--limit PERCENT] [--cpu]
    scripts/bench-compare.py --alternate BUILD_A BUILD_B [--rounds N]
                             [--sizes MB,...] [--filter REGEX]
                             [--program PATH] [--baseline NAME]
                             [--platform NAME]

With two logs: reads the table qvl_bench prints (wall-clock milliseconds and
the counters of every figure per database) and every line of Google
Benchmark's console that any benchmark program prints: every name, with or
without arguments, keyed by all of its arguments ("decodeEntries
[4000/16000]"; how it ran, such as "iterations:3" or "manual_time", is not
part of the key), every counter, written as name=value or in the columns of
the tabular form ("open_peak.peak_x_file [100MB]"), the aggregates of
repetitions as figures of their own (the spread, "_cv", in percent), and
the window benchmark's lines of a figure divided by the json_parse of the
same process ("stall_open per json_parse [1MB]"); a figure run several
times is the median of its runs. It says how many figures it read from each log, then
lists every figure whose two values are further apart than the limit (25 %
unless given), as a share of the smaller, largest gap first, and how many
there are, and the figures found in one log only. With --cpu the CPU milliseconds of the table
are compared too. The load lines of both logs are shown first: figures taken
at different loads differ for that reason alone.

With --alternate: the speed of this machine moves two- to threefold from one
minute to the next, so two builds are only comparable when measured side by
side. Each BUILD is a release build folder with the benchmarks (cmake
-DCMAKE_BUILD_TYPE=Release -DQVL_BENCH=ON, target qvl_bench and qvl-gen).
The synthetic databases (1 and 10 MB unless --sizes) are made once with
BUILD_A's qvl-gen; then every round runs BUILD_A's qvl_bench and BUILD_B's
on them, one after the other (A B, A B, ...; at least five rounds). For each
figure it prints the median over the rounds of B / A with the ratios'
spread (lowest and highest), and the same for each figure divided by the
json_parse of its own process first, which takes out what the machine's
speed did between the two processes.

--program runs another benchmark program of both builds instead of
bench/qvl_bench (a path inside each build, such as
bench/sync/qvl_sync_swims_bench); such a program makes its own data, so no
databases are made, unless --sizes is given: then the databases are made as
for qvl_bench and handed to the program (bench/qvl_window_bench,
bench/start/qvl_start_bench). --platform names the Qt platform the
programs run on (offscreen unless given; xcb under a display server, such
as xvfb-run, for the window's first frame as a screen draws it).
--baseline names the figure each figure is divided by (json_parse unless
given); a baseline measured under another argument, such
as "BM_Write/iterations:3", serves every figure of the program.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

# Times in milliseconds; a spread (the "_cv" aggregate) stays in percent.
UNITS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0, "%": 1.0}
# The console's counters: 1.46896k, 2.51449m, 12.3M/s.
SCALE = {"": 1.0, "k": 1e3, "M": 1e6, "G": 1e9, "T": 1e12, "m": 1e-3, "u": 1e-6, "n": 1e-9}
COLOUR = re.compile(r"\x1b\[[0-9;]*m")
# A Google Benchmark console line: name, time, CPU time, iterations, then
# the counters, as name=value pairs or, in the tabular form, as columns.
CONSOLE = re.compile(r"^(\S+)\s+([-+\d.eE]+) (ns|us|ms|s|%)\s+([-+\d.eE]+) (ns|us|ms|s|%)\s+\d+\s*(.*)$")
# "stall_open/1MB per json_parse of the same process: 1.665 (json_parse 19.36 ms)".
RATIO = re.compile(r"^(\S+) per (\S+) of the same process: ([-+]?[\d.]+(?:[eE][-+]?\d+)?)")
# The tabular form's header: "Benchmark  Time  CPU  Iterations  peak_x_file ...".
HEADER = re.compile(r"^Benchmark\s+Time\s+CPU\s+Iterations(.*)$")
COUNTER_VALUE = re.compile(r"^([-+]?[\d.]+(?:[eE][-+]?\d+)?)([kMGTmun]?)(?:/s)?%?$")
# Counters after the iterations, "name=value" each; a name may hold spaces
# ("load ms=2.736k"), a value never does.
INLINE_COUNTER = re.compile(r"\s*(.+?)=([-+]?[\d.]+(?:[eE][-+]?\d+)?)([kMGTmun]?)(?:/s)?(?=\s|$)")
# Parts of a name that say how a benchmark ran, not what it measured.
RUN_OPTION = re.compile(r"^(iterations|repeats|min_time|min_warmup_time|threads):|^(manual_time|real_time|process_time)$")
AGGREGATE = re.compile(r"_(mean|median|stddev|cv)$")


def number(text):
    text = text.strip()
    try:
        return float(text)
    except ValueError:
        return None


def counter_value(text):
    match = COUNTER_VALUE.match(text)
    if not match:
        return None
    return float(match.group(1)) * SCALE[match.group(2)]


def figure_key(name):
    """'decodeEntries/4000/16000' -> ('decodeEntries', '4000/16000');
    'stall_open/10MB/iterations:3/manual_time' -> ('stall_open', '10MB');
    'BM_X/8_median' -> ('BM_X_median', '8'); 'BM_Read' -> ('BM_Read', '')."""
    aggregate = AGGREGATE.search(name)
    suffix = ""
    if aggregate:
        suffix = aggregate.group(0)
        name = name[: aggregate.start()]
    parts = name.split("/")
    arguments = [part for part in parts[1:] if not RUN_OPTION.search(part)]
    return parts[0] + suffix, "/".join(arguments)


def labelled(base, label):
    return f"{base} [{label}]" if label else base


def parse(path, with_cpu):
    with open(path, errors="replace") as log:
        return parse_lines(log, with_cpu)


def parse_lines(lines, with_cpu):
    """Every figure the lines hold: the qvl_bench table's cells, and every
    Google Benchmark console line (every name, every argument, every counter,
    inline or in columns). A figure run several times (repetitions) is the
    median of its runs; its aggregates are figures of their own."""
    samples = {}
    loads = []
    labels = []
    columns = []

    def add(key, value):
        samples.setdefault(key, []).append(value)

    for line in lines:
        line = COLOUR.sub("", line.rstrip("\n"))
        if line.startswith("load:"):
            loads.append(line)
            continue
        header = HEADER.match(line.strip())
        if header:
            # "UserCounters..." heads the name=value form, not columns.
            columns = [name for name in header.group(1).split() if name != "UserCounters..."]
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
                    add(f"{name} [{label}]", wall)
                cpu = number(cell[22:31])
                if with_cpu and cpu is not None:
                    add(f"{name} [{label} cpu]", cpu)
            continue
        ratio = RATIO.match(line)
        if ratio:
            base, label = figure_key(ratio.group(1))
            add(labelled(f"{base} per {ratio.group(2)}", label), float(ratio.group(3)))
            continue
        match = CONSOLE.match(line)
        if not match:
            continue
        base, label = figure_key(match.group(1))
        add(labelled(base, label), float(match.group(2)) * UNITS[match.group(3)])
        if with_cpu:
            add(labelled(base, label + (" cpu" if label else "cpu")), float(match.group(4)) * UNITS[match.group(5)])
        rest = match.group(6)
        if "=" in rest:
            for key, value, scale in INLINE_COUNTER.findall(rest):
                add(labelled(f"{base}.{key.strip()}", label), float(value) * SCALE[scale])
        elif columns and rest.strip():
            for key, cell in zip(columns, rest.split()):
                value = counter_value(cell)
                if value is not None:
                    add(labelled(f"{base}.{key}", label), value)
    figures = {key: median(values) for key, values in samples.items()}
    return figures, loads


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    if len(ordered) % 2:
        return ordered[middle]
    return (ordered[middle - 1] + ordered[middle]) / 2


def run_bench(build, files, bench_filter, relative="bench/qvl_bench", platform="offscreen"):
    program = os.path.join(build, relative)
    command = [program, f"--benchmark_filter={bench_filter}"] + files
    environment = dict(os.environ, TZ="America/New_York", LC_ALL="C.UTF-8", QT_QPA_PLATFORM=platform)
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                          errors="replace", env=environment, check=False)
    if done.returncode != 0:
        sys.exit(f"bench-compare: {program} ended with {done.returncode}")
    figures, _ = parse_lines(done.stdout.splitlines(), False)
    return figures


def baseline_of(name, baseline="json_parse", figures=None):
    """The json_parse figure of the same database: 'x [10MB]' -> 'json_parse [10MB]'.

    Another baseline is the figure of that name under any label when there
    is none under the same one, or the one figure of that name without a
    label ("BM_Write/iterations:3" reads as "BM_Write")."""
    label = name[name.rfind(" ["):] if " [" in name else ""
    figures = figures or {}
    if baseline + label in figures or not figures:
        return baseline + label
    if baseline in figures:
        return baseline
    for other in figures:
        if other.startswith(baseline + " ["):
            return other
    return baseline + label


def alternate(options):
    if options.rounds < 5:
        sys.exit("bench-compare: at least five rounds")
    for build in (options.first, options.second):
        if not os.access(os.path.join(build, options.program), os.X_OK):
            sys.exit(f"bench-compare: {build}/{options.program} is missing (a release build with -DQVL_BENCH=ON)")
    generator = os.path.join(options.first, "bench", "qvl-gen")
    own_data = options.program != "bench/qvl_bench" and options.sizes is None
    sizes = [] if own_data else [size for size in (options.sizes or "1,10").split(",") if size]
    with tempfile.TemporaryDirectory(prefix="bench-compare-") as folder:
        files = []
        for size in sizes:
            path = os.path.join(folder, f"{size}MB.rurozu")
            subprocess.run([generator, "--megabytes", size, "--seed", "1", path], check=True,
                           stdout=subprocess.DEVNULL)
            files.append(path)
        rounds = {"A": [], "B": []}
        for number in range(options.rounds):
            with open("/proc/loadavg") as load:
                print(f"round {number + 1} of {options.rounds}, load {load.read().split()[0]}", flush=True)
            rounds["A"].append(run_bench(options.first, files, options.filter, options.program, options.platform))
            rounds["B"].append(run_bench(options.second, files, options.filter, options.program, options.platform))

    every_round = rounds["A"] + rounds["B"]
    seen = []
    for r in every_round:
        seen += [name for name in r if name not in seen]
    names = [name for name in seen if all(name in r for r in every_round)]
    print(f"\nB = {options.second}\nA = {options.first}\n{options.rounds} rounds, A B alternately")
    print(f"figures read per round: A {min(len(r) for r in rounds['A'])}-{max(len(r) for r in rounds['A'])},"
          f" B {min(len(r) for r in rounds['B'])}-{max(len(r) for r in rounds['B'])}; compared: {len(names)}")
    left_out = [name for name in seen if name not in names]
    if left_out:
        print(f"not in every round of both, so not compared: {', '.join(left_out)}")
    print()
    print(f"{'figure':60s} {'A median':>10s} {'B median':>10s} {'B/A':>6s} {'spread':>13s}"
          f" {'B/A per baseline':>19s} {'spread':>13s}")
    for name in names:
        a_values = [r[name] for r in rounds["A"]]
        b_values = [r[name] for r in rounds["B"]]
        ratios = [b / a for a, b in zip(a_values, b_values) if a > 0]
        if not ratios:
            continue
        line = (f"{name:60s} {median(a_values):10.4g} {median(b_values):10.4g} {median(ratios):6.2f}"
                f" {min(ratios):6.2f}-{max(ratios):<6.2f}")
        base = baseline_of(name, options.baseline, rounds["A"][0])
        # A counter ("open_peak.peak_x_file") is a count, a spread a share
        # and a ratio line a ratio already, none a time: only times are
        # divided by the baseline's time.
        plain = name.split(" [")[0]
        counter = "." in plain or plain.endswith("_cv") or " per " in plain
        if base != name and not counter and all(r.get(base, 0) > 0 for r in rounds["A"] + rounds["B"]):
            relative = [(b / rb[base]) / (a / ra[base])
                        for a, b, ra, rb in zip(a_values, b_values, rounds["A"], rounds["B"]) if a > 0]
            line += f" {median(relative):19.2f} {min(relative):6.2f}-{max(relative):<6.2f}"
        print(line)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[1])
    parser.add_argument("first", help="LOG1, or BUILD_A with --alternate")
    parser.add_argument("second", help="LOG2, or BUILD_B with --alternate")
    parser.add_argument("--limit", type=float, default=25.0, help="percent (25)")
    parser.add_argument("--cpu", action="store_true", help="compare the CPU column too")
    parser.add_argument("--alternate", action="store_true", help="run two builds' benchmarks alternately")
    parser.add_argument("--rounds", type=int, default=5, help="rounds of A then B (5, at least 5)")
    parser.add_argument("--sizes", default=None, help="database sizes in MB (1,10)")
    parser.add_argument("--filter", default="-open_peak", help="Google Benchmark filter (-open_peak)")
    parser.add_argument("--program", default="bench/qvl_bench", help="benchmark program in each build (bench/qvl_bench)")
    parser.add_argument("--platform", default="offscreen", help="Qt platform of the programs (offscreen)")
    parser.add_argument("--baseline", default="json_parse", help="figure the others are divided by (json_parse)")
    options = parser.parse_args()
    if options.alternate:
        return alternate(options)

    first, first_loads = parse(options.first, options.cpu)
    second, second_loads = parse(options.second, options.cpu)
    for path, loads, figures in ((options.first, first_loads, first), (options.second, second_loads, second)):
        print(f"{path}: {len(figures)} figures read")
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
