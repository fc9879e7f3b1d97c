#!/usr/bin/env bash
# The message list on a real X display against the service simulator: the
# demo account signs in by keyboard, the main page shows its conversations
# with the list's scroll bar, and the trash shows its own buttons, which a
# checked row enables. Screenshots of each are kept. Needs DISPLAY (the test
# command's Xvfb with its window manager).
#
#   message_list_desktop_test.sh <tegui> <kilvo-devservice> <demo data> <artifact folder>
set -euo pipefail
[[ -n ${DESKTOP_TEST_TRACE:-} ]] && exec 2>>"$DESKTOP_TEST_TRACE" && set -x
tegui=$1 devservice=$2 data=$3 artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/simulator.sh"

first_shot=messages-signin
source "$here/lib/desktop_sign_in_start.sh"

xdotool windowactivate --sync "$frame" 2>/dev/null || true
sleep 0.3
xdotool type --delay 30 demo
xdotool key Tab
xdotool type --delay 30 demo123
xdotool key Return
eventually 400 has_window '^Kilvo<demo>$' || fail "the main page did not come (title)"
frame=$(window_named '^Kilvo<demo>$')
sleep 2
shoot messages-main
echo "screenshot: $artifacts/messages-main.png"

# A shorter window: fewer rows fit and the scroll bar shows its thumb. The
# wheel over the list is shot too; it does not yet move the rows on a real
# display, so that is looked at, not checked here.
xdotool windowsize --sync "$frame" 350 460 2>/dev/null || xdotool windowsize "$frame" 350 460
sleep 1
shoot messages-short
xdotool mousemove --window "$frame" 175 300
sleep 0.3
xdotool click --repeat 3 --delay 150 5
sleep 1
shoot messages-scrolled
echo "screenshots: $artifacts/messages-short.png $artifacts/messages-scrolled.png"

# The trash (the fourth folder button) with its restore and empty buttons;
# a checked row enables them.
xdotool windowsize "$frame" 350 680
sleep 0.5
shoot messages-before-trash
xdotool mousemove --window "$frame" 308 72 click 1
eventually differs_from messages-before-trash messages-trash || fail "the trash did not open"
sleep 1
shoot messages-trash
xdotool mousemove --window "$frame" 14 160 click 1
eventually differs_from messages-trash messages-trash-checked || fail "checking a row changed nothing"
sleep 0.5
shoot messages-trash-checked
echo "screenshots: $artifacts/messages-trash.png $artifacts/messages-trash-checked.png"
