#!/usr/bin/env bash
# Installs what is missing, builds everything (the benchmarks included) with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test under
# the offscreen platform.
# Exits non-zero on any failure.
#
# QVL_STRESS=1 runs the tests with every core this script may use kept busy
# by a CPU-burning process of its own (started after the build, stopped at
# the end, however the script ends): a test that passes only on an idle
# machine fails here instead of on a small or busy one. With `taskset -c 0,1`
# and QVL_JOBS=2 that is a loaded two-core machine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$QVL_ROOT"

scripts/install-deps.sh

build=build/test
# Line tables (-g1) are all the sanitizers' reports need to name files and
# lines; full debug information makes compiling and linking slower.
# The benchmarks are compiled and linked too (not run, and emptied once
# linked: each would keep 300-500 MB of disk): a change that breaks one
# fails here, not months later when someone next measures with it.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
      -DQVL_SANITIZE=ON -DQVL_BUILD_TESTS=ON -DQVL_BENCH=ON -DQVL_BENCH_LINK_ONLY=ON >/dev/null
echo "build: ${QVL_JOBS} jobs (${QVL_CORES} cores, $(qvl_available_mb) MB available, ${QVL_COMPILE_JOB_MB} MB a job)"
cmake --build "$build" --parallel "$QVL_JOBS"

export QT_QPA_PLATFORM=offscreen
export TZ=America/New_York
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
# Leaks inside Qt, fontconfig and the like are theirs; ours are not suppressed.
export LSAN_OPTIONS="suppressions=$QVL_ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Tests get their own home, settings and data folders.
scratch="$(mktemp -d)"
burners=()
cleanup() {
  if ((${#burners[@]})); then
    kill "${burners[@]}" 2>/dev/null || true
    wait "${burners[@]}" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
# An interrupted or killed run ends through the EXIT trap too.
trap 'exit 130' INT
trap 'exit 143' TERM
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# Many tests spend part of their time waiting on the clock (a page settling,
# a peer's answer) with their core idle; half as many tests again as cores
# keep the cores busy. On two cores, with the long suites started first
# (cmake/QuorvelTestSuites.cmake), the run took 9.1 min instead of 10.8.
# The memory the build let go counts: it is looked at again here.
test_jobs="${QVL_TEST_JOBS:-$(qvl_jobs_within $((QVL_CORES + QVL_CORES / 2)) "$QVL_TEST_JOB_MB")}"
echo "tests: ${test_jobs} at once (${QVL_CORES} cores, $(qvl_available_mb) MB available, ${QVL_TEST_JOB_MB} MB a test)"

if [[ "${QVL_STRESS:-0}" == 1 ]]; then
  # nproc counts the cores the script may run on (taskset's among them);
  # the burners inherit that set.
  cores="$(nproc)"
  for ((i = 0; i < cores; ++i)); do
    (trap - INT TERM EXIT; while :; do :; done) &
    burners+=($!)
  done
  echo "QVL_STRESS: ${cores} CPU burners running beside the tests"
fi
status=0
ctest --test-dir "$build" --output-on-failure --parallel "$test_jobs" --no-tests=error || status=$?

# What a page of arrivals from iCloud takes of resident memory, and how long
# it may hold the interface thread, is bounded in the program people run:
# under the sanitizers their allocator keeps what is freed, and every step
# runs several times slower. So the program that measures it is built once
# more, optimised, in a tree of its own (only it and the libraries it needs),
# and run there, where its bounds are asserted.
memory_build=build/memory
cmake -S . -B "$memory_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVL_BUILD_TESTS=ON >/dev/null
echo "memory check: optimised build of qvl_sync_memory_tests in $memory_build"
cmake --build "$memory_build" --parallel "$QVL_JOBS" --target qvl_sync_memory_tests
"$memory_build/tests/sync/qvl_sync_memory_tests" || status=$?
exit "$status"
