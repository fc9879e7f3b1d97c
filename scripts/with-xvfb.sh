#!/usr/bin/env bash
# Runs a command with DISPLAY set to a fresh Xvfb server on a free display
# number, with openbox as its window manager (the GUI tests need one for
# placement, focus and the work area), and stops both afterwards.
# Usage: scripts/with-xvfb.sh <command> [args...]
set -euo pipefail

display=
for n in $(seq 90 199); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    display=$n
    break
  fi
done
if [ -z "$display" ]; then
  echo "with-xvfb: no free display number" >&2
  exit 1
fi

Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
wm_pid=
stop() {
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
}
trap stop EXIT

for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "with-xvfb: Xvfb did not start on :$display" >&2
    exit 1
  fi
  sleep 0.05
done

export DISPLAY=":$display"
# GTK's X11 backend; no accessibility bus or desktop portals in the test session.
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 GTK_USE_PORTAL=0
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
# openbox announces itself on the root window once it manages the screen.
for _ in $(seq 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then break; fi
  sleep 0.05
done

"$@"
