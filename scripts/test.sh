#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test: the whole
# suite in ./build under AddressSanitizer and UndefinedBehaviorSanitizer (so
# that a use after free anywhere fails), then the race tests (label `tsan`)
# again in a ThreadSanitizer build in ./build-tsan, which builds only the
# programs those tests need (the target tsan_tests). Neither build compiles
# the benchmarks: they run from the optimised build of scripts/bench.sh. Both
# compile the libraries in batches (KILVO_UNITY_BUILD; KILVO_UNITY_BUILD=OFF in
# the environment for one object a source).
# Extra arguments go to the main ctest run (for example: -R Format); with
# arguments, the ThreadSanitizer pass is skipped unless KILVO_TSAN_PASS=1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KILVO_BUILD_DIR:-$root/build}
tsan_build=${KILVO_TSAN_BUILD_DIR:-$root/build-tsan}
jobs=$(nproc)

bash "$root/scripts/install-deps.sh"

export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=1
configure() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DKILVO_WERROR="${KILVO_WERROR:-ON}" -DKILVO_UNITY_BUILD="${KILVO_UNITY_BUILD:-ON}" "$@" ${KILVO_CMAKE_ARGS:-}
}

tsan_pass=${KILVO_TSAN_PASS:-}
if [ -z "$tsan_pass" ]; then
  if [ $# -eq 0 ]; then tsan_pass=1; else tsan_pass=0; fi
fi
# Labels that are opt-in (long fuzz runs, manual benchmarks) are left out unless asked for.
if [ $# -eq 0 ]; then
  set -- -LE 'fuzz|manual'
fi

configure "$build" -DKILVO_SANITIZE=ON -DKILVO_BENCHMARKS=OFF
cmake --build "$build" --parallel "$jobs"
# The suppressions name the font and text libraries' process-wide caches.
# The GUI tests (label `gui`) open real windows: the run gets its own Xvfb
# with a window manager, stopped when it ends.
(cd "$build" && ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1" \
  LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  bash "$root/scripts/with-xvfb.sh" \
  ctest --output-on-failure --no-tests=error --parallel "$jobs" --timeout 600 "$@")

if [ "$tsan_pass" = 1 ]; then
  configure "$tsan_build" -DKILVO_TSAN=ON -DKILVO_BENCHMARKS=OFF
  cmake --build "$tsan_build" --parallel "$jobs" --target tsan_tests
  (cd "$tsan_build" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --output-on-failure --no-tests=error --parallel "$jobs" --timeout 600 -L tsan)
fi
