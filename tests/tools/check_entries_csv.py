#!/usr/bin/env python3
"""Reads an entries spreadsheet file as a spreadsheet program would (UTF-8
with or without a byte-order mark, quotes honoured) and checks that every
line has the same number of cells. Exit status 1 when not."""
import csv
import sys

with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    rows = list(csv.reader(f))
counts = {len(row) for row in rows}
if not rows or len(counts) != 1:
    print(f"{sys.argv[1]}: cell counts {sorted(counts)} over {len(rows)} lines")
    sys.exit(1)
print(f"{len(rows)} lines of {counts.pop()} cells")
