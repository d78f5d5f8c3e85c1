#!/usr/bin/env bash
# Builds the benchmarks in release (build/bench), writes synthetic databases
# of about 1, 10, 50 and 100 MB (or the sizes given, in MB) with qvl-gen, and
# prints one table of every figure per database with its ratio to the plain
# JSON parse of the same bytes. Then, each in a process of its own (a process
# reuses pages it freed earlier without their showing in its high mark), the
# store's peak memory while opening each database (open_peak), and the whole
# window opening each database from the command line: the interface thread's
# longest stall (stall_open) and the application's peak memory
# (app_open_peak).
#   scripts/bench.sh [MB...] [-- Google Benchmark options]
# e.g. scripts/bench.sh 10 -- --benchmark_filter='decode|encode'
# With options given, only the two programs run, with those options.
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
if [ ${#options[@]} -gt 0 ]; then
  "$build/bench/qvl_bench" "${options[@]}" "${files[@]}"
  "$build/bench/qvl_window_bench" "${options[@]}" "${files[@]}"
  exit 0
fi

"$build/bench/qvl_bench" --benchmark_filter=-open_peak "${files[@]}"
echo
echo "== open_peak (the store), one process per database"
for file in "${files[@]}"; do
  "$build/bench/qvl_bench" --benchmark_filter='^open_peak/' "$file" | grep -E '^open_peak\.' || true
done
echo
echo "== the whole window opening each database from the command line"
"$build/bench/qvl_window_bench" --benchmark_filter='^stall_open/' "${files[@]}"
echo
echo "== app_open_peak (the application), one process per database"
for file in "${files[@]}"; do
  "$build/bench/qvl_window_bench" --benchmark_filter='^app_open_peak/' "$file" | grep -E '^app_open_peak/' || true
done
