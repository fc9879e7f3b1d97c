#!/usr/bin/env bash
# Runs a command with DISPLAY set to a fresh Xvfb server on a free display
# number (Xvfb's own choice), with openbox as its window manager (the GUI tests need one for
# placement, focus and the work area), and stops both afterwards.
# Usage: scripts/with-xvfb.sh <command> [args...]
set -euo pipefail

# Xvfb picks a free display itself and writes its number to -displayfd:
# choosing one here by its lock file races with other runs starting at the
# same moment (two servers for one number, the loser's clients on the
# winner's display until it goes).
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
wm_pid=
stop() {
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -f "$display_file"
}
trap stop EXIT

# Up to a minute: a loaded machine starts the server slowly.
display=
for _ in $(seq 1200); do
  display=$(tr -dc 0-9 <"$display_file")
  [ -n "$display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "with-xvfb: Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.05
done
if [ -z "$display" ]; then
  echo "with-xvfb: Xvfb named no display within a minute" >&2
  exit 1
fi

export DISPLAY=":$display"
# GTK's X11 backend; no accessibility bus or desktop portals in the test session.
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 GTK_USE_PORTAL=0
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
# openbox announces itself on the root window once it manages the screen.
for _ in $(seq 1200); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then break; fi
  sleep 0.05
done

"$@"
