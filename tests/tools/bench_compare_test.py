#!/usr/bin/env python3
"""scripts/bench-compare.py reads every figure of every benchmark program.

Each file of tests/fixtures/bench is the saved console output of one of the
benchmark programs (release build, short runs). For each, every benchmark
line must give a figure of its own, keyed by its name and all of its
arguments, and every counter of that line one more, whether the line writes
its counters as name=value or in the columns of the tabular form; the
spread of repetitions ("_cv", in percent) and each line of a figure per the
json_parse of its process are figures too. A second case compares two logs
end to end.
"""

import importlib.util
import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "bench-compare.py")
OUTPUTS = os.path.join(ROOT, "tests", "fixtures", "bench")

spec = importlib.util.spec_from_file_location("bench_compare", SCRIPT)
bench_compare = importlib.util.module_from_spec(spec)
spec.loader.exec_module(bench_compare)

# A benchmark line as the console writes it, read here on its own terms:
# name, two times with units (a spread's in percent), iterations, the rest.
ROW = re.compile(r"^(\S+)\s+\S+ (?:ns|us|ms|s|%)\s+\S+ (?:ns|us|ms|s|%)\s+\d+\s*(.*)$")
# "stall_open/1MB per json_parse of the same process: 1.665 (...)".
PER_BASELINE = re.compile(r"^(\S+) per (\S+) of the same process: ")
COLOUR = re.compile(r"\x1b\[[0-9;]*m")


def rows_of(text):
    """(name, counter names) of each benchmark line."""
    rows = []
    columns = []
    for line in text.splitlines():
        line = COLOUR.sub("", line)
        if line.startswith("Benchmark") and "Iterations" in line:
            columns = [name for name in line.split()[4:] if name != "UserCounters..."]
            continue
        match = ROW.match(line)
        if not match:
            continue
        rest = match.group(2)
        if "=" in rest:
            # Each counter ends at the space after its value; its name runs
            # back to the space after the value before.
            # A label ("digest=ef41587e") is no counter: a counter's value
            # is a number.
            counters = [token.group(1).strip() for token in re.finditer(r"(.+?)=(\S+)(?:\s+|$)", rest)
                        if re.match(r"^[-+]?[\d.]+(?:[eE][-+]?\d+)?[kMGTmun]?(?:/s)?$", token.group(2))]
        else:
            counters = columns[: len(rest.split())]
        rows.append((match.group(1), counters))
    return rows


class EverySavedOutput(unittest.TestCase):
    def test_every_line_and_counter_is_a_figure(self):
        files = sorted(name for name in os.listdir(OUTPUTS) if name.endswith(".txt"))
        self.assertTrue(files, "no saved benchmark outputs")
        for name in files:
            with self.subTest(output=name):
                with open(os.path.join(OUTPUTS, name), errors="replace") as saved:
                    text = saved.read()
                rows = rows_of(text)
                self.assertTrue(rows, f"{name} holds no benchmark line")
                figures, _ = bench_compare.parse_lines(text.splitlines(), False)
                expected = set()
                for line in text.splitlines():
                    per = PER_BASELINE.match(COLOUR.sub("", line))
                    if per:
                        base, label = bench_compare.figure_key(per.group(1))
                        key = bench_compare.labelled(f"{base} per {per.group(2)}", label)
                        self.assertIn(key, figures, line)
                        expected.add(key)
                for row, counters in rows:
                    base, label = bench_compare.figure_key(row)
                    # Every argument of the line is in its key.
                    for part in bench_compare.AGGREGATE.sub("", row).split("/")[1:]:
                        if not bench_compare.RUN_OPTION.search(part):
                            self.assertIn(part, label, row)
                    key = bench_compare.labelled(base, label)
                    self.assertIn(key, figures, row)
                    expected.add(key)
                    for counter in counters:
                        counter_key = bench_compare.labelled(f"{base}.{counter}", label)
                        self.assertIn(counter_key, figures, f"{row}: {counter}")
                        expected.add(counter_key)
                # Nothing but what the lines hold (and the cells of the
                # table qvl_bench prints at its end), and no two lines
                # folded into one figure unless they are runs of one
                # benchmark.
                table = {line.split(" | ")[0].strip() for line in text.splitlines() if " | " in line}
                extra = {key for key in set(figures) - expected if key.split(" [")[0] not in table}
                self.assertEqual(extra, set())
                distinct_rows = {bench_compare.figure_key(row) for row, _ in rows}
                distinct_names = {row for row, _ in rows}
                self.assertEqual(len(distinct_rows), len({bench_compare.figure_key(n) for n in distinct_names}))


class Keys(unittest.TestCase):
    def test_names_arguments_options_and_aggregates(self):
        cases = [
            ("BM_ReadHy3", ("BM_ReadHy3", "")),
            ("decodeEntries/4000/16000", ("decodeEntries", "4000/16000")),
            ("decodeEntries/4000/4000", ("decodeEntries", "4000/4000")),
            ("stall_open/10MB/iterations:3/manual_time", ("stall_open", "10MB")),
            ("BM_Write/iterations:3", ("BM_Write", "")),
            ("BM_Diff/76566/real_time_median", ("BM_Diff_median", "76566")),
            ("BM_Diff/76566_stddev", ("BM_Diff_stddev", "76566")),
        ]
        for name, key in cases:
            with self.subTest(name=name):
                self.assertEqual(bench_compare.figure_key(name), key)

    def test_tabular_counters_and_repetitions(self):
        lines = [
            "BM_Column/iterations:2/manual_time  6398 ms  93.2 ms  2 load ms=2.736k PDF bytes=466.857k",
            "Benchmark                      Time             CPU   Iterations peak_x_file  stall_ms",
            "open_peak/100MB              812 ms          790 ms            1       2.11     27.5",
            "open_peak/100MB              820 ms          800 ms            1       2.13     29.5",
            "open_peak/100MB              900 ms          880 ms            1       2.15     31.5",
            "BM_Plain                    1.50 us         1.49 us       466667 bytes=1.5k items_per_second=2M/s",
            "json_parse/1MB/min_time:0.100/repeats:5/real_time_cv          16.56 %         15.90 %             5",
            "stall_open/1MB per json_parse of the same process: 1.665 (json_parse 19.36 ms)",
        ]
        figures, _ = bench_compare.parse_lines(lines, False)
        self.assertEqual(figures["open_peak [100MB]"], 820)
        self.assertEqual(figures["open_peak.peak_x_file [100MB]"], 2.13)
        self.assertEqual(figures["open_peak.stall_ms [100MB]"], 29.5)
        self.assertAlmostEqual(figures["BM_Plain"], 1.5e-3)
        self.assertEqual(figures["BM_Plain.bytes"], 1500)
        self.assertEqual(figures["BM_Plain.items_per_second"], 2e6)
        self.assertEqual(figures["BM_Column.load ms"], 2736)
        self.assertEqual(figures["BM_Column.PDF bytes"], 466857)
        # The spread stays in percent; the ratio is a figure of its own.
        self.assertEqual(figures["json_parse_cv [1MB]"], 16.56)
        self.assertEqual(figures["stall_open per json_parse [1MB]"], 1.665)


class TwoLogs(unittest.TestCase):
    def test_a_changed_figure_is_listed_and_the_counts_said(self):
        before = ("BM_ReadHy3               100 ms          100 ms           10\n"
                  "decodeEntries/4000/4000   40 ms           40 ms           10\n"
                  "decodeEntries/4000/16000 200 ms          200 ms            3\n")
        after = before.replace("200 ms          200 ms", "400 ms          400 ms")
        with tempfile.TemporaryDirectory() as folder:
            paths = []
            for name, text in (("a.txt", before), ("b.txt", after)):
                path = os.path.join(folder, name)
                with open(path, "w") as log:
                    log.write(text)
                paths.append(path)
            done = subprocess.run([sys.executable, SCRIPT] + paths, stdout=subprocess.PIPE, text=True, check=True)
        self.assertIn("a.txt: 3 figures read", done.stdout)
        self.assertIn("b.txt: 3 figures read", done.stdout)
        self.assertIn("3 figures compared, 1 more than 25 % apart", done.stdout)
        self.assertRegex(done.stdout, r"decodeEntries \[4000/16000\]\s+200\s+400")


if __name__ == "__main__":
    unittest.main()
