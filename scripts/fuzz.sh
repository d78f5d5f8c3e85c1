#!/usr/bin/env bash
# Fuzzes one reader with libFuzzer for a while (60 seconds unless told):
#   scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]
# e.g. scripts/fuzz.sh document 600 -jobs=1
# Installs clang and its libFuzzer runtime when missing, builds the fuzz
# programs with clang in build/fuzz and runs the target on its seeds
# (tests/fuzz/TARGET, read only) and its own growing corpus
# (build/fuzz/corpus/TARGET). Inputs that crash land in
# build/fuzz/findings/TARGET/; fuzz/README.md says what to do with them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$QVL_ROOT"

if [ $# -lt 1 ] || [ "$1" = "-h" ] || [ "$1" = "--help" ]; then
  echo "usage: scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]" >&2
  echo "targets: $(sed -n 's/^qvl_add_fuzz_target(\([a-z0-9_]*\).*/\1/p' fuzz/CMakeLists.txt | tr '\n' ' ')" >&2
  exit 2
fi
target="$1"
seconds="${2:-60}"
shift $(( $# < 2 ? $# : 2 ))

scripts/install-deps.sh
# clang and libFuzzer are needed here only, not by the ordinary build.
fuzz_packages=(clang libclang-rt-dev)
missing=()
for p in "${fuzz_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=build/fuzz
# -O1 keeps the fuzzing fast enough and the stacks readable; assertions stay on.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DQVL_FUZZ=ON -DQVL_BUILD_TESTS=OFF -DQVL_BUILD_APP=OFF >/dev/null
cmake --build "$build" --parallel "${QVL_FUZZ_BUILD_JOBS:-4}" --target "qvl_fuzz_$target"

corpus="$QVL_ROOT/$build/corpus/$target"
findings="$QVL_ROOT/$build/findings/$target"
mkdir -p "$corpus" "$findings"
options=(-max_total_time="$seconds" -timeout=60 -print_final_stats=1 -artifact_prefix="$findings/")
if [ -f "fuzz/$target.dict" ]; then
  options+=(-dict="$QVL_ROOT/fuzz/$target.dict")
fi

export TZ=America/New_York LC_ALL=C.UTF-8
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# -jobs writes its workers' logs into the current folder.
cd "$build"
exec "./fuzz/qvl_fuzz_$target" "${options[@]}" "$@" "$corpus" "$QVL_ROOT/tests/fuzz/$target"
