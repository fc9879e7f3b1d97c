#!/usr/bin/env bash
# A conversation on a real X display against the service simulator: the
# demo account signs in by keyboard, a click on the first conversation of
# the main page's list opens its window, a reply typed in the composer goes
# out and its bubble changes state when the simulated phone reports (sent
# or, now and then, returned as failed). Where to click comes from the
# pages' layout at the windows' sizes (layout_probe). Screenshots are kept.
# Needs DISPLAY (with a window manager).
#
#   conversation_desktop_test.sh <tegui> <kilvo-devservice> <demo data> <artifact folder> <layout_probe>
set -euo pipefail
[[ -n ${DESKTOP_TEST_TRACE:-} ]] && exec 2>>"$DESKTOP_TEST_TRACE" && set -x
tegui=$1 devservice=$2 data=$3 artifacts=$4 probe=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/simulator.sh"

first_shot=conversation-signin
source "$here/lib/desktop_sign_in_start.sh"

# The centre of `selector` on page `id` in a window of `window`'s size.
centre_of() {
  local id=$1 window=$2 selector=$3
  eval "$(xdotool getwindowgeometry --shell "$window")"
  "$probe" "$id" "$WIDTH" "$HEIGHT" "$selector"
}

xdotool windowactivate --sync "$frame" 2>/dev/null || true
sleep 0.3
xdotool type --delay 30 demo
xdotool key Tab
xdotool type --delay 30 demo123
xdotool key Return
eventually 400 has_window '^Kilvo<demo>$' || fail "the main page did not come (title)"
frame=$(window_named '^Kilvo<demo>$')
sleep 2
shoot conversation-main

# The first conversation of the list. The list reloads while the phone
# reports its synchronisation, which may take a click meant for a row: the
# click is tried again then.
read -r x y < <(centre_of 1001 "$frame" '#message-list [role=option] .message-txt') ||
  fail "no row of the message list in the layout"
for _ in 1 2 3; do
  xdotool mousemove --window "$frame" "$x" "$y" click 1
  eventually 100 has_window '的短信$' && break
done
has_window '的短信$' || fail "no conversation window opened from the list"
window=$(window_named '的短信$')
sleep 1.5
shot() { import -window "$window" "$artifacts/$1.png" 2>/dev/null; }
changed() {
  shot "$2" && [[ $(compare -metric AE "$artifacts/$1.png" "$artifacts/$2.png" null: 2>&1 || true) != 0 ]]
}
shot conversation-open
echo "screenshot: $artifacts/conversation-open.png"

# A reply through the composer: the bubble comes, then its state changes.
read -r x y < <(centre_of 1004 "$window" '#message-input-panel > plaintext') ||
  fail "no composer in the layout"
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool mousemove --window "$window" "$x" "$y" click 1
sleep 0.3
xdotool type --delay 30 "OK, see you at 7"
sleep 0.5
shot conversation-typed
read -r x y < <(centre_of 1004 "$window" '#message-input-panel button') || fail "no send button in the layout"
xdotool mousemove --window "$window" "$x" "$y" click 1
eventually changed conversation-typed conversation-sending || fail "the send changed nothing"
sleep 0.3
shot conversation-sending
eventually 100 changed conversation-sending conversation-sent || fail "the bubble's state never changed"
sleep 0.5
shot conversation-sent
echo "screenshots: $artifacts/conversation-sending.png $artifacts/conversation-sent.png"
