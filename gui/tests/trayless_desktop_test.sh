#!/usr/bin/env bash
# The program on a real X display with no notification area (as on a desktop
# that hosts no tray icons): the close box minimises the frame instead of
# hiding it where nothing could bring it back, and closing the minimised
# frame, as a taskbar does, ends the program with 1. Needs DISPLAY (the test
# command's Xvfb with its window manager) and no tray running on it.
#
#   trayless_desktop_test.sh <tegui> <artifact folder>
set -euo pipefail
tegui=$1 artifacts=$2

source "$(cd "$(dirname "$0")" && pwd)/lib/desktop_basics.sh"
cleanup() {
  stop_process "$tegui_pid"
  rm -rf "$work"
}
trap cleanup EXIT

"$tegui" >"$work/tegui.log" 2>&1 &
tegui_pid=$!

frame_window() { xdotool search --onlyvisible --name '^Kilvo$' 2>/dev/null | head -1; }
has_frame() { [[ -n $(frame_window) ]]; }
eventually 1200 has_frame || fail "the frame did not open"
frame=$(frame_window)
wm_state_is() { xprop -id "$frame" WM_STATE 2>/dev/null | grep -q "window state: $1"; }
eventually wm_state_is Normal || fail "the frame is not shown"

wmctrl -i -c "$frame"
eventually wm_state_is Iconic || fail "the close box did not minimise the frame (WM_STATE: $(xprop -id "$frame" WM_STATE))"
kill -0 "$tegui_pid" || fail "closing the frame ended the program"

wmctrl -i -c "$frame"
expect_exit 1 "closing the minimised frame"
echo "PASS"
