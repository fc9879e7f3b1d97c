#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
# Extra arguments go to ctest (for example: -L tsan, or -R Format).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KILVO_BUILD_DIR:-$root/build}

bash "$root/scripts/install-deps.sh"

export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DKILVO_WERROR="${KILVO_WERROR:-ON}" ${KILVO_CMAKE_ARGS:-}
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
# Labels that are opt-in (long fuzz runs, screenshot runs) are left out unless asked for.
if [ $# -eq 0 ]; then
  set -- -LE 'fuzz|manual'
fi
ctest --output-on-failure --no-tests=error --parallel "$(nproc)" --timeout 600 "$@"
