#!/usr/bin/env bash
# Builds the benchmarks in release (build/bench), writes synthetic databases
# of about 1, 10, 50 and 100 MB (or the sizes given, in MB) with qvl-gen, and
# prints one table of every figure per database with its ratio to the plain
# JSON parse of the same bytes.
#   scripts/bench.sh [MB...] [-- Google Benchmark options]
# e.g. scripts/bench.sh 10 -- --benchmark_filter='decode|encode'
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
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVL_BENCH=ON -DQVL_BUILD_TESTS=OFF -DQVL_BUILD_APP=OFF >/dev/null
cmake --build "$build" --parallel "$QVL_JOBS" --target qvl-gen qvl_bench

data="$build/data"
mkdir -p "$data"
files=()
for mb in "${sizes[@]}"; do
  file="$data/${mb}MB.rurozu"
  "$build/bench/qvl-gen" --megabytes "$mb" --seed 1 "$file"
  files+=("$file")
done

export TZ=America/New_York LC_ALL=C.UTF-8
"$build/bench/qvl_bench" "${options[@]}" "${files[@]}"
