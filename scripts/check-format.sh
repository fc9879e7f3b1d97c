#!/usr/bin/env bash
# Checks that every tracked C++ source is as clang-format (the root
# .clang-format, 110 columns) writes it. Prints each file that differs and
# exits 1; `--fix` rewrites them instead. Raw string literals (the tests' page
# fixtures) are the only lines the formatter leaves longer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t sources < <(git ls-files -- '*.cpp' '*.h' '*.cc' '*.hpp')
if [ "${1:-}" = --fix ]; then
  printf '%s\0' "${sources[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format -i
  exit 0
fi
bad=$(printf '%s\0' "${sources[@]}" | xargs -0 -n 50 -P "$(nproc)" \
  clang-format --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
status=0
if [ -n "$bad" ]; then
  echo "Not as clang-format writes them (run scripts/check-format.sh --fix):"
  echo "$bad"
  status=1
fi
[ $status = 0 ] && echo "${#sources[@]} sources formatted"
exit $status
