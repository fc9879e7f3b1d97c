#!/usr/bin/env bash
# Prints the resident memory of an idle tegui on the sign-in page: started
# on the current display with a data folder of its own, read after it has
# settled, then ended. Usage: tegui_memory.sh <tegui>
set -euo pipefail
tegui=$1
work=$(mktemp -d)
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
"$tegui" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^Kilvo$' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 2  # the first paint and the data folder
awk '/^(VmRSS|RssAnon|RssFile):/ { printf "tegui idle on the sign-in page: %s %s kB\n", $1, $2 }' "/proc/$pid/status"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
rm -rf "$work"
