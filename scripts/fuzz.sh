#!/usr/bin/env bash
# Builds every fuzz target with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in ./build-fuzz and runs each for the given
# number of seconds (default 60), several at a time. New inputs collect in
# build-fuzz/**/corpus-<target>/; a failing input is written as crash-* or
# leak-* into the folder the target ran in (the CTest output names it).
# Usage: scripts/fuzz.sh [seconds] [ctest regex of the targets to run]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KILVO_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-60}
only=${2:-}
case $seconds in
  '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [seconds] [target regex]" >&2; exit 2 ;;
esac
# Each target is one process; leave a core for the rest of the machine.
jobs=$(( $(nproc) > 2 ? $(nproc) - 1 : 1 ))

bash "$root/scripts/install-deps.sh"

export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DKILVO_FUZZ=ON -DKILVO_BENCHMARKS=OFF -DKILVO_UNITY_BUILD=ON -DKILVO_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target fuzz_targets

args=(-L fuzz --output-on-failure --no-tests=error --parallel "$jobs")
if [ -n "$only" ]; then args+=(-R "$only"); fi
(cd "$build" && LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp" ctest "${args[@]}")
