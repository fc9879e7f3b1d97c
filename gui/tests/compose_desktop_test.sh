#!/usr/bin/env bash
# Writing an SMS on a real X display against the service simulator: the demo
# account signs in, "新信息" opens the compose window with the caret in the
# recipients box, one number is typed, a second recipient is picked from the
# pick list by a part of a name, a Chinese text is typed and Ctrl+Enter sends
# it. The window closes, and the simulator stored the text for both numbers.
# Positions come from the pages' layout at the windows' sizes (layout_probe).
# Screenshots are kept. Needs DISPLAY (the test command's Xvfb with its
# window manager).
#
#   compose_desktop_test.sh <tegui> <kilvo-devservice> <demo data> <artifact folder> <layout_probe>
set -euo pipefail
[[ -n ${DESKTOP_TEST_TRACE:-} ]] && exec 2>>"$DESKTOP_TEST_TRACE" && set -x
tegui=$1 devservice=$2 data=$3 artifacts=$4 probe=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/simulator.sh"

sent_log=$artifacts/compose-sent.log
rm -f "$sent_log"
simulator_options=(--sent-log "$sent_log")
first_shot=compose-signin
source "$here/lib/desktop_sign_in_start.sh"

# The middle of `selector` on page `page` laid out at the size of `window`,
# in the window's coordinates.
position() {
  local window=$1 page=$2 selector=$3 WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
  "$probe" "$page" "$WIDTH" "$HEIGHT" "$selector" 2>/dev/null
}
click_at() {
  local window=$1 page=$2 selector=$3 at
  at=$(position "$window" "$page" "$selector") || fail "no place for $selector on page $page"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$window" $at click 1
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

click_at "$frame" 1001 'button[btnid="2"]'
eventually has_window '^发送信息 - Kilvo$' || fail "the compose window did not open"
compose=$(window_named '^发送信息 - Kilvo$')
xdotool windowactivate --sync "$compose" 2>/dev/null || true
shoot_compose() { import -window "$compose" "$artifacts/$1.png" 2>/dev/null; }
sleep 1

# The caret waits in the recipients box: a number and Enter make a chip.
xdotool type --delay 40 13800000001
xdotool key Return
sleep 0.5
# A part of a name opens the pick list on its matches after a pause; Down
# moves to the second match, Enter takes it.
xdotool type --delay 40 chen
sleep 1
shoot_compose compose-pick-list
echo "screenshot: $artifacts/compose-pick-list.png"
xdotool key Down
sleep 0.3
xdotool key Return
sleep 0.5

click_at "$compose" 1003 '#msg-txt'
sleep 0.3
xdotool type --delay 60 '周末的聚会改到星期天下午三点'
sleep 1
shoot_compose compose-written
echo "screenshot: $artifacts/compose-written.png"

xdotool key ctrl+Return
gone() { ! has_window '^发送信息 - Kilvo$'; }
eventually 400 gone || fail "the compose window stayed open after the send"

stop_simulator
[[ -s $sent_log ]] || fail "the simulator wrote no sent messages"
text='周末的聚会改到星期天下午三点'
grep -qxF "demo	13800000001	$text" "$sent_log" || fail "no message to the typed number stored"
picked=$(grep -F "	$text" "$sent_log" | grep -vF "	13800000001	" | cut -f2 || true)
[[ $(wc -l <<<"$picked") == 1 && $picked == +86* ]] || fail "no message to the picked contact stored: $picked"
echo "stored: 13800000001 and $picked"
