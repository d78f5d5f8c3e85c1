#!/usr/bin/env bash
# Builds the benchmarks in release (build/bench), writes synthetic databases
# of about 1, 10, 50 and 100 MB (or the sizes given, in MB) with qvl-gen, and
# prints one table of every figure per database with its ratio to the plain
# JSON parse of the same bytes (json_parse). Then, each in a process of its
# own, what only a fresh process shows: the store's peak memory while opening
# each database (open_peak; a process reuses pages it freed earlier without
# their showing in its high mark), and the whole window opening each database
# from the command line, as a coach's start does: the interface thread's
# longest stall (stall_open; the first open of a process pays for the first
# window, its fonts and its pages) and the application's peak memory
# (app_open_peak). Each of these processes also parses its database as JSON
# after the figure and gives the figure's time as a ratio to that parse (the
# table's "x" column for open_peak, a "per json_parse" line for the window's).
#   scripts/bench.sh [MB...] [-- Google Benchmark options]
# e.g. scripts/bench.sh 10 -- --benchmark_filter='decode|encode'
# With options given, only the two programs run, with those options.
#
# The table's figures (milliseconds of wall-clock time unless named):
#   json_parse        QJsonDocument parsing the bytes, one thread: the baseline
#   decode            the bytes to the database in memory (every core)
#   store_open        reading the file, decoding, load-time repairs, the index
#   index             building the index from scratch
#   encode            the database to the document's bytes (every core)
#   save_sync         File > Save, start to end
#   autosave_*        an autosave: until the call returns / until written
#   mutate_one_result[_and_index]  one undoable edit [and the index after it]
#   *_athlete_and_index, rename_team_and_index, add_meet_and_index
#                     an edit and the index after it
#   index_after_*     the index updated after that many results changed
#   undo_60_edits     60 edits on a fresh store (counters: the undo memory)
#   backup_write/read a backup file written / restored
#   stall_*           the main thread's longest gap in serving events while
#                     the store opens, saves, backs up, restores (median of
#                     nine operations; p90_ms their 90th percentile)
#   zip_*             the archive alone: CRC-32, compress, write, read, unpack
# Every figure is the median of several samples (five; nine for stall_*;
# open_peak one), "+-%" their spread; the samples' first, which pays for
# first use in the process, falls out of the median. On a machine shared with
# other work the figures move with its load (most of them use every core):
# compare two builds side by side with scripts/bench-compare.py --alternate
# BUILD_A BUILD_B, which runs them in turn within one run; two runs of this
# script, each with the load lines printed here, compare with
# scripts/bench-compare.py LOG1 LOG2.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$QVL_ROOT"

sizes=()
options=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then shift; options=("$@"); break; fi
  sizes+=("$1"); shift
done
[ ${#sizes[@]} -gt 0 ] || sizes=(1 10 50 100)

scripts/install-deps.sh

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVL_BENCH=ON -DQVL_BUILD_TESTS=OFF -DQVL_BUILD_APP=ON >/dev/null
cmake --build "$build" --parallel "$QVL_JOBS" --target qvl-gen qvl_bench qvl_window_bench

data="$build/data"
mkdir -p "$data"
files=()
for mb in "${sizes[@]}"; do
  file="$data/${mb}MB.rurozu"
  "$build/bench/qvl-gen" --megabytes "$mb" --seed 1 "$file"
  files+=("$file")
done

export TZ=America/New_York LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
# Other work on the machine moves every figure (most use every core), by a
# third and more at a load of a few: say so before the figures.
read -r load _ </proc/loadavg
if awk -v load="$load" 'BEGIN { exit !(load > 2) }'; then
  echo "bench.sh: the machine is busy (load $load on $(nproc) cores): the figures will not repeat closely" >&2
fi
if [ ${#options[@]} -gt 0 ]; then
  "$build/bench/qvl_bench" "${options[@]}" "${files[@]}"
  "$build/bench/qvl_window_bench" "${options[@]}" "${files[@]}"
  exit 0
fi

echo "load: $(uptime)"
"$build/bench/qvl_bench" --benchmark_filter=-open_peak "${files[@]}"
echo
# per_database TITLE PROGRAM FILTER LINES: runs PROGRAM with the benchmark
# filter in a fresh process for each database, keeping the lines that match.
per_database() {
  echo "== $1, one process per database"
  echo "load: $(uptime)"
  for file in "${files[@]}"; do
    "$build/bench/$2" --benchmark_filter="$3" "$file" | grep -E "$4" || true
  done
}
per_database "open_peak (the store)" qvl_bench '^(open_peak|json_parse)/' '^(figure|open_peak |open_peak\.)'
echo
per_database "the whole window opening each database from the command line" qvl_window_bench '^(stall_open|json_parse)/' '^stall_open/'
echo
per_database "app_open_peak (the application)" qvl_window_bench '^(app_open_peak|json_parse)/' '^app_open_peak/'
